#pragma once
// The project commands of the main window: New, Open, Save and Save as, the save prompt that
// guards unsaved changes (before closing, opening and New), the reset to an empty project, the
// project-properties panel with its logo buttons, and the project caption. Every save goes
// through one posted message, WM_SAVEPROJECT, that carries what to do after the save.
//
// Opening is transactional: the file is read and checked whole into the plain model first, and
// only a file that was read whole replaces the open project. A file that cannot be read leaves
// the scene, the file name and the modified flag as they were.
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/project/project_reader.h"
#include "app/project/project_scene.h"
#include "platform/window_messages.h"

class QOpenGLWidget;
class QWidget;
class TProjectGroup;
class TProjectPanel;

// WParam: 0 nothing after the save, 1 close the main window, 2 run Open, 3 start a new project.
// LParam: 0 ask for a file name only when the project has none (Save), 1 always ask (Save as).
constexpr uint32_t WM_SAVEPROJECT = WM_USER + 7;
enum : intptr_t { SaveThenNothing = 0, SaveThenClose = 1, SaveThenOpen = 2, SaveThenNew = 3 };

// What a file dialog asks for. Filter in Qt's form ("Project files (*.kvp);;All files (*)").
struct TFileDialogSpec {
  bool Save = false;
  std::string Title;
  std::string DefaultSuffix;
  std::string Filter;
};

class TProjectCommands : public QObject, public TMessageTarget {
  Q_OBJECT
 public:
  // What the commands need of the main window. Every member may be left empty.
  struct THost {
    QWidget* Window = nullptr;         // owns the dialogs
    QOpenGLWidget* View = nullptr;     // its context for scene calls; the active control afterwards
    std::function<void()> CollapseAllPanels;
    std::function<void()> ReleaseEditButtons;  // MoveObjBt and DeleteObjBt up
    std::function<double()> DefaultCameraDist; // the main window's CamDef.Dist
    std::function<void()> CloseWindow;
    std::function<void(const QString&)> SetMainCaption;  // the main panel's caption
    std::function<void()> ClearRoute;   // the route panel: every point, row and the action panel go
    std::function<void()> RouteLoaded;  // the route panel lists the points a project brought
    std::function<bool()> Recording;         // a video is being recorded: Open and New wait for its end
    std::function<void()> ResetRecordEdits;  // the recording's frame size, file and codec box as at start
  };
  TProjectCommands(const THost& host, QWidget* parent);
  ~TProjectCommands() override;

  TProjectGroup* Group() const { return FGroup; }
  TProjectPanel* Panel() const { return FPanel; }
  const std::string& FileName() const { return FFileName; }
  const TKeptRecords& Kept() const { return FKept; }

  // ---- Buttons
  void SaveProjectBtClick();    // posts WM_SAVEPROJECT(0, 0)
  void SaveProjectAsBtClick();  // posts WM_SAVEPROJECT(0, 1)
  void LoadProjectBtClick();    // the Open command
  void NewBtClick();

  // ---- The save message's handler; ignored while a save or an open runs.
  void WMSaveProject(intptr_t followUp, intptr_t alwaysAsk);
  void HandleMessage(uint32_t msg, intptr_t wparam, intptr_t lparam) override;

  // ---- Project life
  void NewProject();    // a new default project, unnamed and unmodified
  void ResetProject();  // empties the scene, the kept records and the project panel
  // Reads `path` into a fresh scene; one of the Prj* results, with the user's message in `message`
  // when it failed. On failure nothing changes.
  int LoadProject(const std::string& path, std::string& message);
  // Writes the scene to `path`; false with the user's message, and nothing changed, on failure.
  bool WriteProjectFile(const std::string& path, std::string& message);

  // The save prompt when the project is modified: true to go on now; false when the command is
  // abandoned (Cancel, no dialog could be shown) or waits for the save it posted (Yes).
  bool SavePrompt(intptr_t followUp);
  // The main window's close: asks first when the project is modified.
  bool CloseQuery() { return SavePrompt(SaveThenClose); }

  // ---- Project panel
  void UpdateProjectCaption();
  void ProjEditChange();
  void LogoOpenBtClick();
  void LogoFileEditChange();
  void LogoApplyBtClick();
  void LogoClearBtClick();
  // The panel's date labels from ProjectInfo (after a read or a save).
  void ShowDates();

  // The file dialogs; an empty result is a cancel. By default Qt's file dialogs.
  std::function<std::string(const TFileDialogSpec&)> AskFileName;

 private:
  void RestoreAfterSave();
  // True (and the user told) while a recording runs: the project stays.
  bool RefusedWhileRecording() const;
  void FocusView();
  void ShowReadCorrections(const TProjectReadResult& r, const std::vector<std::string>& notes);

  THost FHost;
  TProjectGroup* FGroup = nullptr;
  TProjectPanel* FPanel = nullptr;
  std::string FFileName;
  TKeptRecords FKept;
  bool FDocInUse = false;  // a save or a read is running
};

// Local date and time text of a value for the panel: the system's short date and long time.
QString DateTimeText(double localDateTime);
