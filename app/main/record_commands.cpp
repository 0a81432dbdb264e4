/*
 * Builds and drives the video-recording panel: a group with frame-size edits, a destination file,
 * a default-codec check and a checkable record button, plus a progress label laid over the view.
 * Pressing the button runs Start. Start checks the route, the file, the frame size against the GL
 * renderbuffer limit and the codec, creates the global OffRender, sizes Land and Work to the frame
 * and starts the steps through the host. CaptureFrame writes a frame while the recording is
 * active. A lap end, the button going up or a capture error calls Stop, which posts
 * WM_ANIMATIONCOMPLETED; its handler runs Complete, which tears OffRender down and reports.
 * FRecording and FCaptureError carry the state across these calls.
 */
#include "app/main/record_commands.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QOpenGLWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>

#include "app/main/gl_panel.h"
#include "app/util/toggle_button.h"
#include "base/fixed_texts.h"
#include "engine/gl/gl.h"
#include "engine/gl/glview.h"
#include "engine/model/work.h"
#include "engine/route/route.h"
#include "engine/view/land.h"
#include "engine/view/selection.h"
#include "platform/message_box.h"
#include "platform/open_url.h"
#include "platform/overlay_sink.h"
#include "platform/qt/save_dialog_qt.h"
#include "platform/task_dialog.h"
#include "video/ui/compress_dialog.h"

namespace {

constexpr const char* AppTitle = "Vexolumen";
constexpr const char* XvidAddress = "https://www.xvid.com";
constexpr int DefaultWidth = 1280, DefaultHeight = 720;

}  // namespace

// Maps an OffRender result code to the user's text. Any code not listed, OffRenderRefused
// included, falls to the generic "could not be started" text.
std::string RecordResultText(int Result) {
  switch (Result) {
    case OffRenderBadFormat: return "The file couldn't be read, indicating a corrupt file or an unrecognized format.";
    case OffRenderOpenNoMemory: return "The file could not be opened because of insufficient memory.";
    case OffRenderFileRead: return "A disk error occurred while reading the file.";
    case OffRenderFileOpen: return "A disk error occurred while opening the file.";
    case OffRenderNoHandler:
      return "According to the registry, the type of file specified in AVIFileOpen does not have a handler to "
             "process it.";
    case OffRenderNoFrameFormat: return "Failed to retrieve bitmap information.";
    case OffRenderNoStream: return "Failed to create stream.";
    case OffRenderNoCompressor: return "A suitable compressor cannot be found.";
    case OffRenderCompressNoMemory: return "There is not enough memory to complete the operation.";
    case OffRenderUnsupported:
      return "Compression is not supported for this type of data. This error might be returned if you try to "
             "compress data that is not audio or video.";
    case OffRenderStreamFormat: return "Failed to set the stream format.";
    case OffRenderNoFramebuffer: return "Cannot complete OpenGL setup";
    case OffRenderCancelled: return "Operation canceled.";
    default: return "The recording could not be started.";
  }
}

// Trims blanks before parsing, so " 640 " gives 640. Empty or unparsable text gives Default, e.g.
// an empty width edit yields 1280.
int FrameSideOf(const QString& Text, int Default) {
  bool ok = false;
  const int v = Text.trimmed().toInt(&ok);
  return ok ? v : Default;
}

// Empty when both sides are even and within 16..MaxSide, otherwise the user's message. With
// MaxSide 8192, 1280 x 720 passes and 1281 x 720 fails on its odd width. With MaxSide 0 every size
// fails.
std::string FrameSizeProblem(int Width, int Height, int MaxSide) {
  const auto bad = [MaxSide](int side) { return side < 16 || side > MaxSide || side % 2 != 0; };
  if (!bad(Width) && !bad(Height)) return {};
  return "The frame size " + std::to_string(Width) + " x " + std::to_string(Height) +
         " cannot be recorded: each side must be an even number of pixels from 16 to " + std::to_string(MaxSide) +
         ".";
}

// The edits, buttons and labels are children of FGroup. FGroup and the wait label hang off the
// given widgets, so Qt's parent ownership deletes them and the destructor needs no code.
TRecordCommands::TRecordCommands(const THost& host, QWidget* parent) : QObject(parent), FHost(host) {
  FGroup = new QGroupBox(" Create video from animation ", parent);
  FGroup->setObjectName("VideoGroupBox");
  // The caption would make the group wider than the column of the smallest window; its last blank
  // may be cut there instead.
  FGroup->setMinimumWidth(186);
  auto* grid = new QGridLayout(FGroup);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setSpacing(3);
  grid->addWidget(new QLabel("Frame size (width x height)", FGroup), 0, 0, 1, 3);
  // One validator serves both size edits: up to five digits with no sign, so FrameSideOf never
  // parses a negative side.
  auto* digits = new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), FGroup);
  VideoWidthEdit = new QLineEdit(FGroup);
  VideoWidthEdit->setObjectName("VideoWidthEdit");
  VideoWidthEdit->setValidator(digits);
  VideoHeightEdit = new QLineEdit(FGroup);
  VideoHeightEdit->setObjectName("VideoHeightEdit");
  VideoHeightEdit->setValidator(digits);
  grid->addWidget(VideoWidthEdit, 1, 0);
  grid->addWidget(new QLabel("x", FGroup), 1, 1);
  grid->addWidget(VideoHeightEdit, 1, 2);
  grid->addWidget(new QLabel("Destination AVI file", FGroup), 2, 0, 1, 3);
  auto* fileRow = new QHBoxLayout;
  VideoFileEdit = new QLineEdit(FGroup);
  VideoFileEdit->setObjectName("VideoFileEdit");
  VideoFileBt = new QPushButton("...", FGroup);
  VideoFileBt->setObjectName("VideoFileBt");
  VideoFileBt->setFixedWidth(24);
  fileRow->addWidget(VideoFileEdit, 1);
  fileRow->addWidget(VideoFileBt);
  grid->addLayout(fileRow, 3, 0, 1, 3);
  VideoXvidCheck = new QCheckBox("Use default codec (Xvid)", FGroup);
  VideoXvidCheck->setObjectName("VideoXvidCheck");
  VideoXvidCheck->setChecked(true);
  grid->addWidget(VideoXvidCheck, 4, 0, 1, 3);
  VideoCreateBt = new QToolButton(FGroup);
  VideoCreateBt->setObjectName("VideoCreateBt");
  VideoCreateBt->setText("Record video");
  VideoCreateBt->setCheckable(true);
  VideoCreateBt->setEnabled(false);  // while the route has no points
  VideoCreateBt->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  grid->addWidget(VideoCreateBt, 5, 0, 1, 3);
  connect(VideoFileBt, &QPushButton::clicked, this, [this] { VideoFileBtClick(); });
  // toggled fires on every change of the checked state, so VideoCreateBtClick sees both the press
  // (Start) and the release (Stop).
  connect(VideoCreateBt, &QToolButton::toggled, this, [this] { VideoCreateBtClick(); });
  // Starts from 1280 x 720, no file and the default codec checked.
  ResetEdits();

  // The progress over the view, hidden until a recording runs.
  FWaitPanel = new QLabel(FHost.ViewHost ? FHost.ViewHost : parent);
  FWaitPanel->setObjectName("WaitPanel");
  FWaitPanel->setAlignment(Qt::AlignCenter);
  FWaitPanel->setStyleSheet("QLabel { background: #f0f0f0; color: #c00000; font-weight: bold; border: 1px solid #808080; }");
  FWaitPanel->setFixedSize(320, 40);
  FWaitPanel->hide();
}

TRecordCommands::~TRecordCommands() = default;

void TRecordCommands::ResetEdits() {
  VideoWidthEdit->setText(QString::number(DefaultWidth));
  VideoHeightEdit->setText(QString::number(DefaultHeight));
  VideoFileEdit->clear();
  VideoXvidCheck->setChecked(true);
}

void TRecordCommands::SetCreateEnabled(bool enabled) {
  // A running recording keeps its stop button whatever happens to the list.
  VideoCreateBt->setEnabled(enabled || FRecording.load());
}

// The record button is left out on purpose: during a recording it stays the stop control.
void TRecordCommands::SetControlsEnabled(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{VideoWidthEdit, VideoHeightEdit, VideoFileEdit, VideoFileBt,
                                                    VideoXvidCheck})
    w->setEnabled(enabled);
}

// Keys are paused for the modal dialog and restored after it, on both pick and cancel. The
// AskFileName hook, when set, replaces the Qt save dialog. An empty path is a cancel and leaves
// the edit as it was.
void TRecordCommands::VideoFileBtClick() {
  if (FHost.PauseKeys) FHost.PauseKeys();
  std::string path;
  if (AskFileName) {
    path = AskFileName();
  } else {
    path = AskSaveFileName(FHost.Window, "Save video...", "AVI video files (*.avi)", "avi").toStdString();
  }
  if (!path.empty()) VideoFileEdit->setText(QString::fromStdString(path));
  if (FHost.RestoreKeys) FHost.RestoreKeys();
}

void TRecordCommands::VideoCreateBtClick() {
  if (VideoCreateBt->isChecked()) Start();
  else Stop();
}

void TRecordCommands::Start() {
  // Shows the text only when it is not empty, then raises the button again, so a refused start
  // never leaves the button down.
  const auto refuse = [this](const std::string& text) {
    if (!text.empty()) ShowMessageBox(text, AppTitle, TMsgIcon::Warning);
    SetDown(VideoCreateBt, false);
  };
  // 1, 2: a route to fly and a file to write.
  if (FRecording.load() || OffRender) return refuse("");
  if (!FHost.RoutePoints || FHost.RoutePoints() < 2)
    return refuse("You need to have at least two route points to continue...");
  if (VideoFileEdit->text().trimmed().isEmpty()) {
    refuse("Please select the destination file...");
    VideoFileEdit->setFocus();
    return;
  }
  const int width = FrameSideOf(VideoWidthEdit->text(), DefaultWidth);
  const int height = FrameSideOf(VideoHeightEdit->text(), DefaultHeight);
  // Stays 0 when no GL context could be made current, which makes FrameSizeProblem refuse any
  // size.
  int maxSide = 0;
  {
    TGlGuard guard(FHost.View);
    if (guard.Ok()) glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSide);
  }
  const std::string sizeProblem = FrameSizeProblem(width, height, maxSide);
  if (!sizeProblem.empty()) return refuse(sizeProblem);
  // 3. The default codec.
  const int xvid = XvidInstalled ? XvidInstalled() : IsXvidInstalled();
  if (VideoXvidCheck->isChecked() && xvid == 0) {
    // Yes unchecks the default codec, so ShowDialog becomes true and the compressor dialog is
    // asked for. No raises the button and opens the codec's download page. Cancel refuses without
    // a message.
    const int answer = TaskMessageBox(FHost.Window, ConfirmCaption(), "The Xvid codec was not found on your system.",
                                      std::string("Press <YES> if you want to select another codec and continue (not "
                                                  "recomended). Otherwise you can press <NO> and download Xvid codec "
                                                  "from ") + XvidAddress + ".",
                                      99, TdButtonYes | TdButtonNo | TdButtonCancel);
    if (answer == TdResultYes) {
      VideoXvidCheck->setChecked(false);
    } else if (answer == TdResultNo) {
      SetDown(VideoCreateBt, false);
      OpenUrlInBrowser(XvidAddress);
      return;
    } else if (answer == TdResultCancel) {
      return refuse("");
    }
  }
  // 4. Confirmation; a dialog that cannot be shown starts nothing either.
  const int answer = TaskMessageBox(FHost.Window, ConfirmCaption(), "Creation of animation video.",
                                    "Are you sure you want to start creating an AVI video file from your animation?", 99,
                                    TdButtonYes | TdButtonNo | TdButtonCancel);
  // Any answer other than Yes, a dialog failure included, starts nothing.
  if (answer != TdResultYes) return refuse("");

  // 5. The timer stops (and waits for a running step) before the recording drives the steps.
  if (FHost.SetHRTimer) FHost.SetHRTimer(false);
  // OffRender is a global, not a member. The steps, Stop and Complete all reach the recorder
  // through it.
  OffRender = new cOffRender(width, height);
  OffRender->FileName = VideoFileEdit->text().toStdString();
  OffRender->ShowDialog = !VideoXvidCheck->isChecked();
  QOpenGLWidget* view = FHost.View;
  // OffRender calls this when it needs compressor options. The AskOptions hook, when set, replaces
  // the Qt compress dialog.
  OffRender->AskOptions = [this, view](TCompressOptions& o) {
    const bool ok = AskOptions ? AskOptions(o) : ShowCompressDialog(FHost.Window, o);
    // The dialog's own event loop may have made another context current.
    if (view) view->makeCurrent();
    return ok;
  };
  // Frames are read from the view's default framebuffer, or 0 when there is no view.
  OffRender->WindowFramebuffer = [view]() -> uint32_t { return view ? view->defaultFramebufferObject() : 0; };
  int result = OffRenderRefused;
  {
    TGlGuard guard(FHost.View);
    result = guard.Ok() ? OffRender->Activate() : OffRenderNoFramebuffer;
  }
  if (result != OffRenderActivated) {
    // 7. Nothing was written: the file that was there stays as it was.
    SetDown(VideoCreateBt, false);
    // A refusal prefers the recorder's own reason; the other codes take the table text. An empty
    // reason falls back to the table text as well.
    const std::string why = result == OffRenderRefused ? OffRender->LastError() : RecordResultText(result);
    {
      TGlGuard guard(FHost.View);
      // Deleted while the context is current, so the recorder's GL objects are freed in the
      // context that made them.
      delete OffRender;
      OffRender = nullptr;
    }
    // The timer stopped before activation is restarted, since no recording will drive the steps.
    if (FHost.SetHRTimer) FHost.SetHRTimer(true);
    ShowMessageBox(why.empty() ? RecordResultText(result) : why, AppTitle, TMsgIcon::Error);
    return;
  }
  // 6. The overlay lays out for the recording size; the view shows no position or frame rate.
  FRecording.store(true);
  FCaptureError.clear();
  if (Land) {
    Land->SetWinWidth(width);
    Land->SetWinHeight(height);
    Land->SetShowPosition(false);
    Land->SetShowFps(false);
    Land->ClearMsgsNow();
  }
  if (Work) {
    Work->SetWinWidth(width);
    Work->SetWinHeight(height);
  }
  if (Selection) Selection->MouseLeave();  // nothing stays pointed at in the video
  if (FHost.PauseKeys) FHost.PauseKeys();
  if (Route) {
    Route->SetShowPoints(false);
    // One lap from the first point, whatever the route did before.
    Route->PlayFromStart();
  }
  if (FHost.LockRouteButtons) FHost.LockRouteButtons();
  SetControlsEnabled(false);
  // The first progress text before any frame. CaptureFrame replaces it for each frame taken.
  ShowWaitPanel("RENDERING ANIMATION 0% (frame 0)");
  if (FHost.View) FHost.View->update();
  OffRender->SetStart(true);
  if (FHost.StartSteps) FHost.StartSteps();
}

void TRecordCommands::Stop() {
  // Only while the steps run: a lap end and a click together complete once.
  if (!FRecording.load() || !OffRender || !OffRender->Active() || !OffRender->StopStart()) return;
  if (Route) Route->PlayRoute(false);
  // Completion runs later from the message loop through WMAnimationCompleted, not inside the step
  // or click that stopped it.
  Post(WM_ANIMATIONCOMPLETED);
}

void TRecordCommands::RouteReStart() {
  if (!FRecording.load()) return;  // playing without a recording: the lap goes on
  Stop();
}

// True only between a successful Start and Complete, with the recorder still active.
bool TRecordCommands::Active() const { return FRecording.load() && OffRender && OffRender->Active(); }

void TRecordCommands::CaptureFrame() {
  if (!Active()) return;
  const bool started = OffRender->Start();
  // The lap's share flown; read before a stop, which takes the route back to its start. Once the
  // lap has ended no frame is taken and the last one shown stays.
  if (!started) return;
  const int progress = Route ? Route->Progress() : 0;
  const int result = OffRender->Capture();
  // Only the first capture error is kept, and only that one calls Stop. Later failures in the same
  // recording neither overwrite it nor stop twice.
  if (result < 0 && FCaptureError.empty()) {
    FCaptureError = OffRender->LastError();
    if (FCaptureError.empty()) FCaptureError = "A frame could not be recorded.";
    Stop();
  }
  // For example, "RENDERING ANIMATION 37% (frame 412)": the route's progress and the recorder's
  // current frame.
  FWaitPanel->setText(QString("RENDERING ANIMATION %1% (frame %2)").arg(progress).arg(OffRender->CurFrame()));
}

void TRecordCommands::ShowWaitPanel(const QString& text) {
  FWaitPanel->setText(text);
  // Centres the label on the view's geometry. For an 800 x 600 view at the origin, a 320 x 40
  // label moves to (240, 280).
  if (FHost.View && FWaitPanel->parentWidget()) {
    const QRect v = FHost.View->geometry();
    FWaitPanel->move(v.center() - QPoint(FWaitPanel->width() / 2, FWaitPanel->height() / 2));
  }
  FWaitPanel->show();
  FWaitPanel->raise();
}

// Shared by the posted completion and FinishNow. RestartTimer is false for FinishNow, which leaves
// the timer stopped. Land and Work go back to GlView's size, and the controls and keys are
// restored.
bool TRecordCommands::Complete(bool RestartTimer, std::string& Error) {
  bool ok = true;
  if (OffRender) {
    {
      TGlGuard guard(FHost.View);
      OffRender->SetStart(false);
      ok = OffRender->Deactivate();
      if (!ok) Error = OffRender->LastError();
      delete OffRender;
      OffRender = nullptr;
    }
    FRecording.store(false);
    if (Land) {
      Land->SetWinWidth(GlView.Width);
      Land->SetWinHeight(GlView.Height);
    }
    if (Work) {
      Work->SetWinWidth(GlView.Width);
      Work->SetWinHeight(GlView.Height);
    }
    SetControlsEnabled(true);
    FWaitPanel->clear();
    FWaitPanel->hide();
    if (RestartTimer && FHost.SetHRTimer) FHost.SetHRTimer(true);
    if (FHost.RestoreKeys) FHost.RestoreKeys();
  }
  if (!FCaptureError.empty()) {
    // The capture's reason comes first: finishing after it may only add that nothing was written.
    Error = FCaptureError;
    ok = false;
  }
  FCaptureError.clear();
  return ok;
}

void TRecordCommands::WMAnimationCompleted() {
  SetDown(VideoCreateBt, false);
  // Read before Complete clears OffRender. A completion with no recorder left only raises the
  // button and unlocks the route buttons, with no focus change or message.
  const bool had = OffRender != nullptr;
  std::string error;
  const bool ok = Complete(true, error);
  if (FHost.UnlockRouteButtons) FHost.UnlockRouteButtons();
  if (!had) return;
  // The keys move the camera again: they reach it through the view's focus.
  if (FHost.View && FHost.View->isVisible()) FHost.View->setFocus(Qt::OtherFocusReason);
  if (ok) {
    OverlayMessage("ANIMATION COMPLETED", TSinkColor{1.0f, 1.0f, 0.2f, 1.0f});
  } else {
    ShowMessageBox("The video was not recorded: " + error, AppTitle, TMsgIcon::Error);
  }
}

// Completes at once without posting a message. The route is halted only when StopStart reports
// that the steps were still running.
void TRecordCommands::FinishNow() {
  if (!OffRender) return;
  if (OffRender->StopStart() && Route) Route->PlayRoute(false);
  std::string error;
  if (!Complete(false, error))
    ShowMessageBox("The video was not recorded: " + error, AppTitle, TMsgIcon::Error);
}

void TRecordCommands::HandleMessage(uint32_t msg, intptr_t, intptr_t) {
  if (msg == WM_ANIMATIONCOMPLETED) WMAnimationCompleted();
}
