/*
 * Gives the project widgets their behaviour: new, open, save, save as, and the property and logo
 * edits. A save is posted as WM_SAVEPROJECT and reaches WMSaveProject through HandleMessage. It
 * carries a follow-up (close, open, new or nothing) that runs only after the write succeeded;
 * SavePrompt posts such a save when unsaved changes should be kept before an open or a new
 * project. FDocInUse keeps a save and a read from overlapping. Opening reads the whole file into a
 * TProjectModel before the current scene is touched.
 */
#include "app/main/project_commands.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include <filesystem>

#include "app/main/gl_panel.h"
#include "app/main/main_form.h"
#include "app/main/panels/project_panel.h"
#include "app/project/project_reader.h"
#include "app/project/project_writer.h"
#include "base/fixed_texts.h"
#include "base/media_path.h"
#include "base/support.h"
#include "engine/gl/lights.h"
#include "engine/model/project_info.h"
#include "engine/model/work.h"
#include "engine/route/route.h"
#include "engine/view/camera.h"
#include "engine/view/keyboard.h"
#include "platform/message_box.h"
#include "platform/qt/save_dialog_qt.h"
#include "platform/task_dialog.h"

namespace {

const char* const AppTitle = "Vexolumen";
const char* const ProjectFilter = "Project files (*.kvp);;All files (*)";
const TGlColor MsgSaved{0.2f, 1.0f, 1.0f, 1.0f};
const TGlColor MsgTitle{1.0f, 1.0f, 0.2f, 1.0f};
const TGlColor MsgGreen{0.2f, 1.0f, 0.2f, 1.0f};
// At most this many correction lines are listed, and the rest are only counted.
constexpr size_t ShownCorrections = 10;

std::string Text(const QLineEdit* e) { return e->text().toStdString(); }

// Does nothing when there is no Keyboard.
void PauseKeys(bool on) {
  if (Keyboard) Keyboard->SetPauseKey(on);
}

// A save goes through AskSaveFileName; the open dialog accepts only an existing file. An empty
// string means a cancel.
std::string QtFileDialog(QWidget* owner, const TFileDialogSpec& spec) {
  if (spec.Save)
    return AskSaveFileName(owner, QString::fromStdString(spec.Title), QString::fromStdString(spec.Filter),
                           QString::fromStdString(spec.DefaultSuffix))
        .toStdString();
  QFileDialog dlg(owner, QString::fromStdString(spec.Title), QString(), QString::fromStdString(spec.Filter));
  dlg.setAcceptMode(spec.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dlg.setFileMode(spec.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dlg.setDefaultSuffix(QString::fromStdString(spec.DefaultSuffix));
  dlg.setOption(QFileDialog::ReadOnly, false);
  dlg.setSizeGripEnabled(true);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
  return dlg.selectedFiles().first().toStdString();
}

}  // namespace

QString DateTimeText(double localDateTime) {
  TDateParts p;
  // Returns an empty string when the value cannot be decoded; otherwise it gives the system
  // locale's short date and long time.
  if (!DecodeDateTime(localDateTime, p)) return {};
  const QLocale loc = QLocale::system();
  // The long time format of a date-time carries a zone, which a plain time has not.
  QString timeFormat = loc.timeFormat(QLocale::LongFormat);
  // Every run of time-zone letters goes, together with the blanks before it, so "HH:mm:ss t"
  // becomes "HH:mm:ss".
  timeFormat.remove(QRegularExpression("\\s*t+"));
  return loc.toString(QDate(p.Year, p.Month, p.Day), QLocale::ShortFormat) + " " +
         loc.toString(QTime(p.Hour, p.Minute, p.Second), timeFormat.trimmed());
}

TProjectCommands::TProjectCommands(const THost& host, QWidget* parent) : QObject(parent), FHost(host) {
  // Both widget sets are children of parent; this object only wires them.
  FGroup = new TProjectGroup(parent);
  FPanel = new TProjectPanel(parent);
  AskFileName = [this](const TFileDialogSpec& spec) { return QtFileDialog(FHost.Window, spec); };

  connect(FGroup->NewBt, &QPushButton::clicked, this, [this] { NewBtClick(); });
  connect(FGroup->LoadProjectBt, &QPushButton::clicked, this, [this] { LoadProjectBtClick(); });
  connect(FGroup->SaveProjectBt, &QPushButton::clicked, this, [this] { SaveProjectBtClick(); });
  connect(FGroup->SaveProjectAsBt, &QPushButton::clicked, this, [this] { SaveProjectAsBtClick(); });
  // Only what the user types changes the project: textEdited does not fire for changes made in code.
  for (QLineEdit* e : {FPanel->TitleEdit, FPanel->DescriptionEdit, FPanel->CommentsEdit, FPanel->AuthorEdit,
                       FPanel->CompanyEdit})
    connect(e, &QLineEdit::textEdited, this, [this] { ProjEditChange(); });
  // The logo edit listens to textChanged instead, so any change, typed or set in code,
  // re-evaluates Apply.
  connect(FPanel->LogoFileEdit, &QLineEdit::textChanged, this, [this] { LogoFileEditChange(); });
  connect(FPanel->LogoFileEdit, &QLineEdit::returnPressed, this, [this] {
    // Return applies the name only while Apply is enabled.
    if (FPanel->LogoApplyBt->isEnabled()) FPanel->LogoApplyBt->click();
  });
  connect(FPanel->LogoOpenBt, &QToolButton::clicked, this, [this] { LogoOpenBtClick(); });
  connect(FPanel->LogoApplyBt, &QToolButton::clicked, this, [this] { LogoApplyBtClick(); });
  connect(FPanel->LogoClearBt, &QToolButton::clicked, this, [this] { LogoClearBtClick(); });
}

TProjectCommands::~TProjectCommands() {
  // The Shell callbacks installed by ResetProject capture this; clearing them keeps Work from
  // calling into the destroyed object.
  if (Work) {
    Work->Shell.ObjIdReserved = nullptr;
    Work->Shell.MediaPath = nullptr;
  }
}

// ---- Save

void TProjectCommands::SaveProjectBtClick() { Post(WM_SAVEPROJECT, SaveThenNothing, 0); }

// alwaysAsk 1: Save as asks for a name even when the project already has one.
void TProjectCommands::SaveProjectAsBtClick() { Post(WM_SAVEPROJECT, SaveThenNothing, 1); }

void TProjectCommands::HandleMessage(uint32_t msg, intptr_t wparam, intptr_t lparam) {
  // Other messages are ignored.
  if (msg == WM_SAVEPROJECT) WMSaveProject(wparam, lparam);
}

void TProjectCommands::RestoreAfterSave() {
  PauseKeys(false);
  FGroup->SaveProjectBt->setEnabled(true);
  FGroup->SaveProjectAsBt->setEnabled(true);
}

void TProjectCommands::FocusView() {
  if (FHost.View && FHost.View->isVisible()) FHost.View->setFocus(Qt::OtherFocusReason);
}

void TProjectCommands::WMSaveProject(intptr_t followUp, intptr_t alwaysAsk) {
  // A second save, or one that arrives while a project is read, is ignored.
  if (FDocInUse) return;
  // Set before any dialog, so a second posted save is dropped while this one runs.
  FDocInUse = true;
  FGroup->SaveProjectBt->setEnabled(false);
  FGroup->SaveProjectAsBt->setEnabled(false);
  PauseKeys(true);
  std::string path = FFileName;
  // Save asks for a name only when the project has none yet.
  if (path.empty() || alwaysAsk == 1) {
    path = AskFileName ? AskFileName({true, "Save project...", "kvp", ProjectFilter}) : std::string();
    if (path.empty()) {  // cancelled: no save and no follow-up
      FDocInUse = false;
      RestoreAfterSave();
      return;
    }
  }
  std::string message;
  const bool ok = WriteProjectFile(path, message);
  // The flag and the buttons are restored before any error box, so the user can save again at
  // once.
  FDocInUse = false;
  RestoreAfterSave();
  if (!ok) {
    // The project stays modified and keeps its name; the follow-up does not happen.
    ShowMessageBox(message, AppTitle, TMsgIcon::Error);
    return;
  }
  // On success the file becomes the project's name, and its folder becomes the base for media
  // paths.
  FFileName = path;
  SetMediaFolder(FolderOfPath(path));
  ProjectModified.store(false);
  FocusView();
  UpdateProjectCaption();
  DisplayMsg("The project was successfully saved", MsgSaved);
  // Example: Open with unsaved changes, answer Yes, and once the save succeeds Open is clicked
  // again; SavePrompt then finds nothing to save and the open goes on.
  switch (followUp) {
    case SaveThenClose:
      if (FHost.CloseWindow) FHost.CloseWindow();
      break;
    case SaveThenOpen: FGroup->LoadProjectBt->click(); break;
    case SaveThenNew:
      // A new project is refused here too while a video is being recorded.
      if (!RefusedWhileRecording()) NewProject();
      break;
    default: break;
  }
}

bool TProjectCommands::WriteProjectFile(const std::string& path, std::string& message) {
  if (!Work) {
    message = "The project was not saved: there is no scene.";
    return false;
  }
  // The panel's texts and a new modification time; they become the project's only once written.
  TProjectInfo info = ProjectInfo;
  // Working on a copy of ProjectInfo means a failed write leaves the project's info and its shown
  // dates untouched.
  info.Modified = NowZ();
  info.Author = Text(FPanel->AuthorEdit);
  info.Company = Text(FPanel->CompanyEdit);
  info.Title = Text(FPanel->TitleEdit);
  info.Description = Text(FPanel->DescriptionEdit);
  info.Comments = Text(FPanel->CommentsEdit);
  info.LogoFile = Text(FPanel->LogoFileEdit);
  // The camera light as the Light button shows it (the record, not a context that may not be current).
  const TProjectModel model = ModelFromScene(*Work, Camera, Route, LightEnabled[0], FKept, info);
  if (!WriteProjectModel(path, model, message)) return false;
  // Only after a successful write do the texts and the new modification time become the project's.
  ProjectInfo = info;
  ShowDates();
  // Resetting the view returns to the saved pose.
  if (Camera) {
    std::lock_guard<std::recursive_mutex> g(Camera->PoseLock);
    Camera->UserIni.Src = Camera->Src;
    Camera->UserIni.AngV = Camera->AngV;
    Camera->UserIni.AngH = Camera->AngH;
    Camera->UserIni.Dist = Camera->Dist;
  }
  return true;
}

bool TProjectCommands::SavePrompt(intptr_t followUp) {
  // An unchanged project needs no question, and the caller goes on.
  if (!ProjectModified.load()) return true;
  const int answer = TaskMessageBox(FHost.Window, ConfirmCaption(), "File was not saved.",
                                    "Would you like to save your changes? Click <No> only if you wish to abandon "
                                    "any changes to your file.",
                                    99, TdButtonYes | TdButtonNo | TdButtonCancel);
  // Yes also returns false: the caller stops, and the posted save runs the follow-up itself once
  // the file is written.
  if (answer == TdResultNo) return true;
  if (answer == TdResultYes) Post(WM_SAVEPROJECT, followUp, 0);
  // Cancel, a closed dialog, and a dialog that could not be shown keep everything as it is.
  return false;
}

// ---- Open and New

bool TProjectCommands::RefusedWhileRecording() const {
  // Without a Recording callback nothing is refused.
  if (!FHost.Recording || !FHost.Recording()) return false;
  ShowMessageBox("A video is being recorded: stop the recording before opening or starting a project.", AppTitle,
                 TMsgIcon::Warning);
  return true;
}

void TProjectCommands::LoadProjectBtClick() {
  if (RefusedWhileRecording()) return;
  // Keys stay paused across the prompt, the file dialog and the read, and are resumed on every
  // path through.
  PauseKeys(true);
  if (SavePrompt(SaveThenOpen) && !FDocInUse) {
    // Disabled while the dialog and the read run, so this button cannot start a second open
    // meanwhile.
    FGroup->LoadProjectBt->setEnabled(false);
    const std::string path =
        AskFileName ? AskFileName({false, "Open project...", "kvp", ProjectFilter}) : std::string();
    if (!path.empty()) {
      std::string message;
      // Any result other than PrjLoaded shows the prepared message, with the current project left
      // in place.
      if (LoadProject(path, message) != PrjLoaded) ShowMessageBox(message, AppTitle);
    }
    FGroup->LoadProjectBt->setEnabled(true);
  }
  PauseKeys(false);
  FocusView();
}

void TProjectCommands::NewBtClick() {
  if (RefusedWhileRecording()) return;
  if (SavePrompt(SaveThenNew)) NewProject();
}

int TProjectCommands::LoadProject(const std::string& path, std::string& message) {
  message.clear();
  // A read is refused while a save or another read is in progress.
  if (FDocInUse) {
    message = "Error, cannot load project";
    return PrjNoContent;
  }
  FDocInUse = true;
  TProjectModel model;
  std::vector<std::string> notes;  // records the scene refused while it was built
  // A failed read returns below before anything is reset, so the current project stays.
  const TProjectReadResult r = ReadProjectFile(path, model);
  FDocInUse = false;
  if (r.Code != PrjLoaded) {
    message = ProjectResultMessage(r.Code, r.Error);
    return r.Code;
  }
  FFileName = path;
  SetMediaFolder(FolderOfPath(path));
  {
    // The reset, the panel texts and the scene build all run under one TGlGuard on the view.
    TGlGuard guard(FHost.View);
    ResetProject();
    ProjectInfo = model.Info;
    // setText does not fire textEdited, so filling these edits does not mark the project changed;
    // LogoFileEdit's textChanged does enable Apply, which is undone below.
    FPanel->AuthorEdit->setText(QString::fromStdString(ProjectInfo.Author));
    FPanel->CompanyEdit->setText(QString::fromStdString(ProjectInfo.Company));
    FPanel->TitleEdit->setText(QString::fromStdString(ProjectInfo.Title));
    FPanel->DescriptionEdit->setText(QString::fromStdString(ProjectInfo.Description));
    FPanel->CommentsEdit->setText(QString::fromStdString(ProjectInfo.Comments));
    FPanel->LogoFileEdit->setText(QString::fromStdString(ProjectInfo.LogoFile));
    // The name just set enabled Apply; an opened project's logo is applied already, or there is none.
    const bool logo = !ProjectInfo.LogoFile.empty();
    FPanel->LogoOpenBt->setEnabled(!logo);
    FPanel->LogoApplyBt->setEnabled(false);
    FPanel->LogoClearBt->setEnabled(logo);
    ShowDates();
    UpdateProjectCaption();
    if (Work) {
      Work->LoadLogoFile(ProjectInfo.LogoFile);
      // When there is no DefaultCameraDist callback, 300.0 is used; BuildScene adds its refused
      // records to notes.
      BuildScene(model, *Work, Camera, Route, FHost.DefaultCameraDist ? FHost.DefaultCameraDist() : 300.0, FKept,
                 &notes);
    }
    if (FHost.RouteLoaded) FHost.RouteLoaded();
  }
  // Cleared after the whole rebuild, so the opened project starts unchanged.
  ProjectModified.store(false);
  if (!ProjectInfo.Title.empty()) DisplayMsg("Project title: " + ProjectInfo.Title, MsgTitle);
  if (!ProjectInfo.Author.empty()) DisplayMsg("Author: " + ProjectInfo.Author, MsgGreen);
  if (!ProjectInfo.Company.empty()) DisplayMsg("Company: " + ProjectInfo.Company, MsgGreen);
  ShowReadCorrections(r, notes);
  return PrjLoaded;
}

void TProjectCommands::ShowReadCorrections(const TProjectReadResult& r, const std::vector<std::string>& notes) {
  // Example: 3 notes and 12 warnings make 15; with all of them listed, the first 10 lines show,
  // notes first, followed by "... and 5 more."
  const size_t total = r.WarningCount + notes.size();
  if (total == 0) return;
  std::vector<std::string> lines = notes;
  lines.insert(lines.end(), r.Warnings.begin(), r.Warnings.end());
  std::string text = "The project was opened with corrections:";
  for (size_t i = 0; i < lines.size() && i < ShownCorrections; ++i) text += "\n" + lines[i];
  if (total > ShownCorrections) text += "\n... and " + std::to_string(total - ShownCorrections) + " more.";
  ShowMessageBox(text, AppTitle, TMsgIcon::Warning);
}

void TProjectCommands::NewProject() {
  // The name and the media folder are cleared before the reset, so the new project has neither.
  FFileName.clear();
  SetMediaFolder("");
  TGlGuard guard(FHost.View);
  ResetProject();
  if (Work) {
    // A new project starts with one floor named "Floor 1" and one light, and then every object is
    // shown.
    Work->CreateFloor(false, TVertex{0, 0, 0}, 1800, 1200, 0, 0, "Floor 1", "", 0);
    Work->CreateLight(false, true, 6, TVertex{0, 0, 0}, 250.0, 0.6f, 0, 0);
    Work->UnHideAll();
  }
  // Cleared again after the default objects were added.
  ProjectModified.store(false);
}

void TProjectCommands::ResetProject() {
  TGlGuard guard(FHost.View);
  // A playing route stops before its points go.
  if (Route) {
    Route->PlayRoute(false);
    Route->DeleteAllPoints();
  }
  if (Camera) Camera->ResetPos();
  if (FHost.CollapseAllPanels) FHost.CollapseAllPanels();
  if (FHost.ReleaseEditButtons) FHost.ReleaseEditButtons();
  if (Work) {
    // The project is destroyed and initialised again, and the Shell callbacks are installed on the
    // fresh one.
    Work->DestroyProject();
    Work->InitProject();
    // Kept records hold object identifiers the scene must not draw; media paths resolve against the
    // project's folder.
    Work->Shell.ObjIdReserved = [this](uint16_t id) { return FKept.HoldsObjectId(id); };
    Work->Shell.MediaPath = [](const std::string& path) { return ResolveMediaPath(path); };
  }
  FKept.Clear();
  // Clearing does not fire textEdited on these edits; LogoFileEdit's textChanged disables Apply,
  // which is set explicitly below anyway.
  for (QLineEdit* e : {FPanel->TitleEdit, FPanel->DescriptionEdit, FPanel->CommentsEdit, FPanel->AuthorEdit,
                       FPanel->CompanyEdit, FPanel->LogoFileEdit})
    e->clear();
  if (FHost.SetMainCaption) FHost.SetMainCaption(QString());
  FPanel->LogoOpenBt->setEnabled(true);
  FPanel->LogoApplyBt->setEnabled(false);
  FPanel->LogoClearBt->setEnabled(false);
  // ProjectInfo is not replaced here, so the creation label shows its current Created value, and
  // the modification label goes empty.
  FPanel->CreatedLabel->setText(DateTimeText(DateTimeZToLocal(ProjectInfo.Created)));
  FPanel->ModifiedLabel->clear();
  if (FHost.ClearRoute) FHost.ClearRoute();
  if (FHost.ResetRecordEdits) FHost.ResetRecordEdits();
  ProjectModified.store(false);
  if (Work) Work->Act = ActNone;
}

// ---- Project panel

void TProjectCommands::ShowDates() {
  // A date the file does not hold shows the current time.
  FPanel->CreatedLabel->setText(DateTimeText(DateTimeZToLocal(ProjectInfo.Created)));
  FPanel->ModifiedLabel->setText(DateTimeText(DateTimeZToLocal(ProjectInfo.Modified)));
}

void TProjectCommands::UpdateProjectCaption() {
  QString caption;
  // Example: the title Harbour gives a caption with Harbour in quotes; with no title, a file named
  // house.kvp gives house; with neither, the caption is empty.
  const QString title = FPanel->TitleEdit->text();
  if (!title.isEmpty())
    caption = "\" " + title + " \"";
  else if (!FFileName.empty())
    caption = QString::fromStdString(std::filesystem::path(FFileName).stem().string());
  if (FHost.SetMainCaption) FHost.SetMainCaption(caption);
}

void TProjectCommands::ProjEditChange() {
  // Runs for typed changes only, so the caption follows the title as it is typed.
  ProjectModified.store(true);
  UpdateProjectCaption();
}

void TProjectCommands::LogoOpenBtClick() {
  const std::string path =
      AskFileName ? AskFileName({false, "Open image file...", "tga", "Targa image files, with alpha channel (*.tga)"})
                  : std::string();
  // Choosing a file only fills the edit; the logo takes effect on Apply.
  if (!path.empty()) FPanel->LogoFileEdit->setText(QString::fromStdString(path));
}

// Apply is enabled by any non-empty name, whether typed or set in code.
void TProjectCommands::LogoFileEditChange() { FPanel->LogoApplyBt->setEnabled(!FPanel->LogoFileEdit->text().isEmpty()); }

void TProjectCommands::LogoApplyBtClick() {
  const std::string name = Text(FPanel->LogoFileEdit);
  // The name is stored as typed and only resolved with ResolveMediaPath for the check, so a
  // relative name keeps resolving against the project's folder.
  const std::string file = ResolveMediaPath(name);
  std::error_code ec;
  if (name.empty() || !std::filesystem::is_regular_file(file, ec)) return;  // no such file: nothing happens
  ProjectInfo.LogoFile = name;
  if (Work) {
    TGlGuard guard(FHost.View);
    Work->LoadLogoFile(name);
  }
  // With a logo applied only Clear is offered; Open returns after Clear.
  FPanel->LogoOpenBt->setEnabled(false);
  FPanel->LogoApplyBt->setEnabled(false);
  FPanel->LogoClearBt->setEnabled(true);
  ProjectModified.store(true);
}

void TProjectCommands::LogoClearBtClick() {
  // Both the stored name and the edit are emptied, and LoadLogoFile is given an empty name.
  ProjectInfo.LogoFile.clear();
  FPanel->LogoFileEdit->clear();
  if (Work) {
    TGlGuard guard(FHost.View);
    Work->LoadLogoFile("");
  }
  FPanel->LogoOpenBt->setEnabled(true);
  FPanel->LogoApplyBt->setEnabled(false);
  FPanel->LogoClearBt->setEnabled(false);
  ProjectModified.store(true);
}
