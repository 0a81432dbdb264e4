#include "app/main/main_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QOpenGLContext>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "app/main/gl_panel.h"
#include "app/settings/settings.h"
#include "app/util/fixed_texts.h"
#include "app/util/folders.h"
#include "app/util/support.h"
#include "engine/gl/gl.h"
#include "engine/gl/font.h"
#include "engine/gl/glview.h"
#include "engine/gl/lights.h"
#include "engine/view/hrpc.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/qt/qt_platform.h"

namespace {
constexpr int PanelColumnWidth = 220;

// Round half to even, as the timer values are rounded.
long RoundEven(double v) { return std::lrint(v); }

std::string ToLowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}
}  // namespace

TMainForm::TMainForm() {
  setWindowTitle("Vexolumen");
  setMinimumSize(400, 300);
  QFont f("Tahoma");
  f.setPixelSize(11);
  setFont(f);

  auto* central = new QWidget(this);
  auto* row = new QHBoxLayout(central);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  FLeft = new QScrollArea(central);
  FLeft->setObjectName("LeftPanelGroup");
  FLeft->setFixedWidth(PanelColumnWidth);
  FLeft->setWidgetResizable(true);
  auto* column = new QWidget(FLeft);
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->addStretch(1);
  FLeft->setWidget(column);
  FLeft->setEnabled(false);  // enabled when the start list of libraries is done
  FView = new TGlPanel(central);
  FView->setObjectName("OpenGLPanel");
  FView->setMinimumSize(1, 1);
  row->addWidget(FLeft);
  row->addWidget(FView, 1);
  setCentralWidget(central);

  FView->OnInitialize = [this] { InitializeGl(); };
  FView->OnResize = [this](int w, int h) {
    GlView.Width = w;
    GlView.Height = h;
    SetupViewport();
  };
  FView->OnPaint = [this] { PaintFrame(); };

  FormCreate();
}

TMainForm::~TMainForm() { Shutdown(); }

QWidget* TMainForm::LeftPanelGroup() const { return FLeft; }

void TMainForm::FormCreate() {
  // 1. Settings location.
  SettingsFolder = SettingsFolderPath(SettingsFolderName());
  SettingsFile = SettingsFolder.empty() ? std::string() : SettingsFolder + ToLowerAscii(SettingsFolderName()) + ".ini";
  // 2. The current directory is never changed: relative paths resolve explicitly.
  // 3.
  FInitialized = false;
  BakTemp = TVertex{};
  ModifierKeys.store(0);
  // 4. Identifiers of new records are drawn from the random generator.
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  // 5. Window size: the screen's height less 100, the width by the screen's aspect.
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect geo = screen->geometry();
    const int h = geo.height() - 100;
    const float aspect = static_cast<float>(geo.width()) / static_cast<float>(geo.height());
    const int w = static_cast<int>(static_cast<float>(h) * aspect);
    resize(std::max(w, 400), std::max(h, 300));
    move(geo.center() - QPoint(width() / 2, height() / 2));
  }
  // 6. Project metadata is reset by the scene's new project.
  ProjectModified.store(false);
  // 9. Timer values.
  UpdateRate.store(100);
  RenderRate.store(50);
  UpdateInterval = 1000.0 / UpdateRate.load();
  FClock.Reset();
  HRTimer.IsStarted.store(false);
  HRTimer.ID = 0;
  HRTimer.Resolution = MinimumTimerPeriod();
  if (HRTimer.Resolution > RoundEven(UpdateInterval)) {
    UpdateInterval = HRTimer.Resolution;
    UpdateRate.store(static_cast<uint8_t>(RoundEven(1000.0 / UpdateInterval)));
  }
  HRTimer.Interval = static_cast<uint32_t>(RoundEven(UpdateInterval));
  // 10.
  HrpcInit();
  // 11. The view record; its size follows the widget in device pixels.
  GlView.Width = 1;
  GlView.Height = 1;
  GlView.RC = false;
  GlView.DC = false;
  GlView.FovY = 35.0;
  GlView.ZNear = 0.5;
  GlView.ZFar = 20000.0;
  GlView.Font = TGlFont{};
  // 12-19 need the context: they run when the view creates it (InitializeGl).
}

void TMainForm::InitializeGl() {
  if (FGlReady) return;  // the view never loses its context: it is never reparented
  QOpenGLContext* ctx = FView->context();
  if (!ctx || !ctx->isValid()) {
    ShowMessageBox("Unable to create an OpenGL rendering context.", "Error", TMsgIcon::Error);
    std::_Exit(1);
  }
  GlView.DC = true;
  GlView.RC = true;
  // 15. Fixed OpenGL state.
  glClearColor(0.28f, 0.28f, 0.30f, 0.0f);
  glShadeModel(GL_SMOOTH);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glClearDepth(1.0);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);
  glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST);
  glClearDepth(1.0);
  glDepthFunc(GL_LEQUAL);
  // 16. The bitmap font; without it the overlay text is simply not drawn.
  BuildFont(GlView.Font);
  // 18. Lights: light 0 follows the camera, 1..7 are the scene's lamps.
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  LightsReset();
  glEnable(GL_LIGHTING);
  const GLfloat modelAmbient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  LightSetAmbient(0, TVertex{0.05, 0.05, 0.05});
  LightSetDiffuse(0, TVertex{1, 1, 1});
  LightSetSpecular(0, TVertex{1, 1, 1});
  glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 0.6f);
  glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.002f);
  glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 0.0f);
  glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 35.0f);
  LightSetFlag(0, true);
  for (int i = 1; i < LightCount; ++i) {
    LightSetPosition(i, TVertex{0, 0, 0});
    LightSetAmbient(i, TVertex{0.05, 0.05, 0.05});
    LightSetDiffuse(i, TVertex{1, 1, 1});
    LightSetSpecular(i, TVertex{1, 1, 1});
    glLightf(GL_LIGHT0 + i, GL_CONSTANT_ATTENUATION, 0.005f);
    glLightf(GL_LIGHT0 + i, GL_LINEAR_ATTENUATION, 0.004f);
    glLightf(GL_LIGHT0 + i, GL_QUADRATIC_ATTENUATION, 1.0e-7f);
    LightSetFlag(i, false);
  }
  // 19.
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_NORMALIZE);
  FGlReady = true;
  if (isVisible() && !FInitialized) FormShow();
}

void TMainForm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  // Qt shows the window again after it is restored: the first show runs once, with the context.
  if (FGlReady && !FInitialized) {
    TGlGuard guard(FView);
    FormShow();
  }
}

void TMainForm::FormShow() {
  if (FInitialized) return;
  FInitialized = true;
  SetupViewport();
  ProjectModified.store(false);

  // Settings: the start list of libraries, and the version.
  const TStartSettings settings = ReadStartSettings(SettingsFile);
  LoadLib = StartLibraryList(settings, SettingsFolder);
  if (settings.Readable && settings.Version != SettingsVersion && !SettingsFile.empty()) {
    // Another version (or none): only the version is rewritten, the stored library list is kept.
    SaveIniVersion(SettingsFile);
  }

  // The clock of the frames-per-second count, then the timer.
  FFpsCount = 0;
  MeasuredFps.store(0);
  FTick = TickCount();
  SetHRTimer(true);

  // Nothing loads libraries yet, so the panels are usable at once.
  FLeft->setEnabled(true);
}

void TMainForm::closeEvent(QCloseEvent* e) {
  Shutdown();
  e->accept();
}

void TMainForm::Shutdown() {
  if (FShutDown) return;
  FShutDown = true;
  // The timer stops first, and waits for a running step, before anything it uses is freed.
  SetHRTimer(false);
  if (FInitialized && !SettingsFile.empty()) SaveIniVersion(SettingsFile);
  if (FGlReady) {
    TGlGuard guard(FView);
    KillFont();
  }
}

void TMainForm::SetHRTimer(bool start) {
  if (start) {
    if (HRTimer.IsStarted.load()) return;
    if (!FTimer.Start(HRTimer.Interval, [this] { HRTimerProc(); })) {
      // A refused timer is reported: without it nothing would ever be drawn.
      ShowMessageBox("Unable to start the update timer.", "Error", TMsgIcon::Error);
      return;
    }
    HRTimer.ID = 1;
    HRTimer.IsStarted.store(true);
  } else {
    if (!HRTimer.IsStarted.load()) return;
    HRTimer.IsStarted.store(false);
    FTimer.Stop();
    HRTimer.ID = 0;
  }
}

void TMainForm::HRTimerProc() {
  if (!HRTimer.IsStarted.load()) return;
  UpdateObjects();
  if (FClock.Step()) Post(WM_RENDERFRAME);
}

void TMainForm::UpdateObjects() {
  // The route player, the video manager's clock and the scene join the update step as they land.
}

void TMainForm::HandleMessage(uint32_t msg, intptr_t, intptr_t) {
  switch (msg) {
    case WM_RENDERFRAME:
      FClock.RequestTaken();
      WMRenderFrame();
      break;
    case WM_OFFRENDERSTEP:
      WMOffRenderStep();
      break;
    default:
      break;
  }
}

void TMainForm::WMRenderFrame() {
  if (!HRTimer.IsStarted.load()) return;  // no recording exists yet to drive frames
  if (FClock.IsRendering.load()) return;  // never a frame inside another
  FClock.BeginFrame();
  SetFrameInProgress(true);
  HrpcStart();
  const uint32_t now = TickCount();
  if (now - FTick >= 1000) {
    FTick = now;
    MeasuredFps.store(FFpsCount);
    FFpsCount = 1;
  } else {
    ++FFpsCount;
  }
  FInFrame = true;
  FView->repaint();  // draws through PaintFrame; Qt swaps the view's buffer onto the window
  FInFrame = false;
  HrpcStop();
  SetFrameInProgress(false);
  FClock.EndFrame();
}

void TMainForm::WMOffRenderStep() {
  // The recorder drives this step; without it there is nothing to do.
}

void TMainForm::PaintFrame() {
  if (FInFrame) {
    ++FFramesDrawn;
    // Per-frame updates of the camera, overlay, picking layer and video textures go here as they land.
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  DrawScene();
}

void TMainForm::DrawScene() {
  // Camera placement comes first as the camera lands; then the lights in the view's frame.
  LightsApply();
  LightApplySpotDir(0);
  // Overlay ground and markers, route points, picking, the scene, video, overlay text and logo
  // follow in that order as they land.
}

void TMainForm::SetupViewport() {
  if (!GlView.DC || !GlView.RC) return;
  glViewport(0, 0, GlView.Width, GlView.Height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(GlView.FovY, static_cast<double>(GlView.Width) / static_cast<double>(std::max(1, GlView.Height)),
                 GlView.ZNear, GlView.ZFar);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}
