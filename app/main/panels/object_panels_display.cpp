// The display panel: its content kind, the pickers of the still picture and of the ".vid" video,
// Apply, the edit entry, and the popup menu's play command for a video display.
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

#include "app/main/gl_panel.h"
#include "app/main/main_form.h"
#include "app/main/panels/number_edit.h"
#include "app/main/panels/object_panels.h"
#include "base/support.h"
#include "engine/model/vid_record.h"
#include "engine/model/work.h"

namespace {

// An opaque red, the colour of the refusal message ApplyDisplayBtClick shows.
const TGlColor MsgRed{1.0f, 0.2f, 0.2f, 1.0f};

// Returns the content kind as the combo's index: 0 blank, 1 picture, 2 video. Clamping turns -1,
// which means no current item, into 0 (blank).
int KindOf(const QComboBox* c) { return std::clamp(c->currentIndex(), 0, 2); }

std::string Text(const QLineEdit* e) { return e->text().toStdString(); }

}  // namespace

void TObjectPanels::ConnectDisplayPanel() {
  DisSelPictureBt->setToolTip("Select file...");
  DisSelVideoBt->setToolTip("Select file...");
  // The default dialog is parented to the top-level window and returns an empty string when
  // cancelled, which the select handlers treat as no change.
  AskOpenFile = [this](const std::string& title, const std::string& filter) {
    return QFileDialog::getOpenFileName(window(), QString::fromStdString(title), QString(),
                                        QString::fromStdString(filter))
        .toStdString();
  };
  // Only the user's choice changes the play options; the program sets the kind without this.
  connect(DisKindCombo, &QComboBox::activated, this, [this](int) { DisKindComboChange(); });
  connect(DisSelPictureBt, &QToolButton::clicked, this, [this] { DisSelPictureBtClick(); });
  connect(DisSelVideoBt, &QToolButton::clicked, this, [this] { DisSelVideoBtClick(); });
  connect(ApplyDisplayBt, &QPushButton::clicked, this, [this] { ApplyDisplayBtClick(); });
}

// A video display has a still picture too; only a video display has a video and play options.
void TObjectPanels::EnableDisplayMedia(int kind) {
  // For example, kind 1 enables the picture row only, kind 2 enables everything, and kind 0
  // enables none of these.
  DisPictureEdit->setEnabled(kind > 0);
  DisSelPictureBt->setEnabled(kind > 0);
  for (QWidget* w : std::initializer_list<QWidget*>{DisVideoEdit, DisSelVideoBt, DisAutoPlayCheck, DisLoopPlayCheck})
    w->setEnabled(kind == 2);
}

void TObjectPanels::DisKindComboChange() {
  const int k = KindOf(DisKindCombo);
  EnableDisplayMedia(k);
  // Choosing video checks self illumination, auto play and looped play; any other choice unchecks
  // all three.
  for (QCheckBox* c : {DisSelfIllumCheck, DisAutoPlayCheck, DisLoopPlayCheck}) c->setChecked(k == 2);
}

void TObjectPanels::DisSelPictureBtClick() {
  const int k = KindOf(DisKindCombo);
  // Blank content takes no file. An empty AskOpenFile acts like a cancel, leaving the field as it
  // was.
  if (k != 1 && k != 2) return;
  const std::string path = AskOpenFile ? AskOpenFile("Select image...", "JPEG image files (*.jpg)") : std::string();
  if (!path.empty()) DisPictureEdit->setText(QString::fromStdString(path));
}

void TObjectPanels::DisSelVideoBtClick() {
  if (KindOf(DisKindCombo) != 2) return;
  const std::string path =
      AskOpenFile ? AskOpenFile("Select video...", "Proprietary video format (*.vid)") : std::string();
  if (!path.empty()) DisVideoEdit->setText(QString::fromStdString(path));
}

void TObjectPanels::ApplyDisplayBtClick() {
  // Without a scene, or outside the display modes, Apply only marks the project as modified.
  if (!Work || (Work->Act != ActCreateDisplay && Work->Act != ActEditDisplay)) {
    ProjectModified.store(true);
    return;
  }
  // Every number is read first: one that is no number stops the whole Apply.
  const std::optional<TVertex> loc = ReadPosition(DisPos);
  const std::optional<double> angle = DisRotationEdit->Value();
  // Both values are read before the return, so a bad position and a bad angle are marked together.
  if (!angle) ReportNoNumber(DisRotationEdit);
  if (!loc || !angle) return;
  // The project is marked modified only once both numbers are valid, before any scene call.
  ProjectModified.store(true);
  TGlGuard guard(FView);
  const bool edit = Work->Act == ActEditDisplay;
  if (edit) {
    PObj obj = Work->FindObjectById(FEditDisplayId);
    // In edit mode the identifier must still name a display; otherwise a red message is shown and
    // nothing changes.
    if (!obj || obj->Kind != KndDisplay) {
      DisplayMsg("Not applied: no display has the ID " + std::to_string(FEditDisplayId), MsgRed);
      return;
    }
  }
  // The scene reports a picture it cannot read and then changes nothing.
  PObj obj = Work->CreateDisplay(edit, *loc, *angle, DisSelfIllumCheck->isChecked(), DisAutoPlayCheck->isChecked(),
                                 DisLoopPlayCheck->isChecked(), static_cast<TDisKnd>(KindOf(DisKindCombo)),
                                 Text(DisNameEdit), Text(DisDescEdit), Text(DisVideoEdit), Text(DisPictureEdit),
                                 FDisFloor, edit ? FEditDisplayId : 0);
  // After an edit, the floor label shows the floor of the display the scene returned; a create
  // leaves the label as it is.
  if (edit && obj) ShowObjectFloor(ActEditDisplay, *obj);
}

void TObjectPanels::EditDisplayBtClick() {
  if (!Work) return;
  if (Work->MenuInfo.RefKind == KndDisplay && Work->MenuInfo.RefData)
    EditDisplay(static_cast<PObj>(Work->MenuInfo.RefData)->Id);
  // The menu's record is cleared whether or not it named a display.
  Work->MenuInfo.RefData = nullptr;
}

bool TObjectPanels::EditDisplay(uint16_t Id) {
  if (!Work) return false;
  TGlGuard guard(FView);
  PObj o = Work->FindObjectById(Id);
  if (!o || o->Kind != KndDisplay || !o->Dis) return false;
  SetEditMode(ActEditDisplay, Id);
  // The record is fetched again after SetEditMode and checked once more, and only this second
  // pointer fills the fields.
  o = Work->FindObjectById(Id);
  if (!o || !o->Dis) return false;
  FEditDisplayId = Id;
  ShowObjectFloor(ActEditDisplay, *o);
  ShowPosition(DisPos, o->Pos);
  DisNameEdit->setText(QString::fromStdString(o->Name));
  DisDescEdit->setText(QString::fromStdString(o->Description));
  const TDis& d = *o->Dis;
  // setCurrentIndex does not emit activated, so DisKindComboChange does not run and the play boxes
  // come from the record below. For the same reason, EnableDisplayMedia is called directly.
  DisKindCombo->setCurrentIndex(std::clamp(int(d.Kind), 0, 2));
  DisVideoEdit->setText(QString::fromStdString(d.VideoFile));
  DisPictureEdit->setText(QString::fromStdString(d.StillFile));
  EnableDisplayMedia(KindOf(DisKindCombo));
  DisRotationEdit->SetValue(d.Angle);
  DisSelfIllumCheck->setChecked(d.SelfIllum2);
  DisAutoPlayCheck->setChecked(d.AutoPlay);
  DisLoopPlayCheck->setChecked(d.LoopedPlay);
  return true;
}

void TObjectPanels::VideoPlayBtClick() {
  if (!Work) return;
  if (Work->MenuInfo.RefKind == KndDisplay && Work->MenuInfo.RefData && Video) {
    if (PVid v = Work->DisplayVideo(*static_cast<PObj>(Work->MenuInfo.RefData))) {
      TGlGuard guard(FView);
      // Passes the opposite of the video's current play state along with its ID, so the menu
      // command toggles play.
      Video->ControlPlay(!v->Play, v->ID);
    }
  }
  // The menu's record is cleared whether or not it named a display with a video.
  Work->MenuInfo.RefData = nullptr;
}
