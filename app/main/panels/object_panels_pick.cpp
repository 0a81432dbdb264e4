// Position picking and the device-type picker of the object panels.
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

#include "app/main/gl_panel.h"
#include "app/main/main_form.h"
#include "app/main/panels/dev_type_picker.h"
#include "app/main/panels/number_edit.h"
#include "app/main/panels/object_panels.h"
#include "engine/model/work.h"
#include "engine/view/selection.h"

namespace {
// Colour of the pick prompt, as RGBA.
const TGlColor MsgGreen{0.2f, 1.0f, 0.2f, 1.0f};

bool IsFloorMode(TAct a) { return a == ActCreateFloor || a == ActEditFloor; }

// The modes whose objects stand on floors: while they run only floors can be pointed at.
bool IsPlacedObjectMode(TAct a) {
  switch (a) {
    case ActCreateDevice: case ActEditDevice:
    case ActCreateNode: case ActEditNode:
    case ActCreateLight: case ActEditLight:
    case ActCreateDisplay: case ActEditDisplay:
      return true;
    default:
      return false;
  }
}
}  // namespace

// Returns null for acts with no position fields: wire, link, no mode and the pick itself.
TObjectPanels::TPosEdits* TObjectPanels::PosEditsOf(TAct mode) {
  switch (mode) {
    case ActCreateFloor: case ActEditFloor: return &FloorPos;
    case ActCreateDevice: case ActEditDevice: return &DevPos;
    case ActCreateNode: case ActEditNode: return &NodePos;
    case ActCreateLight: case ActEditLight: return &LightPos;
    case ActCreateDisplay: case ActEditDisplay: return &DisPos;
    default: return nullptr;
  }
}

// Covers the same four placed-object modes as FloorOf, so the two are null or non-null together.
QLabel* TObjectPanels::FloorLabelOf(TAct mode) {
  switch (mode) {
    case ActCreateDevice: case ActEditDevice: return DevFloorLabel;
    case ActCreateNode: case ActEditNode: return NodeFloorLabel;
    case ActCreateLight: case ActEditLight: return LightFloorLabel;
    case ActCreateDisplay: case ActEditDisplay: return DisFloorLabel;
    default: return nullptr;
  }
}

uint16_t* TObjectPanels::FloorOf(TAct mode) {
  switch (mode) {
    case ActCreateDevice: case ActEditDevice: return &FDevFloor;
    case ActCreateNode: case ActEditNode: return &FNodeFloor;
    case ActCreateLight: case ActEditLight: return &FLightFloor;
    case ActCreateDisplay: case ActEditDisplay: return &FDisFloor;
    default: return nullptr;
  }
}

QToolButton* TObjectPanels::PickButtonOf(TAct mode) {
  switch (mode) {
    case ActCreateFloor: case ActEditFloor: return FloorPickPosBt;
    case ActCreateDevice: case ActEditDevice: return DevicePickPosBt;
    case ActCreateNode: case ActEditNode: return NodePickPosBt;
    case ActCreateLight: case ActEditLight: return LightPickPosBt;
    case ActCreateDisplay: case ActEditDisplay: return DisplayPickPosBt;
    default: return nullptr;
  }
}

// Raises the buttons of every panel, whichever one started the pick.
void TObjectPanels::RaiseAllPickButtons() {
  for (QToolButton* b : {FloorPickPosBt, DevicePickPosBt, NodePickPosBt, LightPickPosBt, DisplayPickPosBt})
    SetDown(b, false);
}

void TObjectPanels::PickPosBtClick(QToolButton* Sender) {
  if (!Sender) return;
  // The buttons are checkable: pressed down starts a pick, raised cancels it.
  const bool down = Sender->isChecked();
  if (!Work) {
    SetDown(Sender, false);
    return;
  }
  TGlGuard guard(FView);
  if (down) {
    // A pick starts only from the mode of the button's own panel.
    if (PickButtonOf(Work->Act) != Sender) {
      SetDown(Sender, false);
      return;
    }
    // The buttons that share a group with a pick button go up. The picker would hold the view's
    // clicks, so it closes with its button.
    if (Sender == FloorPickPosBt) SetDown(BroadcastFloorPosBt, false);
    if (Sender == DevicePickPosBt && ShowDevPanelBt->isChecked()) ClosePicker();
  } else {
    // Nothing is cancelled when no pick is running.
    if (Work->Act != ActPickPos) return;  // no pick of ours runs
    Work->PickInfo.Active = false;
    Work->PickInfo.Pause = false;
    Work->PickInfo.Position = TVertex{};
    Work->PickInfo.RefData = nullptr;
    Work->PickInfo.RefKind = KndNone;
    // Act goes back to the previous mode before it is read below, so that mode's position fields
    // get restored.
    Work->Act = Work->PickInfo.PrevAct;
    Work->PickInfo.PrevAct = ActNone;
  }

  const TAct act = Work->Act;
  TPosEdits* pos = PosEditsOf(act);
  if (pos) {
    if (down) {
      // The field states are saved when the pick starts, so a cancel can put them back.
      FBakPos[0] = pos->X->SaveState();
      FBakPos[1] = pos->Y->SaveState();
      FBakPos[2] = pos->Z->SaveState();
      FBakTemp = TVertex{pos->X->Value().value_or(0.0), pos->Y->Value().value_or(0.0), pos->Z->Value().value_or(0.0)};
    } else {
      // The values the panel held before the pick come back as they were.
      pos->X->RestoreState(FBakPos[0]);
      pos->Y->RestoreState(FBakPos[1]);
      pos->Z->RestoreState(FBakPos[2]);
    }
  }
  if (IsFloorMode(act)) {
    if (down) {
      // Only the auxiliary plane at the ground can be pointed at.
      Work->CreateAuxPlane(TVertex{0, 0, 0}, TVertex{0, 0, 1}, TVertex{0, 1, 0}, true);
      if (Selection) {
        Selection->HideType(true, KndAux);
        Selection->InvertHideAll();
      }
    } else {
      Work->DeleteAuxPlane();
      if (Selection) Selection->UnHideAll();
    }
  }
  // PrevAct keeps the panel's mode so that a cancel or EndPick can return to it.
  if (down) {
    Work->PickInfo.Active = true;
    Work->PickInfo.Pause = true;
    Work->PickInfo.Position = TVertex{};
    Work->PickInfo.RefData = nullptr;
    Work->PickInfo.RefKind = KndNone;
    Work->PickInfo.PrevAct = Work->Act;
    Work->Act = ActPickPos;
    DisplayMsg("Click on the floor to pickup a desired point", MsgGreen);
  }
}

void TObjectPanels::WorkPickPos(TAct RefAct, const TVertex& Loc, const std::string& FloorName, uint16_t FloorId,
                                bool Active) {
  // Active means a point was reported during the pick; false means the pick ended. Each coordinate
  // is clamped to ±WorldLimit.
  if (Active) {
    const TVertex v{std::clamp(Loc.X, -WorldLimit, WorldLimit), std::clamp(Loc.Y, -WorldLimit, WorldLimit),
                    std::clamp(Loc.Z, -WorldLimit, WorldLimit)};
    TPosEdits* pos = PosEditsOf(RefAct);
    if (!pos) return;
    if (IsFloorMode(RefAct)) {
      ShowPosition(*pos, v);
      return;
    }
    // Not a floor mode, so PosEditsOf succeeded and these two are non-null.
    QLabel* label = FloorLabelOf(RefAct);
    uint16_t* floor = FloorOf(RefAct);
    // A floor ID of 0 means the point hit no floor. The label and position are then cleared, so
    // Apply refuses until a floor is picked.
    if (FloorId != 0) {
      label->setText(FloorName.empty() ? QString("<no name>") : QString::fromStdString(FloorName));
      *floor = FloorId;
      const bool node = RefAct == ActCreateNode || RefAct == ActEditNode;
      // Nodes are placed 50 above the picked height.
      ShowPosition(*pos, TVertex{v.X, v.Y, node ? v.Z + 50.0 : v.Z});
    } else {
      label->clear();
      *floor = 0;
      ClearPosition(*pos);
    }
    return;
  }
  // The pick is over: the edits keep the last reported position.
  RaiseAllPickButtons();
  if (!Work) return;
  TGlGuard guard(FView);
  if (IsFloorMode(RefAct)) {
    Work->DeleteAuxPlane();
    if (Selection) Selection->UnHideAll();
  }
  // Returns to the mode that was running before the pick.
  EndPick();
}

void TObjectPanels::EndPick() {
  Work->PickInfo.Active = false;
  Work->PickInfo.Position = TVertex{};
  Work->PickInfo.RefData = nullptr;
  Work->PickInfo.RefKind = KndNone;
  // Act returns to the mode saved when the pick started.
  Work->Act = Work->PickInfo.PrevAct;
  Work->PickInfo.PrevAct = ActNone;
  // The picking click showed every shape again; placing objects needs the floors alone.
  if (IsPlacedObjectMode(Work->Act)) {
    Work->UnHideAll();
    Work->HideExceptFloors();
  }
}

// ---- Device-type picker ----

void TObjectPanels::ShowDevType(uint32_t uid) {
  // A UID of 0, no picker, or no thumbnail for the UID falls back to FQuestThumb. The image is
  // then forced to 64×64 without keeping its aspect ratio.
  QImage thumb = uid != 0 && FPicker ? FPicker->Thumbnail(uid) : QImage();
  if (thumb.isNull()) thumb = FQuestThumb;
  DevImage->setPixmap(QPixmap::fromImage(thumb.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
}

void TObjectPanels::ShowDevPanelBtClick() {
  if (ShowDevPanelBt->isChecked()) {
    QWidget* host = FPicker->parentWidget();
    // Centred in its host and then shifted 150 px right.
    const int left = (host->width() - FPicker->width()) / 2 + 150;
    const int top = (host->height() - FPicker->height()) / 2;
    FPicker->move(left, top);
    FPicker->show();
    FPicker->raise();
    FPicker->SelectType(FDevUID);
  } else {
    FPicker->hide();
  }
  // Whether the picker is open is taken from its actual visibility, not from the button.
  const bool open = FPicker->isVisibleTo(FPicker->parentWidget());
  if (Work) Work->SetPauseSelection(open);  // the view takes no picks while the picker shows
  FPicker->setEnabled(open);
  if (open) FPicker->ObjListView()->setFocus();
}

void TObjectPanels::CloseDevTypePanelBtClick() { ClosePicker(); }

void TObjectPanels::ClosePicker() {
  // Also run when a mode changes and when a device pick starts; it releases the selection pause.
  SetDown(ShowDevPanelBt, false);
  FPicker->hide();
  if (Work) Work->SetPauseSelection(false);
  FPicker->setEnabled(false);
}
