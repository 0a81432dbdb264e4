#pragma once
// The main window: owns every long-lived service, the 3D view and its context, the settings file,
// the update timer and the frame loop.
#include <QMainWindow>
#include <atomic>
#include <string>
#include <vector>

#include "app/main/frame_clock.h"
#include "engine/gl/types.h"
#include "engine/model/records.h"
#include "platform/periodic_timer.h"
#include "platform/window_messages.h"

class QScrollArea;
class QToolButton;
class TCategoryPanel;
class TGlPanel;
class TLibraryPanel;
class TObjectPanels;
class TWorkMenu;
class TProjectCommands;
class TRoutePanel;
class TRecordCommands;

// Private messages of the main window.
constexpr uint32_t WM_RENDERFRAME = WM_USER + 4;
constexpr uint32_t WM_OFFRENDERSTEP = WM_USER + 5;

struct THRTimer {
  std::atomic<bool> IsStarted{false};
  uint32_t ID = 0;
  uint32_t Resolution = 0;
  uint32_t Interval = 10;
};

// The message sink of the scene and the shell: a coloured text in the overlay for 10 seconds.
void DisplayMsg(const std::string& msg, TGlColor color);
// Every overlay message fades out.
void ClearMsgs();

class TMainForm : public QMainWindow, public TMessageTarget {
  Q_OBJECT
 public:
  TMainForm();
  ~TMainForm() override;

  void HandleMessage(uint32_t msg, intptr_t wparam, intptr_t lparam) override;

  // Starts or stops the periodic update timer.
  void SetHRTimer(bool start);
  // Viewport and projection of the 3D view from GlView.
  static void SetupViewport();

  TGlPanel* OpenGLPanel() const { return FView; }
  QWidget* LeftPanelGroup() const;
  // The object panels of the left column, their editing modes and the device-type picker.
  TObjectPanels* ObjectPanels() const { return FObjectPanels; }
  // New, Open, Save, Save as, the save prompts and the project-properties panel.
  TProjectCommands* ProjectCommands() const { return FProject; }
  // The camera route's panel with its action panel.
  TRoutePanel* RoutePanel() const { return FRoutePanel; }
  // Recording the route into an AVI file.
  TRecordCommands* RecordCommands() const { return FRecord; }
  void SetEditMode(uint8_t mode, uint16_t id);
  // The popup menu of the view (the scene's OnMenu).
  TWorkMenu* WorkMenu() const { return FWorkMenu; }
  void CollapseAllPanels();
  bool Initialized() const { return FInitialized; }
  bool GlReady() const { return FGlReady; }
  const THRTimer& Timer() const { return HRTimer; }
  uint64_t FramesDrawn() const { return FFramesDrawn; }
  const std::vector<std::string>& StartLibraries() const { return LoadLib; }
  // The library panel: loaded libraries, their device types, the start chain and the editor.
  TLibraryPanel* LibraryPanel() const { return FLibPanel; }

  // View, mode and input.
  void ModeBtClick();
  bool EditingMode() const;
  QWidget* ModePanel() const { return FModePanel; }
  void CameraLightBtClick();
  void MoveObjBtClick();
  void DeleteObjBtClick();
  void ResetViewBtClick();
  // The OpenGL driver's lines in the overlay, then the about box (modal).
  void AboutBtClick();
  void KeyboardKeyDown(uint8_t key, uint32_t virKey);
  void KeyboardKeyUp(uint8_t key, uint32_t virKey);
  void OpenGLPanelMouseDown(int x, int y, int button, uint16_t shift);
  void OpenGLPanelMouseUp(int x, int y, int button, uint16_t shift);
  void OpenGLPanelMouseMove(int x, int y, uint16_t shift);
  void FormMouseWheel(int delta);
  void OpenGLPanelResize(int w, int h);

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void FormCreate();
  void InitializeGl();  // the creation steps that need the context
  void FormShow();
  void Shutdown();

  void HRTimerProc();     // timer thread
  void UpdateObjects();   // the update step
  void WMRenderFrame();
  void WMOffRenderStep();
  void PaintFrame();      // inside the view's paint: per-frame updates, clear, DrawScene
  void RecordFrame();     // a recorded frame: DrawScene into the recorder's framebuffer, then captured
  void LockRouteButtons(bool recording);
  void DrawScene();

  void BuildMainPanel(QWidget* column);
  // Move and Delete show whether the scene is in the displacement or the deletion action.
  void ShowActButtons();
  void ShowSettingsMessage(const std::string& text);
  void PlaceModePanel();
  bool InputAllowed() const;
  void SetCameraLight(bool on);

  TGlPanel* FView = nullptr;
  QScrollArea* FLeft = nullptr;
  TObjectPanels* FObjectPanels = nullptr;
  TLibraryPanel* FLibPanel = nullptr;
  TWorkMenu* FWorkMenu = nullptr;
  TProjectCommands* FProject = nullptr;
  TCategoryPanel* FMainPanel = nullptr;
  TRoutePanel* FRoutePanel = nullptr;
  TRecordCommands* FRecord = nullptr;
  bool FInOffStep = false;  // the recording's step is sending its frame
  QWidget* FModePanel = nullptr;
  QToolButton* ModePresentationBt = nullptr;
  QToolButton* ModeEditingBt = nullptr;
  QToolButton* ResetViewBt = nullptr;
  QToolButton* CameraLightBt = nullptr;
  QToolButton* ShowNodesBt = nullptr;
  QToolButton* MoveObjBt = nullptr;
  QToolButton* DeleteObjBt = nullptr;
  QToolButton* AboutBt = nullptr;
  TCamDef CamDef;

  bool FInitialized = false;
  bool FGlReady = false;
  bool FShutDown = false;
  bool FFrameDue = false;     // a frame was requested; its paint is timed
  bool FTimingFrame = false;  // the frame time runs until the next buffer swap
  bool FSettingsUsable = false;  // the settings file may be written
  TFrameClock FClock;
  uint32_t FTick = 0;
  uint32_t FFpsCount = 0;
  uint64_t FFramesDrawn = 0;
  THRTimer HRTimer;
  TPeriodicTimer FTimer;
  std::string FileName;
  std::vector<std::string> LoadLib;
};
