// The main window on a real X display (Xvfb): context, frame loop, settings, shutdown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "app/library/library_panel.h"
#include "app/main/about_form.h"
#include "app/main/panels/project_panel.h"
#include "app/main/gl_panel.h"
#include "app/main/main_form.h"
#include "app/main/panels/dev_type_picker.h"
#include "app/main/panels/object_panels.h"
#include "app/main/panels/route_panel.h"
#include "app/main/project_commands.h"
#include "app/project/project_reader.h"
#include "app/project/project_writer.h"
#include "app/settings/settings.h"
#include "platform/message_box.h"
#include "resources/resources.h"
#include "base/support.h"
#include "engine/gl/glview.h"
#include "engine/gl/lights.h"
#include "engine/view/camera.h"
#include "engine/view/keyboard.h"
#include "engine/model/vid_record.h"
#include "engine/model/work.h"
#include "engine/gl/vector.h"
#include "engine/route/route.h"
#include "engine/view/hrpc.h"
#include "engine/view/land.h"
#include "engine/view/selection.h"
#include "platform/message_box.h"
#include "platform/overlay_sink.h"
#include "platform/qt/qt_platform.h"
#include "platform/task_dialog.h"
#include "tests/support/clip_maker.h"
#include "tests/support/toggle_ways.h"
#include "video/ui/vid_creator_form.h"
#include "app/main/panels/category_panel.h"
#include "video/vid_file.h"

namespace fs = std::filesystem;

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    FConfig = fs::temp_directory_path() / ("vx-main-" + std::to_string(::getpid()));
    fs::remove_all(FConfig);
    fs::create_directories(FConfig);
    setenv("XDG_CONFIG_HOME", FConfig.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(FConfig); }
  fs::path FConfig;
};

TEST_F(MainWindow, StartsDrawsAndShutsDown) {
  TMainForm form;
  form.show();
  // Timeouts are generous: a loaded machine with a software renderer may draw only a few frames a second.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Initialized() && form.FramesDrawn() >= 60; }, 60000))
      << "frames drawn: " << form.FramesDrawn();
  // The panels wait for the start list of libraries.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.LeftPanelGroup()->isEnabled(); }, 60000));

  // Size from the screen: height less 100, width by the screen's aspect.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(form.height(), screen.height() - 100);
  EXPECT_EQ(form.width(), int(float(screen.height() - 100) * (float(screen.width()) / float(screen.height()))));
  EXPECT_EQ(form.LeftPanelGroup()->width(), 220);
  EXPECT_TRUE(form.LeftPanelGroup()->isEnabled());
  EXPECT_GT(GlView.Width, 0);
  EXPECT_EQ(GlView.Height, form.OpenGLPanel()->height() * form.OpenGLPanel()->devicePixelRatio());

  // The view is cleared to the fixed clear colour: the commonest colour of the picture.
  QImage img = form.OpenGLPanel()->grabFramebuffer();
  std::map<QRgb, int> counts;
  for (int y = 0; y < img.height(); y += 3)
    for (int x = 0; x < img.width(); x += 3) ++counts[img.pixel(x, y)];
  const QColor c(std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first);
  EXPECT_NEAR(c.red(), 71, 2);
  EXPECT_NEAR(c.green(), 71, 2);
  EXPECT_NEAR(c.blue(), 76, 2);

  // Frames are never requested faster than every second update step.
  EXPECT_GT(MeasuredFps.load(), 0u);
  EXPECT_LE(MeasuredFps.load(), 51u);
  EXPECT_EQ(UpdateRate.load(), 100);
  EXPECT_EQ(form.Timer().Interval, 10u);

  // A second show (after a restore) starts nothing twice.
  form.hide();
  form.show();
  QTest::qWait(100);
  EXPECT_TRUE(form.Timer().IsStarted.load());

  form.close();
  EXPECT_FALSE(form.Timer().IsStarted.load());
  const uint64_t after = form.FramesDrawn();
  QTest::qWait(200);
  EXPECT_EQ(form.FramesDrawn(), after) << "no frame after the timer stopped";

  const fs::path ini = FConfig / "Vexolumen" / "Vexolumen 2" / "vexolumen 2.ini";
  ASSERT_TRUE(fs::exists(ini));
  std::ifstream in(ini);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Version"), std::string::npos);
  EXPECT_NE(text.find("020000"), std::string::npos);
}

namespace {
// Shows the window, waits for its first show and gives the 3D view the focus.
void Ready(TMainForm& form) {
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Initialized() && form.FramesDrawn() > 0; }, 60000));
  // Keys are paused until the start list of libraries has loaded.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.LeftPanelGroup()->isEnabled(); }, 60000));
  form.OpenGLPanel()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.OpenGLPanel()->hasFocus(); }, 5000));
}
}  // namespace

TEST_F(MainWindow, PresentationModeAndBack) {
  TMainForm form;
  Ready(form);
  const int editLeft = form.OpenGLPanel()->x();
  EXPECT_EQ(editLeft, 220);
  form.findChild<QToolButton*>("ModePresentationBt")->click();
  QTest::qWait(50);
  EXPECT_FALSE(form.LeftPanelGroup()->isVisible());
  EXPECT_TRUE(form.ModePanel()->isVisible());
  EXPECT_EQ(form.OpenGLPanel()->x(), 0);
  EXPECT_EQ(form.OpenGLPanel()->width(), form.centralWidget()->width());
  // The bar sits at the top right of the view.
  EXPECT_GT(form.ModePanel()->x(), form.OpenGLPanel()->width() - 100);
  form.findChild<QToolButton*>("ModeEditingBt")->click();
  QTest::qWait(50);
  EXPECT_TRUE(form.LeftPanelGroup()->isVisible());
  EXPECT_FALSE(form.ModePanel()->isVisible());
  EXPECT_EQ(form.OpenGLPanel()->x(), 220);
  form.close();
}

TEST_F(MainWindow, KeysOfTheViewReachTheShortcutsAndTheCamera) {
  TMainForm form;
  Ready(form);
  ASSERT_NE(Camera, nullptr);
  QWidget* view = form.OpenGLPanel();

  QTest::keyClick(view, 'C', Qt::ShiftModifier);  // "C" does not switch the camera
  EXPECT_FALSE(Camera->FixedCam);
  QTest::keyClick(view, Qt::Key_C);
  EXPECT_TRUE(Camera->FixedCam);
  QTest::keyClick(view, Qt::Key_C);
  EXPECT_FALSE(Camera->FixedCam);

  auto* lightBt = form.findChild<QToolButton*>("CameraLightBt");
  ASSERT_TRUE(lightBt->isChecked());
  QTest::keyClick(view, Qt::Key_L);
  EXPECT_FALSE(LightEnabled[0]);
  EXPECT_FALSE(lightBt->isChecked());
  QTest::keyClick(view, Qt::Key_L);
  EXPECT_TRUE(LightEnabled[0]);

  // Holding Shift and Ctrl, then releasing Shift, leaves Ctrl.
  QTest::keyPress(view, Qt::Key_Shift);
  QTest::keyPress(view, Qt::Key_Control);  // (QTest would press and release the modifiers given here)
  EXPECT_EQ(ModifierKeys.load(), ModShift | ModCtrl);
  QTest::keyRelease(view, Qt::Key_Shift);
  EXPECT_EQ(ModifierKeys.load(), ModCtrl);

  // Losing the focus releases what is held and pauses the keys.
  ASSERT_NE(Keyboard, nullptr);
  QTest::keyPress(view, Qt::Key_Up);
  EXPECT_TRUE(Camera->Ctrl.KeyUp);
  form.findChild<QToolButton*>("ResetViewBt")->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->hasFocus(); }, 2000));
  EXPECT_TRUE(Keyboard->PauseKey());
  EXPECT_FALSE(Camera->Ctrl.KeyUp) << "the camera would keep running";
  EXPECT_EQ(ModifierKeys.load(), 0) << "a modifier stuck";
  form.close();
}

TEST_F(MainWindow, OverlayShowsMessagesAndTheKeysSwitchIt) {
  TMainForm form;
  Ready(form);
  ASSERT_NE(Land, nullptr);
  // Messages from anywhere reach the overlay through the sink.
  OverlayMessage("Displacement canceled", TSinkColor{1.0f, 0.2f, 0.2f, 1.0f});
  const uint64_t f0 = form.FramesDrawn();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.FramesDrawn() > f0 + 3; }, 30000));
  QImage img = form.OpenGLPanel()->grabFramebuffer();
  int red = 0;
  for (int y = img.height() - 40; y < img.height(); ++y)
    for (int x = 0; x < 200; ++x) {
      QColor c = img.pixelColor(x, y);
      if (c.red() > 200 && c.red() - c.green() > 80) ++red;
    }
  EXPECT_GT(red, 20) << "no red message text at the bottom left";

  QWidget* view = form.OpenGLPanel();
  const bool fps = Land->ShowFps();
  QTest::keyClick(view, Qt::Key_F2);
  EXPECT_NE(Land->ShowFps(), fps);
  const bool pos = Land->ShowPosition();
  QTest::keyClick(view, Qt::Key_F1);
  EXPECT_NE(Land->ShowPosition(), pos);
  QTest::keyClick(view, Qt::Key_W);
  EXPECT_TRUE(Land->WireFrame());
  form.close();
  EXPECT_EQ(Land, nullptr);
}

TEST_F(MainWindow, AClickInDeviceModePlacesADeviceAndDeleteModeRemovesIt) {
  TMainForm form;
  Ready(form);
  ASSERT_NE(Work, nullptr);
  QWidget* view = form.OpenGLPanel();
  const QPoint centre(view->width() / 2, view->height() / 2);
  // Devices only: the default project has its lamp.
  auto objects = [] {
    if (!Work->ObjList) return -1;
    int n = 0;
    for (Work->ObjList->First(); !Work->ObjList->Eof(); Work->ObjList->Next())
      n += static_cast<PObj>(Work->ObjList->Current())->Kind == KndDevice;
    return n;
  };
  auto settle = [&form](int frames) {
    const uint64_t f = form.FramesDrawn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.FramesDrawn() >= f + uint64_t(frames); }, 30000));
  };
  ASSERT_EQ(objects(), 0);

  form.SetEditMode(3, 0);  // create a device
  ASSERT_EQ(Work->Act, ActCreateDevice);
  settle(3);
  QTest::mouseMove(view, centre);
  settle(3);
  QTest::mouseClick(view, Qt::LeftButton, {}, centre);
  settle(5);
  ASSERT_EQ(objects(), 1) << "the click on the floor placed no device";
  PObj dev = nullptr;
  for (Work->ObjList->First(); !Work->ObjList->Eof(); Work->ObjList->Next())
    if (static_cast<PObj>(Work->ObjList->Current())->Kind == KndDevice) dev = static_cast<PObj>(Work->ObjList->Current());
  ASSERT_NE(dev, nullptr);
  EXPECT_NEAR(dev->Pos.Z, 0.0, 0.5);
  EXPECT_LT(std::abs(dev->Pos.X), 50.0);  // the view's centre looks at the middle of the floor
  EXPECT_GT(dev->Pos.Y, 0.0);

  // Delete mode: the next click on an object deletes it.
  form.CollapseAllPanels();
  form.findChild<QToolButton*>("DeleteObjBt")->click();
  EXPECT_EQ(Work->Act, ActDeleteObj);
  settle(3);
  QTest::mouseMove(view, centre + QPoint(1, 0));
  settle(3);
  QTest::mouseClick(view, Qt::LeftButton, {}, centre + QPoint(1, 0));
  settle(5);
  EXPECT_EQ(objects(), 0);
  ScriptedTaskDialogs().Answer(TdResultNo);  // the changes are abandoned
  form.close();
}

TEST_F(MainWindow, SpaceF3AndPPlayShowAndPauseTheCameraRoute) {
  TMainForm form;
  Ready(form);
  ASSERT_NE(Route, nullptr);
  QWidget* view = form.OpenGLPanel();
  auto settle = [&form](int frames) {
    const uint64_t f = form.FramesDrawn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.FramesDrawn() >= f + uint64_t(frames); }, 30000));
  };
  auto eye = [] {
    std::lock_guard<std::recursive_mutex> g(Camera->PoseLock);
    return Camera->Src;
  };
  // The bright yellow of the path being flown.
  auto yellowPixels = [&] {
    const QImage img = form.OpenGLPanel()->grabFramebuffer();
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) {
        const QColor c = img.pixelColor(x, y);
        n += c.red() > 180 && c.green() > 180 && c.blue() < 140;
      }
    return n;
  };

  QTest::keyClick(view, Qt::Key_Space);  // no way points: nothing to play
  EXPECT_FALSE(Route->State().Playing);

  // A triangle over the default floor, seen from the fixed observer camera; the route panel lists
  // the points as the project reader fills it.
  TRoutePanel* panel = form.RoutePanel();
  panel->FillRouteList(Route->AddPoint({-400, -300, 200}, {-400, 0, 200}, 0, 0, 0, "", false), -1);
  panel->FillRouteList(Route->AddPoint({400, -300, 200}, {400, 0, 200}, 0, 0, 0, "", false), -1);
  panel->FillRouteList(Route->AddPoint({0, 400, 200}, {0, 700, 200}, 0, 0, 0, "", true), -1);
  panel->UpdateRouteButtons();
  QTest::keyClick(view, Qt::Key_C);
  settle(3);
  const int hidden = yellowPixels();
  QTest::keyClick(view, Qt::Key_F3);
  EXPECT_TRUE(Route->ShowPoints());
  EXPECT_TRUE(panel->findChild<QToolButton*>("RouteShowBt")->isChecked()) << "F3 sets the show button";
  settle(3);
  EXPECT_GT(yellowPixels(), hidden + 100) << "F3 shows the route";

  const TVertex start = eye();
  QTest::keyClick(view, Qt::Key_Space);
  EXPECT_TRUE(Route->State().Playing);
  EXPECT_TRUE(panel->findChild<QToolButton*>("RoutePlayBt")->isChecked()) << "Space presses the play button";
  EXPECT_TRUE(panel->RoutePlay2Bt()->isChecked());
  settle(20);
  EXPECT_GT(VecDistance(start, eye()), 10.0) << "the timer thread moves the camera along the route";

  QTest::keyClick(view, Qt::Key_Space);  // pause
  EXPECT_TRUE(Route->State().Paused);
  EXPECT_TRUE(panel->findChild<QToolButton*>("RoutePauseBt")->isChecked());
  QTest::keyClick(view, Qt::Key_Space);  // resume
  EXPECT_FALSE(Route->State().Paused);
  EXPECT_TRUE(Route->State().Playing);

  QTest::keyClick(view, Qt::Key_P);  // the update step holds the route
  EXPECT_TRUE(Route->PauseSys());
  const int64_t ticks = Route->State().BaseCount;
  settle(5);
  EXPECT_EQ(Route->State().BaseCount, ticks);
  QTest::keyClick(view, Qt::Key_P);
  settle(5);
  EXPECT_GT(Route->State().BaseCount, ticks);

  QTest::keyClick(view, Qt::Key_F3);
  EXPECT_FALSE(Route->ShowPoints());
  EXPECT_FALSE(panel->findChild<QToolButton*>("RouteShowBt")->isChecked());
  // Closing while the route plays stops the timer before the route is freed.
  form.close();
  EXPECT_EQ(Route, nullptr);
}

TEST_F(MainWindow, ConverterButtonOpensOneConverterAndExitEndsItsConversion) {
  const fs::path dir = FConfig / "videos";
  fs::create_directories(dir);
  TClipParams params;
  params.Width = 320;
  params.Height = 240;
  params.Frames = 1500;
  ASSERT_TRUE(MakeClip((dir / "long.avi").string(), params));
  {
    TMainForm form;
    Ready(form);
    auto* bt = form.findChild<QPushButton*>("VidConverterBt");
    ASSERT_NE(bt, nullptr);
    bt->click();
    TVidCreatorForm* conv = VidCreatorForm;
    ASSERT_NE(conv, nullptr);
    EXPECT_TRUE(conv->isVisible());
    EXPECT_FALSE(conv->isModal());
    bt->click();  // brings the open one to the front
    EXPECT_EQ(VidCreatorForm, conv);

    conv->AskInputFile = [&] { return (dir / "long.avi").string(); };
    conv->AskOutputFile = [&](const std::string&) { return (dir / "long.vid").string(); };
    conv->findChild<QPushButton*>("SelectBt")->click();
    conv->findChild<QPushButton*>("StartBt")->click();
    auto* panel0 = conv->findChild<QLabel*>("StatusPanel0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel0->text().endsWith('%'); }, 60000));
    // Leaving the program during the conversion ends it and removes what it wrote.
    form.close();
    EXPECT_EQ(VidCreatorForm, nullptr);
    EXPECT_EQ(DSvidcreaTh, nullptr);
  }
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"long.avi"});
}

TEST_F(MainWindow, TheDefaultLampLightsTheSceneAndTheLightPanelMakesLamps) {
  TMainForm form;
  Ready(form);
  ASSERT_NE(Work, nullptr);
  auto settle = [&form](int frames) {
    const uint64_t f = form.FramesDrawn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.FramesDrawn() >= f + uint64_t(frames); }, 30000));
  };
  // The default project's lamp is on in slot 1, so shadows are drawn from the start.
  ASSERT_EQ(Work->ObjList->Count(), 1);
  Work->ObjList->First();
  auto* lamp = static_cast<PObj>(Work->ObjList->Current());
  ASSERT_EQ(lamp->Kind, KndLight);
  EXPECT_TRUE(lamp->Lig->Active);
  EXPECT_EQ(lamp->Lig->Index, 1);
  EXPECT_EQ(lamp->Lig->Height, 250.0);
  EXPECT_EQ(lamp->Color.Id, 6);
  EXPECT_TRUE(LightEnabled[1]);
  settle(10);
  EXPECT_FALSE(Work->NoShadow.load());
  EXPECT_FALSE(ProjectModified.load());

  // A lamp made by the panel's Apply (switched off: what shows is its post and bulb, drawn from the
  // lists Apply compiled outside the frame).
  form.SetEditMode(11, 0);
  settle(3);
  auto grab = [&form] { return form.OpenGLPanel()->grabFramebuffer(); };
  const QImage before = grab();
  TObjectPanels* panels = form.ObjectPanels();
  panels->findChild<QLineEdit*>("LightXEdit")->setText("300");
  panels->findChild<QLineEdit*>("LightYEdit")->setText("300");
  panels->findChild<QCheckBox*>("LightActiveCheck")->setChecked(false);
  panels->findChild<QPushButton*>("ApplyLightBt")->click();
  ASSERT_EQ(Work->ObjList->Count(), 2);
  settle(3);
  const QImage after = grab();
  ASSERT_EQ(before.size(), after.size());
  int changed = 0;
  for (int y = 0; y < after.height() - 120; ++y)  // the messages at the bottom left aside
    for (int x = 0; x < after.width(); ++x) {
      const QColor a(before.pixel(x, y)), b(after.pixel(x, y));
      changed += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 60;
    }
  EXPECT_GT(changed, 300) << "the new lamp's post and bulb are not in the picture";

  // The line-style lists of the link and wire panels fit the column.
  auto* column = qobject_cast<QScrollArea*>(form.LeftPanelGroup());
  ASSERT_NE(column, nullptr);
  for (uint8_t mode : {9, 7}) {
    form.SetEditMode(mode, 0);
    QTest::qWait(50);
    EXPECT_LE(column->widget()->width(), column->viewport()->width()) << "mode " << int(mode);
  }
  ScriptedTaskDialogs().Answer(TdResultNo);  // the new lamp is abandoned
  form.close();
}

TEST_F(MainWindow, ClosingAModifiedProjectAsksAndYesSavesFirst) {
  TMainForm form;
  Ready(form);
  ScriptedTaskDialogs().Take();
  ProjectModified.store(true);
  // Cancel, and a prompt that cannot be shown, keep the window open.
  ScriptedTaskDialogs().Answer(TdResultCancel);
  form.close();
  form.close();
  EXPECT_EQ(ScriptedTaskDialogs().Take().size(), 2u);
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(form.Timer().IsStarted.load());
  // Yes: the save runs first (its dialog answered here), then the window closes.
  const fs::path file = FConfig / "closing.kvp";
  form.ProjectCommands()->AskFileName = [&](const TFileDialogSpec&) { return file.string(); };
  ScriptedTaskDialogs().Answer(TdResultYes);
  form.close();
  EXPECT_TRUE(form.isVisible()) << "the window waits for the save";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !form.Timer().IsStarted.load(); }, 30000));
  EXPECT_TRUE(fs::exists(file));
  EXPECT_FALSE(ProjectModified.load());
}

namespace {
// Waits until the window has drawn `frames` more frames.
void Settle(TMainForm& form, int frames) {
  const uint64_t f = form.FramesDrawn();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.FramesDrawn() >= f + uint64_t(frames); }, 30000));
}
// Pixels of two pictures of one size that differ clearly.
int Differing(const QImage& a, const QImage& b) {
  int n = 0;
  for (int y = 0; y < a.height(); y += 2)
    for (int x = 0; x < a.width(); x += 2) {
      const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
      n += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 40;
    }
  return n;
}
}  // namespace

TEST_F(MainWindow, WireFrameKeyChangesThePicture) {
  TMainForm form;
  Ready(form);
  QWidget* view = form.OpenGLPanel();
  Settle(form, 2);
  const QImage filled = form.OpenGLPanel()->grabFramebuffer();
  Settle(form, 2);
  // A key arrives between frames, when the view's context is not current.
  form.OpenGLPanel()->doneCurrent();
  QTest::keyClick(view, Qt::Key_W);
  ASSERT_TRUE(Land->WireFrame());
  Settle(form, 2);
  const QImage lines = form.OpenGLPanel()->grabFramebuffer();
  EXPECT_GT(Differing(filled, lines), filled.width() * filled.height() / 40) << "the floor is still filled";
  QTest::keyClick(view, Qt::Key_W);
  Settle(form, 2);
  EXPECT_LT(Differing(filled, form.OpenGLPanel()->grabFramebuffer()), filled.width() * filled.height() / 400);
  form.close();
}

TEST_F(MainWindow, SmallWindowKeepsItsFrameUpdatesAndTheFrameTimeCoversTheSwap) {
  TMainForm form;
  Ready(form);
  form.resize(420, 300);
  QTest::qWait(100);
  form.OpenGLPanel()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.OpenGLPanel()->hasFocus(); }, 5000));
  Settle(form, 3);

  // The stop of the frame time falls on the view's buffer swap.
  int64_t stopAtSwap = -1;
  int swaps = 0;
  QObject::connect(form.OpenGLPanel(), &QOpenGLWidget::frameSwapped, &form, [&] {
    ++swaps;
    stopAtSwap = Hrpc.HrpcStopCount;
  });
  double startY;
  {
    std::lock_guard<std::recursive_mutex> g(Camera->PoseLock);
    startY = Camera->Src.Y;
  }
  const int landFrames = Land->FreeCnt(), pickFrames = Selection->FreeCnt;
  QTest::keyPress(form.OpenGLPanel(), Qt::Key_Up);
  Settle(form, 10);
  QTest::keyRelease(form.OpenGLPanel(), Qt::Key_Up);
  {
    std::lock_guard<std::recursive_mutex> g(Camera->PoseLock);
    EXPECT_GT(Camera->Src.Y, startY + 1.0) << "the arrow key did not move the camera";
  }
  // One update per frame (a paint that Qt put off may belong to the frame before the count began).
  EXPECT_GE(Land->FreeCnt() - landFrames, 9);
  EXPECT_GE(Selection->FreeCnt - pickFrames, 9);
  ASSERT_GT(swaps, 0);
  EXPECT_EQ(stopAtSwap, Hrpc.HrpcStopCount) << "the frame time does not end at the swap";
  EXPECT_GT(Hrpc.HrpcElapsedMs, 0.1f) << "far below any frame's drawing time";
  form.close();
}

TEST_F(MainWindow, TabStaysInTheViewAndTheModeButtonsShowTheMode) {
  TMainForm form;
  Ready(form);
  QWidget* view = form.OpenGLPanel();
  // Keys go where the focus is, as typed keys do.
  auto type = [](Qt::Key key, Qt::KeyboardModifiers mods = {}) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key, mods);
  };
  type(Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), view);
  type(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), view);
  type(Qt::Key_C);
  EXPECT_TRUE(Camera->FixedCam) << "a letter after Tab did nothing";
  type(Qt::Key_C);

  auto* del = form.findChild<QToolButton*>("DeleteObjBt");
  auto* move = form.findChild<QToolButton*>("MoveObjBt");
  del->click();
  EXPECT_TRUE(del->isChecked());
  EXPECT_EQ(Work->Act, ActDeleteObj);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_EQ(Work->Act, ActNone);
  EXPECT_FALSE(del->isChecked()) << "Esc ended delete mode but the button stays down";

  del->click();
  ASSERT_EQ(Work->Act, ActDeleteObj);
  form.ObjectPanels()->Panel(ActCreateFloor)->Header()->click();
  EXPECT_EQ(Work->Act, ActCreateFloor);
  EXPECT_FALSE(del->isChecked());
  form.ObjectPanels()->Panel(ActCreateFloor)->Header()->click();

  move->click();
  EXPECT_TRUE(move->isChecked());
  EXPECT_EQ(Work->Act, ActMoveObj);
  del->click();  // one group: Delete replaces Move
  EXPECT_FALSE(move->isChecked());
  EXPECT_EQ(Work->Act, ActDeleteObj);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_FALSE(move->isChecked());
  EXPECT_FALSE(del->isChecked());
  form.close();
}

TEST_F(MainWindow, EveryPanelFitsTheColumnAtTheSmallestWindowSize) {
  TMainForm form;
  Ready(form);
  form.resize(form.minimumSize());
  QTest::qWait(100);
  auto* column = qobject_cast<QScrollArea*>(form.LeftPanelGroup());
  ASSERT_NE(column, nullptr);
  QWidget* viewport = column->viewport();
  for (TAct mode : {ActCreateFloor, ActCreateDevice, ActCreateNode, ActCreateWire, ActCreateLink, ActCreateLight,
                    ActCreateDisplay}) {
    TCategoryPanel* panel = form.ObjectPanels()->Panel(mode);
    SCOPED_TRACE(panel->objectName().toStdString());
    // The create mode, then the edit mode with the longest caption.
    for (uint8_t m : {uint8_t(mode), uint8_t(mode + 1)}) {
      form.SetEditMode(m, 65534);
      if (m == mode) panel->Expand();
      QTest::qWait(50);
      ASSERT_TRUE(panel->Expanded());
      EXPECT_LE(column->widget()->width(), viewport->width());
      for (QWidget* w : column->widget()->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(column->widget())) continue;
        const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
        EXPECT_LE(r.right(), viewport->width() - 1) << w->objectName().toStdString() << " " << w->metaObject()->className();
        // A control narrower than what it shows is cut off as well.
        const int need = w->minimumWidth() > 0 ? w->minimumWidth() : w->minimumSizeHint().width();
        EXPECT_GE(w->width(), need) << w->objectName().toStdString();
        if (w->hasHeightForWidth()) {
          EXPECT_GE(w->height(), w->heightForWidth(w->width())) << w->objectName().toStdString() << " is cut off below";
        }
      }
    }
    panel->Collapse();
  }
  // The route panel with its list and buttons fits as well; its list scrolls sideways.
  form.RoutePanel()->Expand();
  QTest::qWait(50);
  EXPECT_LE(column->widget()->width(), viewport->width());
  for (QWidget* w : form.RoutePanel()->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(column->widget())) continue;
    const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
    EXPECT_LE(r.right(), viewport->width() - 1) << w->objectName().toStdString();
    if (qobject_cast<QToolButton*>(w)) {
      EXPECT_GE(w->width(), w->minimumSizeHint().width()) << w->objectName().toStdString();
    }
  }
  form.close();
}

TEST_F(MainWindow, APlayingRoutesScriptSwitchesTheDefaultLamp) {
  TMainForm form;
  Ready(form);
  ASSERT_NE(Work, nullptr);
  Work->ObjList->First();
  auto* lamp = static_cast<PObj>(Work->ObjList->Current());
  ASSERT_EQ(lamp->Kind, KndLight);
  ASSERT_TRUE(lamp->Lig->Active);
  Settle(form, 3);
  auto luma = [&form] {
    const QImage img = form.OpenGLPanel()->grabFramebuffer();
    double sum = 0;
    int n = 0;
    for (int y = 0; y < img.height() - 120; y += 3)  // the messages at the bottom left aside
      for (int x = 0; x < img.width(); x += 3, ++n) sum += qGray(img.pixel(x, y));
    return sum / n;
  };
  const double lit = luma();

  // The first point switches the lamp off as the camera arrives there.
  TRoutePanel* panel = form.RoutePanel();
  const std::string off = std::to_string(lamp->Id) + ":OFF;";
  panel->FillRouteList(Route->AddPoint({0, -1500, 500}, {0, -1200, 400}, 0, -15, 0, off, false), -1);
  panel->FillRouteList(Route->AddPoint({300, -1500, 500}, {300, -1200, 400}, 0, -15, 0, "", true), -1);
  panel->UpdateRouteButtons();
  QTest::keyClick(form.OpenGLPanel(), Qt::Key_Space);
  ASSERT_TRUE(Route->State().Playing);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !lamp->Lig->Active; }, 60000)) << "the script never reached the lamp";
  Route->PlayRoute(false);
  Settle(form, 15);  // the shadows follow within ten update ticks
  EXPECT_TRUE(Work->NoShadow.load());
  const double dark = luma();
  EXPECT_LT(dark, lit - 5) << "lit " << lit << " dark " << dark;
  form.close();
}

TEST_F(MainWindow, TheProjectPanelFitsTheColumnAtTheSmallestWindowSize) {
  TMainForm form;
  Ready(form);
  form.resize(form.minimumSize());
  auto* panel = form.findChild<TCategoryPanel*>("ProjectPanel");
  ASSERT_NE(panel, nullptr);
  panel->Expand();
  // A long title in the main panel's caption, long dates.
  form.findChild<QLineEdit*>("TitleEdit")->setText("A project title much longer than the column is wide");
  form.ProjectCommands()->UpdateProjectCaption();
  QTest::qWait(100);
  auto* column = qobject_cast<QScrollArea*>(form.LeftPanelGroup());
  QWidget* viewport = column->viewport();
  EXPECT_LE(column->widget()->width(), viewport->width());
  for (QWidget* w : column->widget()->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(column->widget())) continue;
    const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
    EXPECT_LE(r.right(), viewport->width() - 1) << w->objectName().toStdString();
  }
  form.close();
}

TEST_F(MainWindow, ANewOrOpenedProjectRebuildsTheRouteListAndLeavesNoScriptItemBehind) {
  TMainForm form;
  Ready(form);
  TRoutePanel* panel = form.RoutePanel();
  QTreeWidget* list = panel->RouteListView();
  auto* play = panel->findChild<QToolButton*>("RoutePlayBt");
  panel->FillRouteList(Route->AddPoint({0, -1500, 500}, {0, -1200, 400}, 0, -15, 800, "9:ON;+9:OFF;", false), -1);
  panel->FillRouteList(Route->AddPoint({300, -1500, 500}, {300, -1200, 400}, 0, -15, 0, "", true), -1);
  panel->UpdateRouteButtons();
  const std::string file = (FConfig / "route.kvp").string();
  std::string message;
  ASSERT_TRUE(form.ProjectCommands()->WriteProjectFile(file, message)) << message;

  // Playing, the action panel open on the first point, an item waiting in the scene's queue.
  QTest::keyClick(form.OpenGLPanel(), Qt::Key_Space);
  ASSERT_TRUE(Route->State().Playing);
  list->setCurrentItem(list->topLevelItem(0));
  panel->findChild<QToolButton*>("RouteActionPointBt")->click();
  ASSERT_TRUE(panel->ActionPanelOpen());
  Work->ScriptAdd("9:ON");

  form.ProjectCommands()->NewProject();
  EXPECT_EQ(Route->Count(), 0);
  EXPECT_FALSE(Route->State().Playing);
  EXPECT_EQ(list->topLevelItemCount(), 0);
  EXPECT_FALSE(play->isChecked());
  EXPECT_FALSE(play->isEnabled());
  EXPECT_FALSE(panel->ActionPanelOpen());
  {
    std::lock_guard<std::mutex> g(Work->ScriptLock);
    EXPECT_TRUE(Work->ScriptLin.empty()) << "an item of the old project would act on the new one";
  }
  EXPECT_FALSE(ProjectModified.load());

  // Opening the saved project lists its route again.
  ASSERT_EQ(form.ProjectCommands()->LoadProject(file, message), PrjLoaded) << message;
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(0)->text(6), "800");
  EXPECT_EQ(list->topLevelItem(0)->text(7), "9:ON;+9:OFF;");
  EXPECT_EQ(list->topLevelItem(1)->text(0), "2");
  EXPECT_TRUE(play->isEnabled());
  EXPECT_FALSE(ProjectModified.load());
  form.close();
}

// A box shown while a project opens (a logo that cannot be read) runs its own event loop, in which
// the view goes on drawing; the objects built after it still get their textures and display lists.
TEST_F(MainWindow, ABoxWhileAProjectOpensLeavesTheSceneWhole) {
  TMainForm form;
  Ready(form);
  const fs::path folder = FConfig / "opened";
  fs::create_directories(folder);
  std::ofstream(folder / "truncated.tga", std::ios::binary)
      << std::string("\0\0\2\0\0\0\0\0\0\0\0\0\x40\0\x40\0\x18\0", 18) << std::string(100, '\x10');
  TProjectModel m;
  m.Info.LogoFile = "truncated.tga";
  m.Floors.push_back({5, "F", "", TVertex{0, 0, 0}, 1800, 1200, 3, 0});
  TPrjObject dev;
  dev.Kind = KndDevice, dev.Id = 10, dev.Position = {0, 0, 0}, dev.Radius = 50, dev.FloorId = 5;
  dev.UID = 34942u * 65536 + 64600;  // the built-in library's firewall: its picture becomes a texture
  TPrjObject node = dev;
  node.Kind = KndNode, node.Id = 11, node.Position = {300, 0, 60}, node.Radius = 10, node.UID = 0;
  m.Objects = {dev, node};
  const std::string file = (folder / "logo.kvp").string();
  std::string message;
  ASSERT_TRUE(WriteProjectModel(file, m, message)) << message;

  // The box is closed once the view has drawn a few frames behind it.
  std::string boxText;
  uint64_t framesBehindBox = 0, framesAtBox = 0;
  QTimer closer;
  closer.setInterval(20);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (boxText.empty()) {
      boxText = box->text().toStdString();
      framesAtBox = form.FramesDrawn();
    }
    framesBehindBox = form.FramesDrawn() - framesAtBox;
    if (framesBehindBox >= 3) box->accept();
  });
  closer.start();
  ASSERT_EQ(form.ProjectCommands()->LoadProject(file, message), PrjLoaded) << message;
  closer.stop();
  EXPECT_EQ(boxText, "Couldn't read file \"truncated.tga\".");
  EXPECT_GE(framesBehindBox, 3u);
  TGlGuard guard(form.OpenGLPanel());
  ASSERT_TRUE(guard.Ok());
  for (Work->FloorList->First(); !Work->FloorList->Eof(); Work->FloorList->Next())
    EXPECT_TRUE(glIsList(static_cast<PFloor>(Work->FloorList->Current())->ObjDL));
  int objects = 0;
  for (Work->ObjList->First(); !Work->ObjList->Eof(); Work->ObjList->Next(), ++objects)
    EXPECT_TRUE(glIsList(static_cast<PObj>(Work->ObjList->Current())->ObjDL)) << objects;
  EXPECT_EQ(objects, 2);
  form.close();
}

TEST_F(MainWindow, QuickClicksOnTheFloorEachPlaceADevice) {
  TMainForm form;
  Ready(form);
  QWidget* view = form.OpenGLPanel();
  form.SetEditMode(3, 0);
  Settle(form, 2);
  const QPoint centre(view->width() / 2, view->height() / 2);
  for (int i = 0; i < 5; ++i) {
    // The pointer leaves the view, then comes back and clicks at once, before any frame sees it.
    QTest::mouseMove(view, QPoint(-5, -5));
    if (Selection) Selection->MouseLeave();
    Settle(form, 2);
    const QPoint at = centre + QPoint(60 * (i - 2), 20);
    QTest::mouseMove(view, at);
    QTest::mouseClick(view, Qt::LeftButton, {}, at);
    Settle(form, 3);
    EXPECT_EQ(Work->ObjList->Count(), i + 2) << "click " << i + 1 << " placed nothing (the default lamp is the first object)";
  }
  ScriptedTaskDialogs().Answer(TdResultNo);  // the devices are abandoned
  form.close();
}

TEST_F(MainWindow, ASettingsFileThatCannotBeReadIsKeptAsideWithAMessage) {
  const fs::path dir = FConfig / "Vexolumen" / "Vexolumen 2";
  const fs::path ini = dir / "vexolumen 2.ini";
  fs::create_directories(ini);
  std::ofstream(ini / "mine") << "keep";
  SetMessageBoxes(&RecordedMessageBoxes());
  RecordedMessageBoxes().Take();
  {
    TMainForm form;
    Ready(form);
    ASSERT_TRUE(QTest::qWaitFor([] { return !RecordedMessageBoxes().Take().empty(); }, 5000))
        << "no message about the settings file";
    EXPECT_TRUE(form.Timer().IsStarted.load());
    form.close();
  }
  InstallQtPlatform();
  EXPECT_TRUE(fs::is_regular_file(ini));
  std::ifstream aside(dir / "vexolumen 2.ini.unreadable" / "mine");
  std::string kept;
  aside >> kept;
  EXPECT_EQ(kept, "keep");
}

namespace {
// Share of the pixels in the square of side 2r+1 around (x, y) that are clearly red, however dim.
double RedShare(const QImage& img, QPoint c, int r) {
  int red = 0, all = 0;
  for (int y = c.y() - r; y <= c.y() + r; ++y)
    for (int x = c.x() - r; x <= c.x() + r; ++x) {
      if (!img.rect().contains(x, y)) continue;
      const QColor p = img.pixelColor(x, y);
      ++all;
      if (p.red() > 25 && p.red() > 2 * p.green() && p.red() > 2 * p.blue()) ++red;
    }
  return all ? double(red) / all : 0.0;
}

std::string ReadText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}  // namespace

TEST_F(MainWindow, FirstStartLoadsTheBuiltinLibraryAndDevicesShowTheirTypesPicture) {
  TMainForm form;
  Ready(form);
  const fs::path folder = FConfig / "Vexolumen" / "Vexolumen 2";
  // The built-in library was written out byte for byte and loaded from there.
  TResource builtin = FindResource("LibComputing");
  ASSERT_TRUE(builtin);
  EXPECT_EQ(ReadText(folder / "Computing.kvl"), std::string(reinterpret_cast<const char*>(builtin.Data), builtin.Size));
  TLibraryPanel* libs = form.LibraryPanel();
  ASSERT_EQ(libs->DevTypes().Rows().size(), 1u);
  EXPECT_EQ(libs->DevTypes().Rows()[0].Name, "Computing");
  EXPECT_EQ(libs->DevTypes().Rows()[0].Id, 34942);
  EXPECT_EQ(libs->DevTypes().Types().size(), 129u);
  TDevTypePanel* picker = form.ObjectPanels()->DevTypePanel();
  EXPECT_EQ(picker->TypeCount(), 129);
  EXPECT_EQ(ReadText(folder / "vexolumen 2.ini").find("[Libraries]"), std::string::npos);

  // The user opens the device panel, picks "firewall" and clicks the floor in the middle of the view.
  QWidget* view = form.OpenGLPanel();
  auto settle = [&form](int frames) {
    const uint64_t f = form.FramesDrawn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.FramesDrawn() >= f + uint64_t(frames); }, 30000));
  };
  form.SetEditMode(3, 0);
  form.findChild<QToolButton*>("ShowDevPanelBt")->click();
  ASSERT_TRUE(picker->isVisible());
  QTreeWidgetItem* item = picker->ObjListView()->findItems("firewall", Qt::MatchExactly | Qt::MatchRecursive).value(0);
  ASSERT_NE(item, nullptr);
  picker->ObjListView()->setCurrentItem(item);
  EXPECT_EQ(form.ObjectPanels()->ChosenDevType(), 34942u * 65536 + 64600);
  ASSERT_FALSE(picker->isVisible());
  const QPoint centre(view->width() / 2, view->height() / 2);
  settle(3);
  QTest::mouseMove(view, centre);
  settle(3);
  QTest::mouseClick(view, Qt::LeftButton, {}, centre);
  settle(5);
  PObj device = nullptr;
  for (Work->ObjList->First(); !Work->ObjList->Eof(); Work->ObjList->Next())
    if (static_cast<PObj>(Work->ObjList->Current())->Kind == KndDevice) device = static_cast<PObj>(Work->ObjList->Current());
  ASSERT_NE(device, nullptr) << "the click on the floor placed no device";
  EXPECT_EQ(device->UID, 34942u * 65536 + 64600);
  // The front face, just above the clicked point, shows the firewall's red pictogram.
  form.SetEditMode(0, 0);
  settle(3);
  const QImage img = form.OpenGLPanel()->grabFramebuffer();
  const double dpr = view->devicePixelRatio();
  const QPoint face(int(centre.x() * dpr), int((centre.y() - 25) * dpr));
  EXPECT_GT(RedShare(img, face, 20), 0.3) << "the device does not show its type's picture";
  ScriptedTaskDialogs().Answer(TdResultNo);  // the device is abandoned
  form.close();
}

TEST_F(MainWindow, ADamagedLibraryOfTheStartListIsReportedAndKept) {
  const fs::path folder = FConfig / "Vexolumen" / "Vexolumen 2";
  fs::create_directories(folder);
  const fs::path damaged = folder / "damaged.kvl";
  { std::ofstream(damaged, std::ios::binary) << "this is no library"; }
  TResource builtin = FindResource("LibComputing");
  ASSERT_TRUE(builtin);
  const fs::path good = folder / "good.kvl";
  { std::ofstream(good, std::ios::binary).write(reinterpret_cast<const char*>(builtin.Data), std::streamsize(builtin.Size)); }
  { std::ofstream(folder / "vexolumen 2.ini") << "[General]\nVersion=020000\n[Libraries]\n1=" << damaged.string()
                                               << "\n2=" << good.string() << "\n"; }
  SetMessageBoxes(&RecordedMessageBoxes());  // a modal box would wait for a click
  RecordedMessageBoxes().Take();
  {
    TMainForm form;
    Ready(form);
    const auto boxes = RecordedMessageBoxes().Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, "Error library \"damaged.kvl\", cannot decompress data");
    EXPECT_EQ(boxes[0].Caption, "Vexolumen");
    EXPECT_EQ(form.LibraryPanel()->DevTypes().Rows().size(), 1u);
    // Listed as not loaded, for the user to remove; the settings file keeps it.
    EXPECT_EQ(form.LibraryPanel()->LibListView()->topLevelItemCount(), 2);
    const std::string ini = ReadText(folder / "vexolumen 2.ini");
    EXPECT_EQ(ReadStartSettings((folder / "vexolumen 2.ini").string()).Libraries,
              (std::vector<std::string>{damaged.string(), good.string()}))
        << ini;
    form.close();
  }
  InstallQtPlatform();
}

TEST_F(MainWindow, VideoDisplaysPlayPauseWithPAndCloseQuickly) {
  // A magenta video, so that the screen is easy to find in the picture.
  const fs::path vid = FConfig / "magenta.vid";
  {
    std::vector<uint8_t> magenta(64 * 36 * 3);
    for (size_t i = 0; i < magenta.size(); i += 3) magenta[i] = magenta[i + 2] = 255;
    const auto jpeg = EncodeVidFrame(magenta.data(), 64, 36, 64 * 3);
    TVidWriter wr;
    ASSERT_TRUE(wr.Create(vid.string(), 64, 36, 40000));
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(wr.Append(jpeg.data(), jpeg.size()));
    ASSERT_TRUE(wr.Close());
  }
  TMainForm form;
  Ready(form);
  ASSERT_NE(Video, nullptr);
  std::vector<PObj> displays;
  {
    TGlGuard guard(form.OpenGLPanel());
    for (int i = 0; i < 5; ++i)
      displays.push_back(Work->CreateDisplay(false, {i * 600.0, i * 900.0, 0}, 180, true, true, true, DisKndVideo, "",
                                             "", vid.string(), "", 0, 0));
  }
  for (PObj d : displays) ASSERT_NE(d, nullptr);
  PVid v = Work->DisplayVideo(*displays[0]);
  ASSERT_NE(v, nullptr);
  // The threads' hand-offs and the frames arrive through the window's own event loop.
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->Play && v->FrameCount > 3; }, 30000));
  const QImage img = form.OpenGLPanel()->grabFramebuffer();
  int magenta = 0;
  for (int y = 0; y < img.height(); y += 2)
    for (int x = 0; x < img.width(); x += 2) {
      const QColor c(img.pixel(x, y));
      magenta += c.red() > 200 && c.blue() > 200 && c.green() < 60;
    }
  EXPECT_GT(magenta, 500) << "the video on the screen";

  // "p" pauses the videos with the scene, and resumes them.
  QWidget* view = form.OpenGLPanel();
  QTest::keyClick(view, Qt::Key_P);
  EXPECT_TRUE(Video->PauseSys());
  EXPECT_TRUE(Work->PauseSys());
  const int64_t held = v->FrameCount;
  QTest::qWait(300);
  EXPECT_EQ(v->FrameCount, held);
  QTest::keyClick(view, Qt::Key_P);
  EXPECT_FALSE(Video->PauseSys());
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->FrameCount > held; }, 10000));

  // Closing with five videos playing.
  const auto t0 = std::chrono::steady_clock::now();
  form.close();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  EXPECT_EQ(Video, nullptr);
}

TEST_F(MainWindow, AboutWritesTheDriverLinesAndShowsTheBoxWhileTheViewGoesOn) {
  TMainForm form;
  Ready(form);
  ASSERT_NE(Land, nullptr);
  Land->ClearMsgsNow();
  // Closes the box once the view has drawn a few frames under it; a box that stays open fails the
  // test instead of hanging it.
  struct TWatch {
    bool Seen = false, Modal = false, OnTop = false;
    uint64_t FramesAtShow = 0, FramesUnder = 0;
  } watch;
  QTimer poll;
  const auto t0 = std::chrono::steady_clock::now();
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!AboutForm) return;
    if (!watch.Seen) {
      watch.Seen = true;
      watch.Modal = QApplication::activeModalWidget() == AboutForm;
      watch.OnTop = AboutForm->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
                    AboutForm->windowFlags().testFlag(Qt::FramelessWindowHint);
      watch.FramesAtShow = form.FramesDrawn();
    }
    watch.FramesUnder = form.FramesDrawn() - watch.FramesAtShow;
    if (watch.FramesUnder >= 5 || std::chrono::steady_clock::now() - t0 > std::chrono::seconds(30))
      AboutForm->CloseBt->click();
  });
  poll.start(20);
  form.findChild<QToolButton*>("AboutBt")->click();  // returns when the box has closed
  EXPECT_TRUE(watch.Seen);
  EXPECT_TRUE(watch.Modal);
  EXPECT_TRUE(watch.OnTop);
  EXPECT_GE(watch.FramesUnder, 5u) << "the frame loop goes on under the modal box";
  EXPECT_EQ(AboutForm, nullptr);

  // The driver's lines, read through the view's context: a real version, vendor and renderer.
  const std::vector<TMsgInfo> msgs = Land->Messages();
  ASSERT_EQ(msgs.size(), 3u);
  const char* prefixes[] = {"OpenGL version: ", "Graphics vendor: ", "Graphics card: "};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(msgs[i].Text.rfind(prefixes[i], 0), 0u) << msgs[i].Text;
    EXPECT_GT(msgs[i].Text.size(), std::string(prefixes[i]).size()) << msgs[i].Text;
  }
  EXPECT_TRUE(msgs[0].Text.size() > 16 && std::isdigit(static_cast<unsigned char>(msgs[0].Text[16]))) << msgs[0].Text;
  EXPECT_FLOAT_EQ(msgs[0].Color.B, 0.2f);  // yellow, then green
  EXPECT_FLOAT_EQ(msgs[1].Color.R, 0.2f);

  // A double click on the project panel's "Logo image file" opens it too.
  form.ProjectCommands()->Panel()->Expand();
  QLabel* logo = form.findChild<QLabel*>("Label59");
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->text(), "Logo image file");
  ASSERT_TRUE(QTest::qWaitFor([&] { return logo->isVisible(); }, 5000));
  watch = TWatch{};
  Land->ClearMsgsNow();
  QTest::mouseDClick(logo, Qt::LeftButton);
  EXPECT_TRUE(watch.Seen);
  EXPECT_EQ(Land->Messages().size(), 3u);
  poll.stop();
  form.close();
}

TEST_F(MainWindow, TheMainPanelsTogglesActOnTheirStateHoweverItWasChanged) {
  TMainForm form;
  Ready(form);
  auto* move = form.findChild<QToolButton*>("MoveObjBt");
  auto* del = form.findChild<QToolButton*>("DeleteObjBt");
  auto* light = form.findChild<QToolButton*>("CameraLightBt");
  auto* nodes = form.findChild<QToolButton*>("ShowNodesBt");
  for (TToggleWay way : AllToggleWays) {
    SCOPED_TRACE(ToggleWayName(way));
    ASSERT_TRUE(ChangeToggle(move, way));
    EXPECT_EQ(Work->Act, ActMoveObj);
    ASSERT_TRUE(ChangeToggle(del, way));  // one group: Delete replaces Move
    EXPECT_EQ(Work->Act, ActDeleteObj);
    EXPECT_FALSE(move->isChecked());
    ASSERT_TRUE(ChangeToggle(del, way));
    EXPECT_EQ(Work->Act, ActNone);
    ASSERT_TRUE(ChangeToggle(light, way));
    EXPECT_FALSE(LightEnabled[0]);
    ASSERT_TRUE(ChangeToggle(light, way));
    EXPECT_TRUE(LightEnabled[0]);
    ASSERT_TRUE(ChangeToggle(nodes, way));
    EXPECT_FALSE(Work->ShowNodes());
    ASSERT_TRUE(ChangeToggle(nodes, way));
    EXPECT_TRUE(Work->ShowNodes());
  }
  ProjectModified.store(false);
  form.close();
}

// No test of this program waits on a task dialog, also after a test installed the Qt platform again
// (the menu tests close modified projects too): before each test the dialogs answer what the test
// queues, and nothing queued means "cannot be shown".
class TScriptedDialogsForEachTest : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    SetTaskDialogs(&ScriptedTaskDialogs());
    ScriptedTaskDialogs().Take();
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InstallQtPlatform();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new TScriptedDialogsForEachTest);
  int rc = RUN_ALL_TESTS();
  UninstallQtPlatform();
  return rc;
}
