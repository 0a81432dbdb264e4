#pragma once
// Recording a camera route into an AVI file: the group " Create video from animation " of the route
// panel (frame size, destination file, "Use default codec (Xvid)" and the toggle "Record video"), the
// wait panel over the view that shows the progress, and starting, stopping and completing a recording
// with the off-screen recorder. A recording covers one lap of the route, from its first point
// whatever the route did before: the route's lap end completes it, and so does a second click on
// "Record video"; either way it completes exactly once.
//
// While a recording runs the update timer is stopped and the main window steps the route itself
// (WM_OFFRENDERSTEP), drawing every second step into the recorder's framebuffer and handing the
// picture to CaptureFrame. The keys and the mouse do not move the camera meanwhile.
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/window_messages.h"
#include "video/off_render.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QOpenGLWidget;
class QPushButton;
class QToolButton;
class QWidget;

constexpr uint32_t WM_ANIMATIONCOMPLETED = WM_USER + 6;

// The text shown for a result of cOffRender::Activate below 0.
std::string RecordResultText(int Result);
// A frame side from its edit: the whole number written there, else Default.
int FrameSideOf(const QString& Text, int Default);
// Why a frame size cannot be recorded, or empty when it can: both sides even, from 16 up to MaxSide.
std::string FrameSizeProblem(int Width, int Height, int MaxSide);

class TRecordCommands : public QObject, public TMessageTarget {
  Q_OBJECT
 public:
  // What the commands need of the main window. Every member may be left empty.
  struct THost {
    QWidget* Window = nullptr;      // owns the dialogs
    QOpenGLWidget* View = nullptr;  // its context, framebuffer and size
    QWidget* ViewHost = nullptr;    // the wait panel's parent, over the view
    std::function<void(bool)> SetHRTimer;
    std::function<void()> StartSteps;  // the main window begins stepping the recording (WM_OFFRENDERSTEP)
    std::function<int()> RoutePoints;         // rows of the route list
    // The route panel at the start of a recording (points hidden, play down and disabled, pause up)
    // and at its end (play up and enabled again).
    std::function<void()> LockRouteButtons;
    std::function<void()> UnlockRouteButtons;
    // The keyboard paused while recording; given back to the view afterwards.
    std::function<void()> PauseKeys;
    std::function<void()> RestoreKeys;
  };
  TRecordCommands(const THost& host, QWidget* parent);
  ~TRecordCommands() override;

  QGroupBox* Group() const { return FGroup; }
  QLabel* WaitPanel() const { return FWaitPanel; }
  QLineEdit* VideoWidthEdit = nullptr;
  QLineEdit* VideoHeightEdit = nullptr;
  QLineEdit* VideoFileEdit = nullptr;
  QPushButton* VideoFileBt = nullptr;
  QCheckBox* VideoXvidCheck = nullptr;
  QToolButton* VideoCreateBt = nullptr;

  void VideoFileBtClick();
  // After the button went down (start) or up (stop), however it was changed.
  void VideoCreateBtClick();
  // The route wrapped around to its start (the route player's OnReStart; any thread).
  void RouteReStart();
  void WMAnimationCompleted();
  void HandleMessage(uint32_t msg, intptr_t wparam, intptr_t lparam) override;

  // A recording is set up: frames go into the recorder.
  bool Active() const;
  // The frame just drawn into the recorder's framebuffer: captured, and the progress shown. A capture
  // that fails stops the recording; its completion tells why.
  void CaptureFrame();
  // The edits as at start: 1280 x 720, no file and the default codec (a new or opened project).
  void ResetEdits();
  // "Record video" is usable while the route has points.
  void SetCreateEnabled(bool enabled);
  // At shutdown: a running recording stops and its file is finished before anything goes.
  void FinishNow();

  // Seams: the save dialog (empty: cancelled), the compression options dialog, whether the default
  // codec is there. By default Qt's dialogs and FFmpeg's answer.
  std::function<std::string()> AskFileName;
  std::function<bool(TCompressOptions&)> AskOptions;
  std::function<int()> XvidInstalled;

 private:
  void Start();
  void Stop();  // the stop click and the lap end: ends the steps, completion follows
  // Ends the recording: the recorder closed and freed, the window's view and controls back; the timer
  // runs again when RestartTimer.
  bool Complete(bool RestartTimer, std::string& Error);
  void SetControlsEnabled(bool enabled);
  void ShowWaitPanel(const QString& text);

  THost FHost;
  QGroupBox* FGroup = nullptr;
  QLabel* FWaitPanel = nullptr;
  // A recording runs (set and cleared on the window thread while the timer is stopped); read by the
  // lap end, which may come from the timer thread when no recording runs.
  std::atomic<bool> FRecording{false};
  std::string FCaptureError;  // why a capture stopped the recording
};
