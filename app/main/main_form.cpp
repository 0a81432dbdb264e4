#include "app/main/main_form.h"

#include <QApplication>
#include <QFontMetrics>
#include <QCloseEvent>
#include <QTimer>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QOpenGLContext>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "app/library/library_panel.h"
#include "app/main/about_form.h"
#include "app/main/gl_panel.h"
#include "app/main/panels/category_panel.h"
#include "app/main/panels/project_panel.h"
#include "app/main/project_commands.h"
#include "app/main/record_commands.h"
#include "app/main/panels/dev_type_picker.h"
#include "app/main/panels/object_panels.h"
#include "app/main/panels/route_panel.h"
#include "app/settings/settings.h"
#include "app/util/toggle_button.h"
#include "base/fixed_texts.h"
#include "base/folders.h"
#include "base/support.h"
#include "engine/gl/gl.h"
#include "engine/gl/font.h"
#include "engine/gl/glview.h"
#include "engine/gl/lights.h"
#include "engine/gl/shell_state.h"
#include "engine/view/camera.h"
#include "engine/view/hrpc.h"
#include "engine/view/keyboard.h"
#include "engine/model/work.h"
#include "engine/route/route.h"
#include "video/video_manager.h"
#include "engine/view/land.h"
#include "engine/view/selection.h"
#include "platform/overlay_sink.h"
#include "app/main/shortcuts.h"
#include "app/main/work_menu.h"
#include "app/util/plain_tip.h"
#include "platform/keys.h"
#include "platform/qt/keys_qt.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/qt/qt_platform.h"
#include "video/ui/vid_creator_form.h"

namespace {
constexpr int PanelColumnWidth = 220;

// Round half to even, as the timer values are rounded.
long RoundEven(double v) { return std::lrint(v); }

TMouseButton PickButton(int button) {
  switch (button) {
    case 1: return mbLeft;
    case 2: return mbRight;
    default: return mbMiddle;
  }
}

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
  // The panels fit the column's width; only the height scrolls.
  FLeft->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* column = new QWidget(FLeft);
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->setContentsMargins(2, 2, 2, 2);
  BuildMainPanel(column);
  columnLayout->addStretch(1);
  FLeft->setWidget(column);
  FLeft->setEnabled(false);  // enabled when the start list of libraries is done
  FView = new TGlPanel(central);
  FView->setObjectName("OpenGLPanel");
  FView->setMinimumSize(1, 1);
  // The object panels below the main panel; the device-type picker floats over the view.
  FObjectPanels = new TObjectPanels(column, FView, central);
  columnLayout->insertWidget(columnLayout->count() - 1, FObjectPanels);
  // The camera route's panel; its action panel floats over the view.
  FRoutePanel = new TRoutePanel(column, central);
  columnLayout->insertWidget(columnLayout->count() - 1, FRoutePanel);
  FObjectPanels->ShowActButtons = [this] { ShowActButtons(); };
  FWorkMenu = new TWorkMenu(this, FView, FObjectPanels);
  FWorkMenu->EditingMode = [this] { return EditingMode(); };
  // The display panel's converter button opens the converter window.
  if (auto* converterBt = FObjectPanels->findChild<QPushButton*>("VidConverterBt")) {
    converterBt->setToolTip("Convert video to VID format");
    connect(converterBt, &QPushButton::clicked, this, [this] { ShowVidCreatorForm(this); });
  }
  FLibPanel = new TLibraryPanel(column, FView, FObjectPanels->DevTypePanel());
  columnLayout->insertWidget(1, FLibPanel);
  // The project commands: their buttons on the main panel, their properties panel below it.
  TProjectCommands::THost project;
  project.Window = this;
  project.View = FView;
  project.CollapseAllPanels = [this] { CollapseAllPanels(); };
  project.ReleaseEditButtons = [this] {
    SetDown(MoveObjBt, false);
    SetDown(DeleteObjBt, false);
  };
  project.DefaultCameraDist = [this] { return CamDef.Dist; };
  project.CloseWindow = [this] { close(); };
  project.ClearRoute = [this] { FRoutePanel->ClearRoute(); };
  project.RouteLoaded = [this] { FRoutePanel->ListRoute(); };
  // Recording the route into an AVI file: its group in the route panel, its progress over the view.
  TRecordCommands::THost record;
  record.Window = this;
  record.View = FView;
  record.ViewHost = central;
  record.SetHRTimer = [this](bool on) { SetHRTimer(on); };
  record.StartSteps = [this] {
    // The first step of a recording is drawn: its video begins where the route begins.
    FClock.FCounter.store(0);
    Post(WM_OFFRENDERSTEP);
  };
  record.RoutePoints = [this] { return FRoutePanel->RouteListView()->topLevelItemCount(); };
  record.LockRouteButtons = [this] { LockRouteButtons(true); };
  record.UnlockRouteButtons = [this] {
    LockRouteButtons(false);
    FRoutePanel->UpdateRouteButtons();  // the rule of the list's rows holds again
  };
  record.PauseKeys = [] {
    if (!Keyboard) return;
    Keyboard->SetPauseKey(true);
    Keyboard->ReleaseAll();
  };
  record.RestoreKeys = [this] {
    // The view's focus gives the keys back (its focus-in, or at once when it has the focus already).
    if (Keyboard && FView->hasFocus() && HRTimer.IsStarted.load())
      Keyboard->SetPauseKey(FLibPanel->Loading() || FRoutePanel->ActionPanelOpen());
  };
  FRecord = new TRecordCommands(record, FRoutePanel);
  FRoutePanel->BodyLayout()->addWidget(FRecord->Group());
  FRoutePanel->OnRouteButtons = [this](bool rows) { FRecord->SetCreateEnabled(rows); };
  project.Recording = [this] { return FRecord->Active(); };
  project.ResetRecordEdits = [this] { FRecord->ResetEdits(); };
  project.SetMainCaption = [this](const QString& caption) {
    // A long title is shortened in the middle so that the column keeps its width; the tip shows it whole.
    const QFontMetrics fm(FMainPanel->Header()->font());
    FMainPanel->SetCaption(fm.elidedText(caption, Qt::ElideMiddle, PanelColumnWidth - 60));
    FMainPanel->Header()->setToolTip(PlainToolTip(caption));
  };
  FProject = new TProjectCommands(project, column);
  FMainPanel->BodyLayout()->addWidget(FProject->Group());
  connect(FProject->Panel()->Label59, &TDblClickLabel::doubleClicked, this, [this] { AboutBtClick(); });
  columnLayout->insertWidget(1, FProject->Panel());
  row->addWidget(FLeft);
  row->addWidget(FView, 1);
  setCentralWidget(central);

  FView->OnInitialize = [this] { InitializeGl(); };
  FView->OnResize = [this](int w, int h) { OpenGLPanelResize(w, h); };
  FView->OnPaint = [this] { PaintFrame(); };
  // The frame time ends when the frame's buffer has been swapped onto the window.
  connect(FView, &QOpenGLWidget::frameSwapped, this, [this] {
    if (FTimingFrame) {
      FTimingFrame = false;
      HrpcStop();
    }
  });
  FView->OnMouseDown = [this](int x, int y, int b, uint16_t s) { OpenGLPanelMouseDown(x, y, b, s); };
  FView->OnMouseUp = [this](int x, int y, int b, uint16_t s) { OpenGLPanelMouseUp(x, y, b, s); };
  FView->OnMouseMove = [this](int x, int y, uint16_t s) { OpenGLPanelMouseMove(x, y, s); };
  FView->OnKeyDown = [](QKeyEvent* e) {
    return Keyboard && Keyboard->KeyDown(QtKeyToVk(*e), QtKeyToChar(*e), e->isAutoRepeat());
  };
  FView->OnKeyUp = [](QKeyEvent* e) {
    return Keyboard && Keyboard->KeyUp(QtKeyToVk(*e), QtKeyToChar(*e), e->isAutoRepeat());
  };
  FView->OnLeave = [] {
    if (Selection) Selection->MouseLeave();
  };
  FView->OnEnter = [this] {
    // Keys stay paused while the start list of libraries loads, and while the action panel is open.
    if (HRTimer.IsStarted.load() && Keyboard && !FLibPanel->Loading() && !FRoutePanel->ActionPanelOpen())
      Keyboard->SetPauseKey(false);
  };
  FView->OnExit = [this] {
    if (HRTimer.IsStarted.load() && Keyboard) {
      Keyboard->SetPauseKey(true);
      // Keys held when the focus goes are released, so the camera never runs away.
      Keyboard->ReleaseAll();
    }
  };

  // The presentation mode's small bar at the top right of the view.
  FModePanel = new QWidget(central);
  FModePanel->setObjectName("ModePanel");
  FModePanel->setFixedSize(53, 28);
  auto* bar = new QHBoxLayout(FModePanel);
  bar->setContentsMargins(1, 1, 1, 1);
  ModeEditingBt = new QToolButton(FModePanel);
  ModeEditingBt->setObjectName("ModeEditingBt");
  ModeEditingBt->setText("Edit");
  ModeEditingBt->setToolTip("Toggle to editing mode");
  connect(ModeEditingBt, &QToolButton::clicked, this, [this] { ModeBtClick(); });
  bar->addWidget(ModeEditingBt);
  bar->addWidget(FRoutePanel->RoutePlay2Bt());
  FModePanel->hide();
  qApp->installEventFilter(this);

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
  // 12-16 and 18-19 need the context: they run when the view creates it (InitializeGl).
  // 17. The camera: the user's default set-up and the fixed observer.
  Camera = new cCamera();
  CamDef = TCamDef{};
  CamDef.Src = TVertex{0, -1500, 500};
  CamDef.AngV = -15.0;
  CamDef.AngH = 0.0;
  CamDef.Dist = 300.0;
  TCamDef fixed;
  fixed.Src = TVertex{1500, 1500, 500};
  fixed.AngV = -11.0;
  fixed.AngH = 225.0;
  fixed.Dist = 300.0;
  Camera->Init(CamDef, fixed);
  Camera->Floor = 25.0;
  Camera->UseFloor = true;
  Camera->Ceiling = 8000.0;
  Camera->UseCeiling = true;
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
  // 15, 18, 19. Fixed OpenGL state and the lights.
  SetFixedGlState();
  // 16. The bitmap font; without it the overlay text is simply not drawn.
  BuildFont(GlView.Font);
  FGlReady = true;
  if (isVisible() && !FInitialized) FormShow();
}

void TMainForm::BuildMainPanel(QWidget* column) {
  // The main panel cannot stay collapsed; its caption is the project's.
  FMainPanel = new TCategoryPanel("MainPanel", "", column);
  FMainPanel->Expand();
  FMainPanel->OnCollapse = [this] { FMainPanel->Expand(); };
  auto* panel = new QWidget(FMainPanel->Body());
  FMainPanel->BodyLayout()->addWidget(panel);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(2);
  int placed = 0;
  auto button = [panel, grid, &placed](const char* name, const char* text, const char* hint, bool checkable) {
    auto* b = new QToolButton(panel);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setCheckable(checkable);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    grid->addWidget(b, placed / 3, placed % 3);
    ++placed;
    return b;
  };
  ModePresentationBt = button("ModePresentationBt", "Present", "Toggle to presentation mode", false);
  ResetViewBt = button("ResetViewBt", "Reset", "Reset viewpoint (key R)", false);
  CameraLightBt = button("CameraLightBt", "Light", "Turn on/off camera light (key L)", true);
  CameraLightBt->setChecked(true);
  ShowNodesBt = button("ShowNodesBt", "Nodes", "Show/Hide nodes (key N)", true);
  ShowNodesBt->setChecked(true);
  // Move and Delete: one exclusive group that may have both up; setting them in code runs no handler.
  MoveObjBt = button("MoveObjBt", "Move", "Move selected objects", true);
  DeleteObjBt = button("DeleteObjBt", "Delete", "Delete selected objects", true);
  // The toggles act on their state, however it was changed.
  connect(MoveObjBt, &QToolButton::toggled, this, [this] {
    if (MoveObjBt->isChecked()) SetDown(DeleteObjBt, false);
    MoveObjBtClick();
  });
  connect(DeleteObjBt, &QToolButton::toggled, this, [this] {
    if (DeleteObjBt->isChecked()) SetDown(MoveObjBt, false);
    DeleteObjBtClick();
  });
  AboutBt = button("AboutBt", "About...", "About...", false);
  connect(AboutBt, &QToolButton::clicked, this, [this] { AboutBtClick(); });
  connect(ModePresentationBt, &QToolButton::clicked, this, [this] { ModeBtClick(); });
  connect(ResetViewBt, &QToolButton::clicked, this, [this] { ResetViewBtClick(); });
  connect(CameraLightBt, &QToolButton::toggled, this, [this] { CameraLightBtClick(); });
  connect(ShowNodesBt, &QToolButton::toggled, this, [this] { FObjectPanels->ShowNodesBtClick(ShowNodesBt->isChecked()); });
  column->layout()->addWidget(FMainPanel);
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
  // The route player. Its script items reach the scene's queue and its lap ends the recording
  // control once those exist.
  Route = new cRoute(Camera);
  // A lap end completes a recording.
  Route->SetOnReStart([this] { FRecord->RouteReStart(); });
  // Due script items go to the scene's queue (from the timer thread).
  Route->SetOnScript([](const std::string& line) {
    if (!line.empty() && Work) Work->ScriptAdd(line);
  });
  Route->Init();

  // The overlay: ground, markers, compass, position, frame time and the timed messages.
  Land = new cLand();
  Land->SetWinWidth(GlView.Width);
  Land->SetWinHeight(GlView.Height);
  Land->Create();
  Land->Init();
  SetOverlaySink([](const std::string& text, TSinkColor c) { DisplayMsg(text, TGlColor{c.R, c.G, c.B, c.A}); });

  // The picking layer: the thing under the mouse, found in every frame.
  Selection = new cSelection();
  Selection->Init();

  // The video manager: the videos of the scene's displays, each decoded on a thread of its own.
  Video = new cVideo();
  Video->Init();

  // The scene, with its ways back into the window.
  Work = new cWork();
  Work->SetWinWidth(GlView.Width);
  Work->SetWinHeight(GlView.Height);
  Work->Shell.DisplayMsg = [](const std::string& text, const TGlColor& color) { DisplayMsg(text, color); };
  Work->Shell.DefaultCamera = [this] { return CamDef; };
  Work->Shell.SetCameraLightButton = [this](bool down) { SetDown(CameraLightBt, down); };
  Work->Shell.SetShowNodesButton = [this](bool down) { SetDown(ShowNodesBt, down); };
  Work->Shell.CreateParams = [this] { return FObjectPanels->CreateParams(); };
  Work->Shell.LoadDevTexture = [this](uint32_t uid) { return FLibPanel->LoadDevTexture(uid); };
  Work->Shell.RoutePlaying = [] { return Route && Route->State().Playing; };
  Work->OnPickPos = [this](TAct refAct, const TVertex& loc, const std::string& floorName, uint16_t floorId,
                           bool active) { FObjectPanels->WorkPickPos(refAct, loc, floorName, floorId, active); };
  Work->OnMenu = [this] { FWorkMenu->WorkMenu(); };
  Work->OnNotifyDebug = [this](const std::string& msg) { setWindowTitle(QString::fromStdString(msg)); };
  Work->Init();

  SetupViewport();
  // The default project, unnamed and unmodified, with the project panel emptied.
  FProject->NewProject();

  // The keyboard: key events of the view become the scene's shortcut and camera keys.
  Keyboard = new cKeyboard();
  Keyboard->SetOnKeyDown([this](uint8_t key, uint32_t vk) { KeyboardKeyDown(key, vk); });
  Keyboard->SetOnKeyUp([this](uint8_t key, uint32_t vk) { KeyboardKeyUp(key, vk); });
  Keyboard->Start();

  // Settings: the start list of libraries, and the version. A file that cannot be read is kept aside,
  // and every problem is told once the window is up (this may run inside the view's initialisation).
  TSettingsStart settings = OpenSettingsAtStart(SettingsFolder, SettingsFile);
  LoadLib = std::move(settings.LoadLib);
  FSettingsUsable = settings.Usable;
  for (const std::string& text : settings.Messages) ShowSettingsMessage(text);

  // The clock of the frames-per-second count, then the timer.
  FFpsCount = 0;
  MeasuredFps.store(0);
  FTick = TickCount();
  SetHRTimer(true);

  // The libraries of the start list load one by one; the panels wait for them.
  if (!LoadLib.empty()) {
    FLibPanel->BeginStartChain(LoadLib, [this] { FLeft->setEnabled(true); });
  } else {
    FLeft->setEnabled(true);
    FLibPanel->Expand();
  }
}

void TMainForm::closeEvent(QCloseEvent* e) {
  // Unsaved changes of the project: the save prompt decides (Yes saves first and closes afterwards).
  if (FInitialized && !FShutDown && !FProject->CloseQuery()) {
    e->ignore();
    return;
  }
  // Unsaved changes in the library editor are saved, discarded or keep the window open.
  if (!FShutDown && FLibPanel->Editor() && !FLibPanel->QueryCloseEditor()) {
    e->ignore();
    return;
  }
  Shutdown();
  e->accept();
}

void TMainForm::Shutdown() {
  if (FShutDown) return;
  FShutDown = true;
  // A running conversion ends (and removes what it wrote) before anything else goes, and a running
  // recording is finished.
  CloseVidCreatorForm();
  FRecord->FinishNow();
  // The timer stops first, and waits for a running step, before anything it uses is freed.
  SetHRTimer(false);
  if (FInitialized && FSettingsUsable) {
    std::string why;
    if (!SaveIniVersion(SettingsFile, &why))
      ShowMessageBox("The settings file \"" + SettingsFile + "\" could not be written: " + why + ".", "Vexolumen",
                     TMsgIcon::Warning);
  }
  qApp->removeEventFilter(this);
  FLibPanel->CloseEditor();
  if (Keyboard) Keyboard->Stop();
  // Services go in reverse order of creation, each global cleared before its object is freed.
  TGlGuard guard(FView);
  if (cKeyboard* k = Keyboard) {
    Keyboard = nullptr;
    delete k;
  }
  if (cWork* w = Work) {
    Work = nullptr;
    delete w;
  }
  // After the scene, whose displays let go of their videos; every decoding thread ends here.
  if (IVideoManager* v = Video) {
    Video = nullptr;
    delete v;
  }
  if (cSelection* sel = Selection) {
    Selection = nullptr;
    delete sel;
  }
  SetOverlaySink({});
  if (cLand* l = Land) {
    Land = nullptr;
    delete l;
  }
  if (cRoute* r = Route) {
    Route = nullptr;
    delete r;
  }
  if (cCamera* c = Camera) {
    Camera = nullptr;
    delete c;
  }
  FLibPanel->DevTypes().ClearDevTypeList(0);
  if (FGlReady) KillFont();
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
  if (cRoute* r = Route) r->Update();
  if (IVideoManager* v = Video) v->UpdateTimer();
  if (cWork* w = Work) w->Update();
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
  if (!HRTimer.IsStarted.load() && !FRecord->Active()) return;
  // While recording, frames come only from the recording's steps: a request the timer left in the
  // queue would add a frame to the video.
  if (FRecord->Active() && !FInOffStep) return;
  if (FClock.IsRendering.load()) return;  // never a frame inside another
  FClock.BeginFrame();
  SetFrameInProgress(true);
  const uint32_t now = TickCount();
  if (now - FTick >= 1000) {
    FTick = now;
    MeasuredFps.store(FFpsCount);
    FFpsCount = 1;
  } else {
    ++FFpsCount;
  }
  // Per-frame updates, once per frame whatever the view's painting does: Qt may put a repaint off
  // to its event loop.
  if (Camera) Camera->Update();
  if (Land) Land->Update();
  if (Selection) Selection->Update();
  if (Video) {
    // Due video frames into the displays' textures.
    TGlGuard guard(FView);
    Video->Update();
  }
  if (Camera) {
    // The camera light sits at the eye and shines along the view.
    std::lock_guard<std::recursive_mutex> pose(Camera->PoseLock);
    LightSetPosition(0, Camera->Src);
    LightSetSpotDir(0, Camera->Dir);
  }
  if (FRecord->Active()) {
    RecordFrame();
  } else {
    FFrameDue = true;
    FView->repaint();  // draws through PaintFrame; Qt swaps the view's buffer onto the window
  }
  // The scene's deferred popup-menu request, served after the frame is drawn.
  if (Work) {
    TGlGuard guard(FView);
    Work->ProcessPostSel();
  }
  // The action panel lets go of a way point or object deleted in the meantime.
  FRoutePanel->CheckActionPanel();
  SetFrameInProgress(false);
  FClock.EndFrame();
}

void TMainForm::WMOffRenderStep() {
  // One update step driven by the recording, the timer stopped; every second one is drawn and
  // captured before the next begins.
  if (!FRecord->Active() || HRTimer.IsStarted.load()) return;
  UpdateObjects();
  if (FClock.FCounter.load() % 2 == 0) {
    FInOffStep = true;
    Send(WM_RENDERFRAME);
    FInOffStep = false;
  }
  FClock.FCounter.fetch_add(1);
  if (OffRender && OffRender->Active() && OffRender->Start()) Post(WM_OFFRENDERSTEP);
}

void TMainForm::RecordFrame() {
  // Into the recorder's framebuffer at the recording size; no buffer swap.
  TGlGuard guard(FView);
  ++FFramesDrawn;
  HrpcStart();
  OffRender->BindFrame();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  DrawScene();
  FRecord->CaptureFrame();
  HrpcStop();
}

void TMainForm::LockRouteButtons(bool recording) {
  // While recording, the route plays and its play buttons stay down, out of reach.
  auto* play = FRoutePanel->findChild<QToolButton*>("RoutePlayBt");
  auto* pause = FRoutePanel->findChild<QToolButton*>("RoutePauseBt");
  auto* show = FRoutePanel->findChild<QToolButton*>("RouteShowBt");
  QToolButton* play2 = FRoutePanel->RoutePlay2Bt();
  SetDown(play, recording);
  SetDown(play2, recording);
  play->setEnabled(!recording);
  play2->setEnabled(!recording);
  if (recording) {
    SetDown(pause, false);
    SetDown(show, false);
  }
}

void TMainForm::PaintFrame() {
  if (FRecord->Active()) {
    // The recording draws into its own framebuffer; the view shows the background meanwhile.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  // A paint of a requested frame is timed from here until its buffer swap (frameSwapped); other
  // paints (exposure, grabs) draw the same picture untimed.
  const bool frame = FFrameDue;
  FFrameDue = false;
  SetFrameInProgress(true);  // no message box opens inside the drawing
  if (frame) {
    ++FFramesDrawn;
    FTimingFrame = true;
    HrpcStart();
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  DrawScene();
  if (frame) glFinish();  // the drawing itself is complete within the measured time
  SetFrameInProgress(FClock.IsRendering.load());
}

void TMainForm::DrawScene() {
  if (Camera) Camera->GlLocate();
  LightsApply();
  LightApplySpotDir(0);
  if (Land) Land->Draw();
  if (Camera) Camera->Draw();
  if (Route) Route->Draw();
  // Picking with this frame's matrices.
  if (Selection) Selection->Draw(GlView);
  if (Work) Work->Draw();
  if (Video) Video->Draw();
  if (Land) Land->DrawInfo();
  if (Work) Work->DrawInfo();
}

void TMainForm::SetupViewport() {
  if (!GlView.DC || !GlView.RC) return;
  SetViewProjection(GlView, GlView.Width, GlView.Height);
}

// ---- View, mode and input ----

bool TMainForm::EditingMode() const { return !FLeft->isHidden(); }

void TMainForm::SetEditMode(uint8_t mode, uint16_t id) { FObjectPanels->SetEditMode(mode, id); }

void TMainForm::CollapseAllPanels() { FObjectPanels->CollapseAllPanels(); }

void TMainForm::ModeBtClick() {
  TGlGuard guard(FView);
  CollapseAllPanels();
  SetDown(MoveObjBt, false);
  SetDown(DeleteObjBt, false);
  if (Work) Work->Act = ActNone;
  FLeft->setVisible(FLeft->isHidden());
  FModePanel->setVisible(!EditingMode());
  if (Land) Land->SetShowPosition(EditingMode());
  PlaceModePanel();
}

void TMainForm::PlaceModePanel() {
  const QRect v = FView->geometry();
  FModePanel->move(v.right() - FModePanel->width() - 4, v.top() + 4);
  FModePanel->raise();
}

void TMainForm::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  PlaceModePanel();
}

void TMainForm::SetCameraLight(bool on) {
  LightSetFlag(0, on);
  SetDown(CameraLightBt, on);
}

void TMainForm::CameraLightBtClick() {
  TGlGuard guard(FView);
  ProjectModified.store(true);
  LightSetFlag(0, CameraLightBt->isChecked());
}

void TMainForm::ResetViewBtClick() {
  TGlGuard guard(FView);
  if (Camera) Camera->ResetPos();
}

void TMainForm::AboutBtClick() { ShowAboutBox(this, FView); }

void TMainForm::OpenGLPanelResize(int w, int h) {
  GlView.Width = w;
  GlView.Height = std::max(1, h);  // the aspect never divides by zero
  SetupViewport();
  // During a recording the overlay keeps the recording's size; it gets the view's back at the end.
  if (Land && !FRecord->Active()) {
    Land->SetWinWidth(GlView.Width);
    Land->SetWinHeight(GlView.Height);
  }
  if (Work && !FRecord->Active()) {
    Work->SetWinWidth(GlView.Width);
    Work->SetWinHeight(GlView.Height);
  }
  PlaceModePanel();
}

// While the device-type picker shows, the view's clicks and drags reach neither camera nor picking.
bool TMainForm::InputAllowed() const {
  return HRTimer.IsStarted.load() && FObjectPanels->DevTypePanel()->isHidden();
}

void TMainForm::OpenGLPanelMouseDown(int x, int y, int button, uint16_t shift) {
  if (!InputAllowed()) return;
  if (!FView->hasFocus()) FView->setFocus(Qt::MouseFocusReason);
  if (Camera) Camera->MouseDown(x, y, shift);
  if (Selection) Selection->MouseDown(x, y, PickButton(button));
}

void TMainForm::OpenGLPanelMouseUp(int x, int y, int button, uint16_t shift) {
  if (!InputAllowed()) return;
  if (Camera) Camera->MouseUp(x, y, shift);
  if (Selection) Selection->MouseUp(x, y, PickButton(button), Camera && Camera->Ctrl.ClickMouse);
}

void TMainForm::OpenGLPanelMouseMove(int x, int y, uint16_t shift) {
  if (!InputAllowed()) return;
  // During a displacement the pointer moves the objects, not the view.
  if (Camera && !(Work && Work->Act == ActMoveObj)) Camera->MouseMove(x, y, shift);
  if (Selection) Selection->MouseMove(x, y);
}

void TMainForm::FormMouseWheel(int delta) {
  if (!InputAllowed()) return;
  if (Camera) Camera->MouseWheel(WheelStep(delta));
}

bool TMainForm::eventFilter(QObject* watched, QEvent* e) {
  // The wheel moves the camera wherever it turns in the window; the control under it still scrolls.
  if (e->type() == QEvent::Wheel && isActiveWindow()) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && w->window() == this && w->isWidgetType()) {
      auto* we = static_cast<QWheelEvent*>(e);
      if (we->spontaneous()) FormMouseWheel(we->angleDelta().y());
    }
  }
  return QMainWindow::eventFilter(watched, e);
}

void TMainForm::KeyboardKeyDown(uint8_t key, uint32_t virKey) {
  // Key handlers run outside painting: every GL call they lead to needs the view's context.
  TGlGuard guard(FView);
  ModifierKeys.store(ModifiersAfterKeyDown(ModifierKeys.load(), key, uint16_t(virKey)));
  switch (ShortcutFor(key, uint16_t(virKey))) {
    case TShortcut::ToggleFixedCam:
      if (Camera) Camera->FixedCam = !Camera->FixedCam;
      break;
    case TShortcut::ToggleJoystick:
      if (Camera) Camera->Joy.Enabled = !Camera->Joy.Enabled;
      break;
    case TShortcut::ToggleCameraLight:
      SetCameraLight(!LightEnabled[0]);
      break;
    case TShortcut::ResetView:
      ResetViewBtClick();
      break;
    case TShortcut::ToggleShowNodes:
      if (Work) {
        Work->SetShowNodes(!Work->ShowNodes());
        SetDown(ShowNodesBt, Work->ShowNodes());
      }
      break;
    case TShortcut::TogglePause:
      // Camera and picking go on.
      if (Route) Route->SetPauseSys(!Route->PauseSys());
      if (Work) Work->SetPauseSys(!Work->PauseSys());
      if (Video) Video->SetPauseSys(!Video->PauseSys());
      break;
    case TShortcut::ToggleWireFrame:
      if (Land) Land->SetWireFrame(!Land->WireFrame());
      break;
    case TShortcut::TogglePosition:
      if (Land) Land->SetShowPosition(!Land->ShowPosition());
      break;
    case TShortcut::ToggleFps:
      if (Land) Land->SetShowFps(!Land->ShowFps());
      break;
    case TShortcut::Escape:
      if (Work) {
        if (Work->Act == ActMoveObj) {
          // A running displacement is only undone; the next Esc ends the action.
          if (!Work->CancelMoveAndUndo()) {
            Work->Act = ActNone;
            Work->DeselectAll();
          }
        } else {
          CollapseAllPanels();
          Work->Act = ActNone;
          Work->DeselectAll();
        }
        ShowActButtons();  // Move and Delete show the action that is left
      }
      break;
    case TShortcut::DeleteSelected:
      if (Work && EditingMode()) Work->DeleteSelected();
      break;
    case TShortcut::PlayOrPauseRoute:
      FRoutePanel->RoutePlayKey();
      break;
    case TShortcut::ToggleRoutePoints:
      FRoutePanel->ToggleShowPoints();
      break;
    default:
      break;
  }
  if (Camera) Camera->KeyDown(virKey, ModifierKeys.load());
}

void TMainForm::MoveObjBtClick() {
  TGlGuard guard(FView);
  const bool down = MoveObjBt->isChecked();  // read before the panels' collapse shows the buttons anew
  ProjectModified.store(true);
  CollapseAllPanels();  // back to no action
  if (!Work) return;
  if (down) {
    Work->Act = ActMoveObj;
    DisplayMsg("Choose and select one or more objects and click and drag on the floor with the mouse",
               TGlColor{0.2f, 1.0f, 0.2f, 1.0f});
  } else {
    Work->Act = ActNone;
  }
  ShowActButtons();
}

void TMainForm::DeleteObjBtClick() {
  TGlGuard guard(FView);
  const bool down = DeleteObjBt->isChecked();  // read before the mode change shows the buttons anew
  SetEditMode(0, 0);
  if (!Work) return;
  if (!down) {
    Work->Act = ActNone;
  } else {
    const int n = Work->DeleteObj(nullptr);  // every selected object
    if (n < 1) {
      Work->Act = ActDeleteObj;
      DisplayMsg("Click on the objects to be deleted", TGlColor{0.2f, 1.0f, 0.2f, 1.0f});
    } else {
      ProjectModified.store(true);  // done at once: the button comes up again
    }
  }
  ShowActButtons();
  Work->MenuInfo.RefData = nullptr;
}

void TMainForm::ShowActButtons() {
  const TAct act = Work ? Work->Act : ActNone;
  SetDown(MoveObjBt, act == ActMoveObj);
  SetDown(DeleteObjBt, act == ActDeleteObj);
}

void TMainForm::ShowSettingsMessage(const std::string& text) {
  // Told from the event loop: start-up may run inside the view's initialisation.
  QTimer::singleShot(0, this, [text] { ShowMessageBox(text, "Vexolumen", TMsgIcon::Warning); });
}

void TMainForm::KeyboardKeyUp(uint8_t key, uint32_t virKey) {
  TGlGuard guard(FView);
  ModifierKeys.store(ModifiersAfterKeyUp(ModifierKeys.load(), key, uint16_t(virKey)));
  if (Camera) Camera->KeyUp(virKey, ModifierKeys.load());
}

void DisplayMsg(const std::string& msg, TGlColor color) {
  // Before the overlay exists (and in tests) messages go to the platform's sink, which records them.
  if (Land) Land->DisplayMsg(msg, color);
  else OverlayMessage(msg, TSinkColor{color.R, color.G, color.B, color.A});
}

void ClearMsgs() {
  if (Land) Land->ClearMsgs();
}
