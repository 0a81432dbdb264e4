// Recording the camera route through the main window on a real X display (Xvfb), with the real GL
// view and the real FFmpeg: one lap becomes an AVI file that FFmpeg reads back; a start that is
// refused or cancelled changes nothing; a stop click and the lap end together complete once; closing
// the window while recording finishes the file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/main/gl_panel.h"
#include "app/main/main_form.h"
#include "app/main/panels/route_panel.h"
#include "app/main/project_commands.h"
#include "app/main/record_commands.h"
#include "base/support.h"
#include "engine/gl/glview.h"
#include "engine/model/work.h"
#include "engine/route/route.h"
#include "engine/view/camera.h"
#include "engine/view/keyboard.h"
#include "engine/view/land.h"
#include "platform/message_box.h"
#include "platform/open_url.h"
#include "platform/qt/qt_platform.h"
#include "platform/task_dialog.h"
#include "tests/support/avi_probe.h"
#include "tests/support/toggle_ways.h"
#include "video/off_render.h"

namespace fs = std::filesystem;

namespace {

class RecordWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    FConfig = fs::temp_directory_path() / ("vx-record-" + std::to_string(::getpid()));
    fs::remove_all(FConfig);
    fs::create_directories(FConfig / "out");
    setenv("XDG_CONFIG_HOME", FConfig.c_str(), 1);
    SetMessageBoxes(&RecordedMessageBoxes());  // a modal box would wait for a click
    RecordedMessageBoxes().Take();
  }
  void TearDown() override {
    RecordedMessageBoxes().Take();
    InstallQtPlatform();
    fs::remove_all(FConfig);
  }
  fs::path Out(const char* name) const { return FConfig / "out" / name; }
  int FilesInOut() const {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(FConfig / "out")) ++n;
    return n;
  }
  // A video left by an earlier recording.
  fs::path OldVideo() const {
    const fs::path avi = Out("old.avi");
    std::ofstream(avi, std::ios::binary) << "an older video";
    return avi;
  }
  // A start that ended before recording: nothing runs, nothing is locked, the old video stays alone.
  void ExpectNothingStarted(TMainForm& form, const fs::path& old) const {
    TRecordCommands* rc = form.RecordCommands();
    EXPECT_FALSE(rc->Active());
    EXPECT_EQ(OffRender, nullptr);
    EXPECT_FALSE(rc->VideoCreateBt->isChecked());
    EXPECT_TRUE(form.Timer().IsStarted.load());
    EXPECT_TRUE(rc->VideoFileEdit->isEnabled());
    EXPECT_FALSE(Route->State().Playing);
    EXPECT_EQ(FilesInOut(), 1);
    std::ifstream in(old, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "an older video");
  }
  fs::path FConfig;
};

void Ready(TMainForm& form) {
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Initialized() && form.FramesDrawn() > 0; }, 60000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.LeftPanelGroup()->isEnabled(); }, 60000));
  form.OpenGLPanel()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.OpenGLPanel()->hasFocus(); }, 5000));
}

// The user camera looking level along +Y from Src.
void PlaceCamera(cCamera& cam, const TVertex& src) {
  std::lock_guard<std::recursive_mutex> g(cam.PoseLock);
  cam.Src = src;
  cam.AngH = 0.0;
  cam.AngV = 0.0;
  cam.Dist = 300.0;
  cam.VelFw = cam.VelLt = cam.VelVt = 0;
  cam.CalcUserDest();
}

struct TWayPoint {
  TVertex Src, Dst;
  double AngH = 0.0;
};

void AddRoute(TMainForm& form, const std::vector<TWayPoint>& points) {
  TRoutePanel* panel = form.RoutePanel();
  for (size_t i = 0; i < points.size(); ++i)
    panel->FillRouteList(
        Route->AddPoint(points[i].Src, points[i].Dst, points[i].AngH, 0, 0, "", i + 1 == points.size()), -1);
  panel->UpdateRouteButtons();
}

// Update steps of one lap from the camera's pose, counted on a route player of the test's own:
// the lap ends in the last of them. Percents, when given, gets the route's progress after each
// drawn step (0, 2, 4, ...): what the recording shows with its frames 1, 2, 3, ...
int StepsOfOneLap(const TVertex& eye, const std::vector<TWayPoint>& points, std::vector<int>* Percents = nullptr) {
  cCamera cam("");
  cam.Init({eye, 0.0, 0.0, 300.0}, {{1500, 1500, 500}, -11.0, 225.0, 300.0});
  PlaceCamera(cam, eye);
  cRoute route(&cam);
  route.Init();
  bool lap = false;
  route.SetOnReStart([&lap] { lap = true; });
  for (size_t i = 0; i < points.size(); ++i)
    route.AddPoint(points[i].Src, points[i].Dst, 0, 0, 0, "", i + 1 == points.size());
  route.PlayRoute(true);
  int steps = 0;
  while (!lap && steps < 1000000) {
    route.Update();
    if (Percents && steps % 2 == 0 && !lap) Percents->push_back(route.Progress());
    ++steps;
  }
  return steps;
}

int Count(const std::vector<TMsgInfo>& msgs, const std::string& text) {
  int n = 0;
  for (const TMsgInfo& m : msgs) n += m.Text == text;
  return n;
}

// Pixels clearly of one primary colour (0 red, 1 green, 2 blue), however dim, in the rows [y0, y1)
// and the columns [x0, x1) of a picture (top row first, RGB).
int PrimaryPixels(const std::vector<uint8_t>& rgb, int width, int c, int y0, int y1, int x0, int x1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
      n += p[c] > 25 && p[c] > 2 * p[(c + 1) % 3] && p[c] > 2 * p[(c + 2) % 3];
    }
  return n;
}

int RedPixels(const std::vector<uint8_t>& rgb, int width, int y0, int y1) {
  return PrimaryPixels(rgb, width, 0, y0, y1, 0, width);
}

}  // namespace

TEST_F(RecordWindow, OneLapBecomesAnUprightXvidAviAndTheKeysMoveTheCameraAfterwards) {
  TMainForm form;
  Ready(form);
  TRecordCommands* rc = form.RecordCommands();
  TRoutePanel* panel = form.RoutePanel();
  auto* play = panel->findChild<QToolButton*>("RoutePlayBt");
  EXPECT_FALSE(rc->VideoCreateBt->isEnabled()) << "no route points yet";

  // A red ball high in front of a short route flown level along +Y.
  {
    TGlGuard guard(form.OpenGLPanel());
    ASSERT_NE(Work->CreateNode(false, {0, 0, 360}, 0, 60.0, "", false, 0, 0), nullptr);
  }
  const TVertex eye{-60, -600, 200};
  const std::vector<TWayPoint> points{{{-60, -600, 200}, {-60, 0, 200}}, {{60, -600, 200}, {60, 0, 200}}};
  PlaceCamera(*Camera, eye);
  AddRoute(form, points);
  EXPECT_TRUE(rc->VideoCreateBt->isEnabled());
  const int steps = StepsOfOneLap(eye, points);
  // Steps 0, 2, 4, ... are drawn; the one that ends the lap records nothing.
  const int frames = steps / 2;
  ASSERT_GT(frames, 10);

  const fs::path avi = Out("lap.avi");
  rc->VideoWidthEdit->setText("320");
  rc->VideoHeightEdit->setText("240");
  rc->VideoFileEdit->setText(QString::fromStdString(avi.string()));
  ASSERT_TRUE(rc->VideoXvidCheck->isChecked());
  ScriptedTaskDialogs().Answer(TdResultYes);
  rc->VideoCreateBt->click();
  const auto asked = ScriptedTaskDialogs().Take();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Instruction, "Creation of animation video.");
  ASSERT_TRUE(rc->Active()) << (RecordedMessageBoxes().Take().empty() ? "" : "a message box was shown");

  // While recording: the timer stopped, the controls locked, the progress shown, the keys paused,
  // opening and creating a project refused.
  EXPECT_FALSE(form.Timer().IsStarted.load());
  EXPECT_TRUE(rc->VideoCreateBt->isChecked());
  EXPECT_TRUE(play->isChecked());
  EXPECT_FALSE(play->isEnabled());
  EXPECT_FALSE(rc->VideoFileEdit->isEnabled());
  EXPECT_FALSE(rc->VideoXvidCheck->isEnabled());
  EXPECT_TRUE(rc->WaitPanel()->isVisible());
  EXPECT_TRUE(Keyboard->PauseKey());
  QTest::keyPress(form.OpenGLPanel(), Qt::Key_Up);
  EXPECT_FALSE(Camera->Ctrl.KeyUp) << "a key would move the camera in the video";
  QTest::keyRelease(form.OpenGLPanel(), Qt::Key_Up);
  ASSERT_TRUE(QTest::qWaitFor([&] { return OffRender && OffRender->CurFrame() >= 3; }, 60000));
  EXPECT_TRUE(rc->WaitPanel()->text().startsWith("RENDERING ANIMATION ")) << rc->WaitPanel()->text().toStdString();
  for (const char* bt : {"NewBt", "LoadProjectBt"}) {
    form.findChild<QPushButton*>(bt)->click();
    const auto boxes = RecordedMessageBoxes().Take();
    ASSERT_EQ(boxes.size(), 1u) << bt;
    EXPECT_EQ(boxes[0].Text, "A video is being recorded: stop the recording before opening or starting a project.");
  }
  EXPECT_EQ(Route->Count(), 2);
  EXPECT_TRUE(rc->Active());

  // The lap ends the recording.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rc->Active() && form.Timer().IsStarted.load(); }, 300000));
  QTest::qWait(100);
  EXPECT_TRUE(RecordedMessageBoxes().Take().empty());
  EXPECT_EQ(Count(Land->Messages(), "ANIMATION COMPLETED"), 1);
  EXPECT_EQ(OffRender, nullptr);
  EXPECT_FALSE(rc->VideoCreateBt->isChecked());
  EXPECT_TRUE(rc->VideoCreateBt->isEnabled());
  EXPECT_FALSE(play->isChecked());
  EXPECT_TRUE(play->isEnabled());
  EXPECT_FALSE(Route->State().Playing);
  EXPECT_TRUE(rc->VideoFileEdit->isEnabled());
  EXPECT_FALSE(rc->WaitPanel()->isVisible());
  EXPECT_EQ(Land->WinWidth(), GlView.Width);
  EXPECT_EQ(Land->WinHeight(), GlView.Height);

  const TAviProbe p = ProbeAvi(avi.string());
  ASSERT_TRUE(p.Ok) << p.Error;
  EXPECT_EQ(p.Format, "avi");
  EXPECT_EQ(p.Streams, 1);
  EXPECT_EQ(p.VideoStreams, 1);
  EXPECT_EQ(p.Codec, "mpeg4");
  EXPECT_EQ(p.Tag, StrToFourCC("XVID"));
  EXPECT_EQ(double(p.RateNum) / p.RateDen, 50.0);
  EXPECT_EQ(p.Width, 320);
  EXPECT_EQ(p.Height, 240);
  EXPECT_EQ(p.Packets, frames);
  EXPECT_EQ(p.Decoded, frames);
  EXPECT_EQ(FilesInOut(), 1) << "a temporary file was left";
  // Upright: the ball above the eye is in the upper half of the picture.
  ASSERT_EQ(p.First.size(), size_t(320 * 240 * 3));
  EXPECT_GT(RedPixels(p.First, 320, 0, 120), 60);
  EXPECT_LT(RedPixels(p.First, 320, 120, 240), 20);

  // The keys move the camera again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.OpenGLPanel()->hasFocus(); }, 5000));
  EXPECT_FALSE(Keyboard->PauseKey());
  TVertex before;
  {
    std::lock_guard<std::recursive_mutex> g(Camera->PoseLock);
    before = Camera->Src;
  }
  QTest::keyPress(form.OpenGLPanel(), Qt::Key_Up);
  const uint64_t f0 = form.FramesDrawn();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.FramesDrawn() > f0 + 10; }, 30000));
  QTest::keyRelease(form.OpenGLPanel(), Qt::Key_Up);
  {
    std::lock_guard<std::recursive_mutex> g(Camera->PoseLock);
    EXPECT_GT(Camera->Src.Y, before.Y + 5.0);
  }
  ProjectModified.store(false);
  form.close();
}

TEST_F(RecordWindow, ARefusedOrCancelledStartChangesNothing) {
  TMainForm form;
  Ready(form);
  TRecordCommands* rc = form.RecordCommands();
  const fs::path avi = OldVideo();

  struct TCase {
    const char* What;
    int Points;
    const char* Width;
    const char* Height;
    bool File;
    bool Xvid;
    std::vector<int> Answers;  // of the task dialogs
    const char* Message;
  };
  const TCase cases[] = {
      {"one point", 1, "320", "240", true, true, {}, "You need to have at least two route points to continue..."},
      {"no file", 2, "320", "240", false, true, {}, "Please select the destination file..."},
      {"odd height", 2, "320", "239", true, true, {}, "The frame size 320 x 239 cannot be recorded: each side must be an even number of pixels from 16 to "},
      {"confirmation No", 2, "320", "240", true, true, {TdResultNo}, nullptr},
      {"options cancelled", 2, "320", "240", true, false, {TdResultYes}, "Operation canceled."},
  };
  bool optionsAsked = false;
  rc->AskOptions = [&optionsAsked](TCompressOptions&) {
    optionsAsked = true;
    return false;
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    form.RoutePanel()->ClearRoute();
    std::vector<TWayPoint> points;
    for (int i = 0; i < c.Points; ++i) points.push_back({{double(100 * i), -600, 200}, {double(100 * i), 0, 200}});
    AddRoute(form, points);
    rc->VideoWidthEdit->setText(c.Width);
    rc->VideoHeightEdit->setText(c.Height);
    rc->VideoFileEdit->setText(c.File ? QString::fromStdString(avi.string()) : QString());
    rc->VideoXvidCheck->setChecked(c.Xvid);
    for (int a : c.Answers) ScriptedTaskDialogs().Answer(a);
    optionsAsked = false;

    rc->VideoCreateBt->click();
    QTest::qWait(50);
    const auto boxes = RecordedMessageBoxes().Take();
    if (c.Message) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].Text.rfind(c.Message, 0), 0u) << boxes[0].Text;
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    EXPECT_EQ(ScriptedTaskDialogs().Take().size(), c.Answers.size());
    EXPECT_EQ(optionsAsked, !c.Xvid);
    ExpectNothingStarted(form, avi);
  }
  // A new project, and then an opened one, bring the frame size, the file and the codec box back as
  // at start.
  const std::string saved = Out("empty.kvp").string();
  for (const bool open : {false, true}) {
    SCOPED_TRACE(open ? "Open" : "New");
    rc->VideoWidthEdit->setText("320");
    rc->VideoFileEdit->setText(QString::fromStdString(avi.string()));
    rc->VideoXvidCheck->setChecked(false);
    ProjectModified.store(false);
    std::string message;
    if (open) {
      ASSERT_EQ(form.ProjectCommands()->LoadProject(saved, message), PrjLoaded) << message;
    } else {
      form.ProjectCommands()->NewProject();
    }
    EXPECT_EQ(rc->VideoWidthEdit->text(), "1280");
    EXPECT_EQ(rc->VideoHeightEdit->text(), "720");
    EXPECT_TRUE(rc->VideoFileEdit->text().isEmpty());
    EXPECT_TRUE(rc->VideoXvidCheck->isChecked());
    EXPECT_FALSE(rc->VideoCreateBt->isEnabled());
    if (!open) {
      ASSERT_TRUE(form.ProjectCommands()->WriteProjectFile(saved, message)) << message;
    }
  }
  form.close();
}

TEST_F(RecordWindow, TheXvidQuestionsAnswersEachDoWhatTheySay) {
  TMainForm form;
  Ready(form);
  TRecordCommands* rc = form.RecordCommands();
  const fs::path avi = OldVideo();
  AddRoute(form, {{{0, -600, 200}, {0, 0, 200}}, {{100, -600, 200}, {100, 0, 200}}});
  rc->VideoFileEdit->setText(QString::fromStdString(avi.string()));
  rc->XvidInstalled = [] { return 0; };
  bool optionsAsked = false;
  rc->AskOptions = [&optionsAsked](TCompressOptions&) {
    optionsAsked = true;
    return false;
  };
  std::vector<std::vector<std::string>> launched;
  SetProgramLauncher([&launched](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  });

  struct TCase {
    const char* What;
    std::vector<int> Answers;
    size_t Dialogs;       // shown: the question, then the confirmation when the start went on
    bool Options;         // another codec is asked for
    const char* Message;  // the box that ends the start
    bool XvidAfter;       // "Use default codec (Xvid)"
    bool Browser;         // the Xvid project's page opened
  };
  const TCase cases[] = {
      {"Yes: another codec", {TdResultYes, TdResultYes}, 2, true, "Operation canceled.", false, false},
      {"No: the download page", {TdResultNo}, 1, false, nullptr, true, true},
      {"Cancel", {TdResultCancel}, 1, false, nullptr, true, false},
      {"no answer: the start goes on", {TdResultNone}, 2, false, nullptr, true, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    rc->VideoXvidCheck->setChecked(true);
    for (int a : c.Answers) ScriptedTaskDialogs().Answer(a);
    optionsAsked = false;
    launched.clear();
    rc->VideoCreateBt->click();
    QTest::qWait(50);
    const auto dialogs = ScriptedTaskDialogs().Take();
    ASSERT_EQ(dialogs.size(), c.Dialogs);
    EXPECT_EQ(dialogs[0].Instruction, "The Xvid codec was not found on your system.");
    EXPECT_EQ(dialogs[0].Content,
              "Press <YES> if you want to select another codec and continue (not recomended). Otherwise you can "
              "press <NO> and download Xvid codec from https://www.xvid.com.");
    EXPECT_EQ(dialogs[0].Icon, 99);
    EXPECT_EQ(dialogs[0].Buttons, TdButtonYes | TdButtonNo | TdButtonCancel);
    if (c.Dialogs > 1) {
      EXPECT_EQ(dialogs[1].Instruction, "Creation of animation video.");
    }
    EXPECT_EQ(optionsAsked, c.Options);
    const auto boxes = RecordedMessageBoxes().Take();
    ASSERT_EQ(boxes.size(), c.Message ? 1u : 0u);
    if (c.Message) {
      EXPECT_EQ(boxes[0].Text, c.Message);
    }
    EXPECT_EQ(rc->VideoXvidCheck->isChecked(), c.XvidAfter);
    const std::vector<std::vector<std::string>> browser{{"xdg-open", "https://www.xvid.com"}};
    EXPECT_EQ(launched, c.Browser ? browser : decltype(browser){});
    ExpectNothingStarted(form, avi);
  }
  SetProgramLauncher({});
  form.close();
}

TEST_F(RecordWindow, ARecordingFliesOneLapFromTheFirstPointWhateverTheRouteDidBefore) {
  TMainForm form;
  Ready(form);
  TRecordCommands* rc = form.RecordCommands();
  TRoutePanel* panel = form.RoutePanel();
  auto* play = panel->findChild<QToolButton*>("RoutePlayBt");
  auto* pause = panel->findChild<QToolButton*>("RoutePauseBt");
  // A device with its blue face straight ahead of the first point; the second point looks away.
  {
    TGlGuard guard(form.OpenGLPanel());
    ASSERT_NE(Work->CreateDevice(false, {0, -100, 150}, 0, 40.0, "", "", 0, 0, 0, 0), nullptr);
  }
  const std::vector<TWayPoint> points{{{0, -250, 200}, {0, 0, 200}, 0.0},
                                      {{100, -275, 200}, {400, -275, 200}, 90.0},
                                      {{40, -325, 200}, {40, -625, 200}, 180.0}};
  AddRoute(form, points);
  std::vector<int> percents;  // of a lap flown from a fresh start at the first point
  const int frames = StepsOfOneLap(points[0].Src, points, &percents) / 2;
  ASSERT_GT(frames, 100);
  ASSERT_EQ(percents.size(), size_t(frames));

  // Played from elsewhere, paused on the way and stopped (the buttons pressed as a screen reader
  // and a script press them), then the second row viewed.
  ASSERT_TRUE(ChangeToggle(play, TToggleWay::AccessibleToggle));
  ASSERT_TRUE(QTest::qWaitFor([] { return Route->State().RteSpd > 0.3; }, 60000)) << "the route does not play";
  ASSERT_TRUE(ChangeToggle(pause, TToggleWay::AccessiblePress));
  ASSERT_TRUE(QTest::qWaitFor([] { return Route->State().Paused && Route->State().RteSpd == 0.0; }, 30000));
  ASSERT_TRUE(ChangeToggle(play, TToggleWay::SetChecked));
  EXPECT_FALSE(Route->State().Playing);
  ProjectModified.store(false);
  panel->RouteListView()->setCurrentItem(panel->RouteListView()->topLevelItem(1));
  panel->findChild<QToolButton*>("ShowCamPositionBt")->click();
  {
    std::lock_guard<std::recursive_mutex> g(Camera->PoseLock);
    EXPECT_EQ(Camera->Src.X, 100.0);
    EXPECT_EQ(Camera->AngH, 90.0);
  }
  EXPECT_FALSE(ProjectModified.load()) << "viewing a point changes nothing";

  // "Record video" pressed as a screen reader does; the progress is watched as it is shown.
  const fs::path avi = Out("lap.avi");
  rc->VideoWidthEdit->setText("160");
  rc->VideoHeightEdit->setText("120");
  rc->VideoFileEdit->setText(QString::fromStdString(avi.string()));
  std::vector<std::pair<int, int>> shown;  // percent, frame
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    static const QRegularExpression re("^RENDERING ANIMATION (\\d+)% \\(frame (\\d+)\\)$");
    const QRegularExpressionMatch m = re.match(rc->WaitPanel()->text());
    if (m.hasMatch() && (shown.empty() || shown.back().second != m.captured(2).toInt()))
      shown.emplace_back(m.captured(1).toInt(), m.captured(2).toInt());
  });
  watch.start(1);
  ScriptedTaskDialogs().Answer(TdResultYes);
  ASSERT_TRUE(ChangeToggle(rc->VideoCreateBt, TToggleWay::AccessibleToggle));
  ASSERT_EQ(ScriptedTaskDialogs().Take().size(), 1u);
  ASSERT_TRUE(rc->Active()) << (RecordedMessageBoxes().Take().empty() ? "" : "a message box was shown");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rc->Active(); }, 300000));
  watch.stop();
  EXPECT_TRUE(RecordedMessageBoxes().Take().empty());

  // One whole lap, from the first point's view: the device's face fills the middle of the first
  // picture.
  const TAviProbe p = ProbeAvi(avi.string());
  ASSERT_TRUE(p.Ok) << p.Error;
  EXPECT_EQ(p.Packets, frames);
  EXPECT_EQ(p.Decoded, frames);
  ASSERT_EQ(p.First.size(), size_t(160 * 120 * 3));
  EXPECT_GT(PrimaryPixels(p.First, 160, 2, 40, 80, 60, 100), 600) << "not the view from the first point";

  // The percentage is the share of that lap flown, frame by frame as from a fresh start: it grows
  // to 100 on the way back to the first point.
  ASSERT_GT(shown.size(), 20u);
  int mismatches = 0;
  for (const auto& [percent, frame] : shown) {
    ASSERT_TRUE(frame >= 1 && frame <= frames) << frame;
    if (percent != percents[size_t(frame - 1)] && mismatches++ < 5)
      ADD_FAILURE() << "frame " << frame << " shows " << percent << "%, the lap is " << percents[size_t(frame - 1)] << "% flown";
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_LE(percents.front(), 10);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  EXPECT_EQ(percents.back(), 100);
  EXPECT_FALSE(ProjectModified.load()) << "a recording changes nothing of the project";
  ProjectModified.store(false);
  form.close();
}

TEST_F(RecordWindow, AStopClickAndTheLapEndCompleteOnceAndClosingFinishesTheFile) {
  TMainForm form;
  Ready(form);
  TRecordCommands* rc = form.RecordCommands();
  // A long route: neither recording below reaches its end.
  PlaceCamera(*Camera, {0, -600, 200});
  AddRoute(form, {{{0, -600, 200}, {0, 0, 200}}, {{3000, -600, 200}, {3000, 0, 200}}});
  rc->VideoWidthEdit->setText("160");
  rc->VideoHeightEdit->setText("120");
  auto start = [&](const fs::path& avi) {
    rc->VideoFileEdit->setText(QString::fromStdString(avi.string()));
    ScriptedTaskDialogs().Answer(TdResultYes);
    rc->VideoCreateBt->click();
    ASSERT_TRUE(rc->Active());
    ASSERT_TRUE(QTest::qWaitFor([&] { return OffRender && OffRender->CurFrame() >= 8; }, 60000));
  };

  const fs::path first = Out("stopped.avi");
  start(first);
  // The user stops just as the route wraps around.
  rc->VideoCreateBt->click();
  rc->RouteReStart();
  const int recorded = OffRender->CurFrame();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rc->Active(); }, 30000));
  QTest::qWait(200);
  EXPECT_EQ(Count(Land->Messages(), "ANIMATION COMPLETED"), 1);
  EXPECT_TRUE(RecordedMessageBoxes().Take().empty());
  EXPECT_TRUE(form.Timer().IsStarted.load());
  TAviProbe p = ProbeAvi(first.string());
  ASSERT_TRUE(p.Ok) << p.Error;
  EXPECT_EQ(p.Packets, recorded);
  EXPECT_EQ(p.Width, 160);

  // Closing the window while recording finishes the file first.
  const fs::path second = Out("closed.avi");
  start(second);
  ProjectModified.store(false);
  form.close();
  EXPECT_EQ(Route, nullptr);
  EXPECT_TRUE(RecordedMessageBoxes().Take().empty());
  p = ProbeAvi(second.string());
  ASSERT_TRUE(p.Ok) << p.Error;
  EXPECT_GE(p.Packets, 8);
  EXPECT_EQ(p.Decoded, p.Packets);
  EXPECT_EQ(FilesInOut(), 2) << "a temporary file was left";
}
