// The route panel and the action panel on Qt's offscreen platform over a real scene, route player,
// camera and keyboard: the list mirrors the route, the buttons edit, play and show it, route files
// are imported and exported through a stand-in file dialog, and the action panel edits a point's
// script as rows.
#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/main/panels/action_panel.h"
#include "app/main/panels/route_panel.h"
#include "base/support.h"
#include "engine/model/work.h"
#include "engine/view/camera.h"
#include "engine/view/keyboard.h"
#include "engine/view/selection.h"
#include "platform/message_box.h"
#include "platform/overlay_sink.h"
#include "tests/app/panels_fixture.h"
#include "tests/support/gl_context.h"
#include "tests/support/toggle_ways.h"

namespace fs = std::filesystem;

namespace {

class RoutePanelTest : public testing::Test {
 protected:
  // Off-screen GL context of 64 by 64 pixels; SetUp stops the test at once when it could not be
  // made, printing its error.
  THeadlessGl gl{64, 64};
  std::unique_ptr<cWork> work;
  std::unique_ptr<cCamera> camera;
  std::unique_ptr<cRoute> route;
  std::unique_ptr<cKeyboard> keyboard;
  std::unique_ptr<QWidget> host;
  // Plain pointer into the widget tree under host; TearDown never deletes it and lets host.reset()
  // take the whole tree down.
  TRoutePanel* panel = nullptr;
  TActionPanel* actions = nullptr;
  fs::path dir;
  // The stand-in file dialog: the answer it gives and what it was asked.
  std::string nextFile;
  // One entry per call of AskFileName, in call order, so a test can read the title and save flag
  // of the last dialog from back().
  std::vector<TRouteFileDialog> asked;
  // Returned as is by AskText; std::nullopt is the cancelled box, and any string is handed to the
  // panel to parse.
  std::optional<std::string> nextText;
  // Filled by both dialog hooks with the keyboard's pause flag at the moment the dialog is asked,
  // so a test can check that every dialog ran with the keyboard paused.
  std::vector<bool> pausedInDialog;

  // The globals are set in dependency order: Camera before the route, whose constructor takes
  // Camera, and every global before the panel is built. TearDown undoes them in reverse.
  void SetUp() override {
    EnsureQtApp();
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    UpdateRate.store(100);
    camera = std::make_unique<cCamera>("");
    camera->Init({{0, -1500, 500}, -15.0, 0.0, 300.0}, {{1500, 1500, 500}, -11.0, 225.0, 300.0});
    Camera = camera.get();
    route = std::make_unique<cRoute>(Camera);
    route->Init();
    Route = route.get();
    // Raw allocation with no owning member; TearDown deletes it by hand and clears the global.
    Selection = new cSelection();
    Selection->Init();
    work = std::make_unique<cWork>();
    work->Init();
    work->InitProject();
    Work = work.get();
    keyboard = std::make_unique<cKeyboard>();
    Keyboard = keyboard.get();
    host = std::make_unique<QWidget>();
    host->resize(1200, 800);
    panel = new TRoutePanel(host.get(), host.get());
    panel->setGeometry(0, 0, 220, 500);
    panel->Expand();
    actions = panel->ActionPanel();
    // Both hooks capture this, so each call reads whatever nextFile or nextText the test set last;
    // an empty nextFile is how the import tests cancel.
    panel->AskFileName = [this](const TRouteFileDialog& d) {
      asked.push_back(d);
      pausedInDialog.push_back(Keyboard->PauseKey());
      return nextFile;
    };
    panel->AskText = [this](const std::string&, const std::string&, const std::string&) {
      pausedInDialog.push_back(Keyboard->PauseKey());
      return nextText;
    };
    host->show();
    // The process id in the name keeps test runs in parallel processes out of each other's files.
    dir = fs::temp_directory_path() / ("vx-route-panel-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // Clears the modified flag and drains recorded message boxes and overlay messages, so each
    // test counts only what it caused.
    ProjectModified.store(false);
    RecordedMessageBoxes().Take();
    TakeRecordedOverlayMessages();
  }

  // The host goes first, destroying both panels while Keyboard, Work, Selection, Route and Camera
  // still point at live objects; each global is then set to null before its owner is freed, so no
  // global is left dangling.
  void TearDown() override {
    host.reset();
    Keyboard = nullptr;
    keyboard.reset();
    Work = nullptr;
    work.reset();
    delete Selection;
    Selection = nullptr;
    Route = nullptr;
    route.reset();
    Camera = nullptr;
    camera.reset();
    fs::remove_all(dir);
    RecordedMessageBoxes().Take();
    TakeRecordedOverlayMessages();
  }

  QTreeWidget* List() const { return panel->RouteListView(); }
  // Looks the button up by object name anywhere under host. EXPECT_NE only records a failure and
  // still returns nullptr, so Click relies on the name existing, and tests that need to stop use
  // ASSERT_NE themselves.
  QAbstractButton* Button(const char* name) const {
    auto* b = host->findChild<QAbstractButton*>(name);
    EXPECT_NE(b, nullptr) << name;
    return b;
  }
  void Click(const char* name) const { Button(name)->click(); }
  // Texts of the eight list columns of top-level row r; the vector is empty when there is no such
  // row.
  std::vector<std::string> Row(int r) const {
    std::vector<std::string> t;
    QTreeWidgetItem* it = List()->topLevelItem(r);
    for (int c = 0; it && c < 8; ++c) t.push_back(it->text(c).toStdString());
    return t;
  }
  void Select(int r) const { List()->setCurrentItem(List()->topLevelItem(r)); }
  // Sets eye and angles under the camera's pose lock, then recomputes the destination from them,
  // so the panel's Add reads a consistent pose.
  void PlaceCamera(const TVertex& src, double angH, double angV) {
    std::lock_guard<std::recursive_mutex> g(Camera->PoseLock);
    Camera->Src = src;
    Camera->AngH = angH;
    Camera->AngV = angV;
    Camera->CalcUserDest();
  }
  // A point added as the project reader adds one: to the route, then to the list.
  PPnt AddPoint(const TVertex& src, uint32_t delay = 0, const std::string& script = "") {
    // The destination is put 300 units along Y from the eye, with both angles zero.
    PPnt p = route->AddPoint(src, {src.X, src.Y + 300, src.Z}, 0, 0, delay, script, true);
    panel->FillRouteList(p, -1);
    // Without this call the buttons would keep the enabled state they had for the old point count.
    panel->UpdateRouteButtons();
    return p;
  }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = (dir / name).string();
    // Binary mode writes the bytes exactly, so the "\r\n" endings in the route texts reach the
    // file unchanged on every platform.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Objects of the scene with chosen identifiers.
  PObj Lamp(uint16_t id) {
    // The X position is ten times the identifier, so Lamp(5) stands at X 50 and lamps with
    // different identifiers never share a place.
    PObj o = work->CreateLight(false, true, 6, {double(id) * 10, 0, 0}, 250, 0.6f, 0, id);
    EXPECT_NE(o, nullptr);
    return o;
  }
  PObj Display(uint16_t id, const std::string& name) {
    // Displays sit on the line Y 500, apart from the lamps on Y 0.
    PObj o = work->CreateDisplay(false, {double(id) * 10, 500, 0}, 0, false, false, false, DisKndVideo, name, "", "", "",
                                 0, id);
    EXPECT_NE(o, nullptr);
    return o;
  }
  // The action panel open on point p.
  void OpenActions(PPnt p) {
    // Rows carry the point ID in column 0 under Qt::UserRole, so the row is found by ID rather
    // than by its shown number; the last matching row is the one selected.
    for (int r = 0; r < List()->topLevelItemCount(); ++r)
      if (List()->topLevelItem(r)->data(0, Qt::UserRole).toUInt() == p->ID) Select(r);
    // The ASSERT_TRUE below ends only this helper on failure, not the calling test.
    Click("RouteActionPointBt");
    ASSERT_TRUE(actions->IsOpen());
  }
  std::vector<std::string> ActionRow(int r) const {
    std::vector<std::string> t;
    QTreeWidgetItem* it = actions->ActionListView()->topLevelItem(r);
    for (int c = 0; it && c < 5; ++c) t.push_back(it->text(c).toStdString());
    return t;
  }
  int ActionCount() const { return actions->ActionListView()->topLevelItemCount(); }
  void SelectAction(int r) const {
    actions->ActionListView()->setCurrentItem(actions->ActionListView()->topLevelItem(r));
  }
  // Matches the object table's ID column as text; when no row matches, the current selection is
  // left as it was.
  void SelectObject(uint16_t id) const {
    QTreeWidget* t = actions->ActionObjectsListView();
    for (int i = 0; i < t->topLevelItemCount(); ++i)
      if (t->topLevelItem(i)->text(1) == QString::number(id)) t->setCurrentItem(t->topLevelItem(i));
  }
  void ChooseRadio(QGroupBox* g, int index) const { actions->SetRadioIndex(g, index); }
};

// Each entry gives a button's object name, tooltip, whether it is checkable, and its enabled and
// hidden state on an empty route; every button also starts unchecked.
TEST_F(RoutePanelTest, ButtonsFollowTheListAndAddingTakesTheCamera) {
  struct {
    const char* Name;
    const char* Hint;
    bool Toggle, Enabled, Hidden;
  } const buttons[] = {
      {"RoutePlayBt", "Play / Stop camera animation", true, false, false},
      {"RoutePauseBt", "Pause / Resume camera animation", true, false, false},
      {"RouteResetBt", "Reset to the first step", false, false, false},
      {"ShowCamPositionBt", "Show this scene", false, false, false},
      {"RouteAddPointBt", "Add new scene or Replace the selected one", false, true, false},
      {"RouteExportBt", "Export route to file...", false, false, false},
      {"RouteShowBt", "Show / Hide route points", true, true, false},
      {"RouteDelayPointBt", "Edit stop delay for the selected scene", false, false, false},
      {"RouteActionPointBt", "Edit action script to be executed for the selected scene", false, false, false},
      {"RouteDeletePointBt", "Delete selected scene", false, false, false},
      {"RouteImportBt", "Import route from file...", false, true, false},
      {"RouteStepModeBt", "Select Step-by-step mode", true, true, true},
      {"RouteForwardBt", "Step forward", false, false, true},
      {"RoutePlay2Bt", "Play / Stop camera animation", true, false, false},
  };
  for (const auto& b : buttons) {
    QAbstractButton* w = Button(b.Name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->toolTip().toStdString(), b.Hint);
    EXPECT_EQ(w->isCheckable(), b.Toggle) << b.Name;
    EXPECT_EQ(w->isEnabled(), b.Enabled) << b.Name;
    // The visibility of RoutePlay2Bt is not checked here.
    if (std::string(b.Name) != "RoutePlay2Bt") {
      EXPECT_EQ(w->isHidden(), b.Hidden) << b.Name;
    }
    EXPECT_FALSE(w->isChecked()) << b.Name;
  }
  const QTreeWidgetItem* header = List()->headerItem();
  const char* const columns[] = {"#", "X", "Y", "Z", "Yaw [°]", "Pitch [°]", "Delay [ms]", "Action script"};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(header->text(c).toStdString(), columns[c]);

  // The camera's eye and angles become a new point at the end; the playing buttons come alive.
  PlaceCamera({12.34, -1500.0, 499.96}, 359.96, -15.04);
  // No row is selected, so Add appends a new point instead of replacing one.
  Click("RouteAddPointBt");
  ASSERT_EQ(route->Count(), 1);
  EXPECT_TRUE(ProjectModified.load());
  EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "12.3", "-1500.0", "500.0", "0.0", "-15.0", "0", ""}))
      << "one decimal, halves away from zero; a heading of 359.96 shows as 0.0";
  // One point is enough to enable these buttons, with no row selected.
  for (const char* name : {"RoutePlayBt", "RoutePlay2Bt", "RoutePauseBt", "RouteResetBt", "RouteExportBt",
                           "RouteForwardBt"})
    EXPECT_TRUE(Button(name)->isEnabled()) << name;
  for (const char* name : {"RouteDelayPointBt", "RouteDeletePointBt", "RouteActionPointBt", "ShowCamPositionBt"})
    EXPECT_FALSE(Button(name)->isEnabled()) << name << " needs a selected row";
  Select(0);
  for (const char* name : {"RouteDelayPointBt", "RouteDeletePointBt", "RouteActionPointBt", "ShowCamPositionBt"})
    EXPECT_TRUE(Button(name)->isEnabled()) << name;

  // A click below the last row selects nothing: Add then appends again.
  QTest::mouseClick(List()->viewport(), Qt::LeftButton, {}, QPoint(20, List()->viewport()->height() - 5));
  EXPECT_TRUE(List()->selectedItems().isEmpty());
  EXPECT_FALSE(Button("RouteDeletePointBt")->isEnabled());
  // Row numbers continue from the list, so the second point appended shows "2".
  PlaceCamera({100, 0, 300}, 90, 0);
  Click("RouteAddPointBt");
  EXPECT_EQ(route->Count(), 2);
  EXPECT_EQ(Row(1)[0], "2");
}

TEST_F(RoutePanelTest, ReplacingKeepsDelayAndScriptAndDeletingRenumbers) {
  AddPoint({0, 0, 100});
  PPnt second = AddPoint({100, 0, 100}, 1500, "5:ON;");
  AddPoint({200, 0, 100});
  // Step count before the move, compared with the rebuilt steps after the replace.
  const size_t steps = route->Steps().size();

  // A new pose for the second point; it replaces the point because row 1 is selected when Add is
  // clicked.
  PlaceCamera({150, 50, 250}, 45, -10);
  Select(1);
  Click("RouteAddPointBt");
  EXPECT_EQ(route->Count(), 3) << "the selected point is replaced, not added";
  EXPECT_EQ(second->Src.X, 150);
  EXPECT_EQ(second->AngH, 45);
  EXPECT_EQ(second->Delay, 1500u);
  EXPECT_EQ(second->Script, "5:ON;");
  EXPECT_EQ(Row(1), (std::vector<std::string>{"2", "150.0", "50.0", "250.0", "45.0", "-10.0", "1500", "5:ON;"}));
  EXPECT_NE(route->Steps().size(), steps) << "the steps are rebuilt from the moved point";

  // The camera jumps to a point's eye and angles; its distance stays.
  PlaceCamera({0, -1500, 500}, 0, 0);
  const double dist = Camera->Dist;
  Select(1);
  // Cleared so that the check after the double click sees only what looking at the point did.
  ProjectModified.store(false);
  // Column x 20 and the vertical centre of row 1 put the clicks on the second row.
  const QPoint row1(20, List()->visualItemRect(List()->topLevelItem(1)).center().y());
  QTest::mousePress(List()->viewport(), Qt::LeftButton, {}, row1);  // the double click's first press
  QTest::mouseDClick(List()->viewport(), Qt::LeftButton, {}, row1);
  EXPECT_EQ(Camera->Src.X, 150);
  EXPECT_EQ(Camera->AngH, 45);
  EXPECT_EQ(Camera->AngV, -10);
  EXPECT_EQ(Camera->Dist, dist);
  EXPECT_FALSE(ProjectModified.load()) << "looking at a point changes nothing of the project";

  // The ID is copied before the delete, so the lookup afterwards does not read through second.
  const uint32_t secondId = second->ID;
  Select(1);
  Click("RouteDeletePointBt");
  EXPECT_EQ(route->Count(), 2);
  EXPECT_EQ(route->FindPoint(secondId), nullptr);
  ASSERT_EQ(List()->topLevelItemCount(), 2);
  EXPECT_EQ(Row(0)[0], "1");
  EXPECT_EQ(Row(1)[0], "2");
  EXPECT_EQ(Row(1)[1], "200.0");
  // Deleting clears the selection, which is why each later delete selects row 0 again first.
  EXPECT_TRUE(List()->selectedItems().isEmpty());
  EXPECT_FALSE(Button("RouteDeletePointBt")->isEnabled());
  Select(0);
  Click("RouteDeletePointBt");
  Select(0);
  Click("RouteDeletePointBt");
  EXPECT_EQ(route->Count(), 0);
  // With no points left, playing, resetting and exporting are disabled again.
  for (const char* name : {"RoutePlayBt", "RoutePlay2Bt", "RoutePauseBt", "RouteResetBt", "RouteExportBt"})
    EXPECT_FALSE(Button(name)->isEnabled()) << name;
}

// Each case gives the text typed, the delay expected when accepted, and whether it is refused with
// a message. Blanks around a number are accepted, 4294967295 is the largest delay taken, and
// 4294967296, signs, fractions, letters and the empty text are refused.
TEST_F(RoutePanelTest, TheStopDelayIsAWholeNumberOfMilliseconds) {
  PPnt p = AddPoint({0, 0, 100}, 300);
  AddPoint({100, 0, 100});
  struct {
    std::optional<std::string> Answer;
    uint32_t Delay;
    bool Refused;
  } const cases[] = {
      {"2000", 2000, false}, {" 0 ", 0, false},    {"4294967295", 4294967295u, false},
      {"-5", 0, true},       {"abc", 0, true},     {"", 0, true},
      {"1.5", 0, true},      {"4294967296", 0, true}, {std::nullopt, 0, false},  // cancelled
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Answer.value_or("(cancel)"));
    // Taken afresh each round, because an accepted case leaves its delay on the point for the next
    // case.
    const uint32_t before = p->Delay;
    Select(0);
    ProjectModified.store(false);
    nextText = c.Answer;
    Click("RouteDelayPointBt");
    const auto messages = TakeRecordedOverlayMessages();
    if (!c.Answer || c.Refused) {
      EXPECT_EQ(p->Delay, before);
      EXPECT_FALSE(ProjectModified.load());
      // A refused answer gives exactly one overlay message; a cancelled box gives none.
      EXPECT_EQ(messages.size(), c.Refused ? 1u : 0u);
      if (c.Refused) {
        EXPECT_NE(messages[0].Text.find("Stop delay not changed"), std::string::npos);
      }
    } else {
      EXPECT_EQ(p->Delay, c.Delay);
      EXPECT_EQ(Row(0)[6], std::to_string(c.Delay));
      EXPECT_TRUE(ProjectModified.load());
      // The first step belongs to the first point, so its delay must match the one just typed.
      EXPECT_EQ(route->Steps().front().Dla, c.Delay) << "playback takes the new delay";
    }
  }
  // The keyboard was paused while the box was open and is back as it was.
  for (bool paused : pausedInDialog) EXPECT_TRUE(paused);
  // The pause flag is back to its value before the dialogs.
  EXPECT_FALSE(Keyboard->PauseKey());
}

TEST_F(RoutePanelTest, PlayPauseShowAndTheKeysGoThroughTheButtons) {
  auto* play = Button("RoutePlayBt");
  auto* play2 = Button("RoutePlay2Bt");
  auto* pause = Button("RoutePauseBt");
  // With no points this key press has nothing to play.
  panel->RoutePlayKey();
  EXPECT_FALSE(route->State().Playing) << "Space does nothing without way points";

  AddPoint({0, 0, 100});
  AddPoint({500, 0, 100});
  // Presses of the key cycle the route: the first starts it, the second pauses it and the third
  // resumes it.
  panel->RoutePlayKey();
  EXPECT_TRUE(route->State().Playing);
  EXPECT_TRUE(play->isChecked());
  EXPECT_TRUE(play2->isChecked());
  panel->RoutePlayKey();
  EXPECT_TRUE(route->State().Paused);
  EXPECT_TRUE(pause->isChecked());
  panel->RoutePlayKey();
  EXPECT_FALSE(route->State().Paused);
  EXPECT_FALSE(pause->isChecked());

  // The mode bar's button stops it, and the panel's button follows.
  play2->click();
  EXPECT_FALSE(route->State().Playing);
  EXPECT_FALSE(play->isChecked());
  play->click();
  EXPECT_TRUE(route->State().Playing);
  EXPECT_TRUE(play2->isChecked());
  pause->click();
  EXPECT_TRUE(route->State().Paused);
  play->click();  // up: stopped, and the pause button comes up with it
  EXPECT_FALSE(route->State().Playing);
  EXPECT_FALSE(pause->isChecked());

  // Starts from points hidden, so one toggle shows them and checks the button.
  panel->ToggleShowPoints();
  EXPECT_TRUE(route->ShowPoints());
  EXPECT_TRUE(Button("RouteShowBt")->isChecked());
  Click("RouteShowBt");
  EXPECT_FALSE(route->ShowPoints());

  // A new route replaces the old one: the playing one stops and the buttons come up.
  play->click();
  panel->ClearRoute();
  EXPECT_FALSE(route->State().Playing);
  EXPECT_FALSE(play->isChecked());
  EXPECT_FALSE(play->isEnabled());
  EXPECT_EQ(List()->topLevelItemCount(), 0);
}

TEST_F(RoutePanelTest, EveryToggleActsOnItsStateHoweverItWasChanged) {
  auto* play = Button("RoutePlayBt");
  auto* play2 = Button("RoutePlay2Bt");
  auto* pause = Button("RoutePauseBt");
  auto* show = Button("RouteShowBt");
  AddPoint({0, 0, 100});
  AddPoint({500, 0, 100});
  // Every way in AllToggleWays must give the same outcome, so the route's state follows the button
  // however its checked state was changed.
  for (TToggleWay way : AllToggleWays) {
    SCOPED_TRACE(ToggleWayName(way));
    ASSERT_TRUE(ChangeToggle(play, way));
    EXPECT_TRUE(route->State().Playing);
    EXPECT_TRUE(play2->isChecked());
    ASSERT_TRUE(ChangeToggle(pause, way));
    EXPECT_TRUE(route->State().Paused);
    ASSERT_TRUE(ChangeToggle(pause, way));
    EXPECT_FALSE(route->State().Paused);
    // The third toggle leaves the route paused, so the stop through play2 below is also seen to
    // release the pause.
    ASSERT_TRUE(ChangeToggle(pause, way));
    ASSERT_TRUE(ChangeToggle(play2, way));  // the mode bar's button stops it
    EXPECT_FALSE(route->State().Playing);
    EXPECT_FALSE(play->isChecked());
    EXPECT_FALSE(pause->isChecked());
    ASSERT_TRUE(ChangeToggle(play2, way));
    EXPECT_TRUE(route->State().Playing);
    EXPECT_TRUE(play->isChecked());
    ASSERT_TRUE(ChangeToggle(play, way));
    EXPECT_FALSE(route->State().Playing);
    EXPECT_FALSE(play2->isChecked());
    ASSERT_TRUE(ChangeToggle(show, way));
    EXPECT_EQ(route->ShowPoints(), show->isChecked());
    EXPECT_TRUE(show->isChecked());
    ASSERT_TRUE(ChangeToggle(show, way));
    EXPECT_FALSE(route->ShowPoints());
  }
}

TEST_F(RoutePanelTest, ExportWritesTheRouteFileAndImportReadsItBack) {
  // Coordinates and angles chosen so rounding shows in the file: 2.25 writes as 2.3 and a yaw of
  // 359.96 writes as 0.0.
  PPnt p = route->AddPoint({1, 2.25, 3}, {4, 5, 6}, 359.96, -15.04, 2000, "5:ON;+7:PLAY;", false);
  panel->FillRouteList(p, -1);
  panel->FillRouteList(route->AddPoint({-10, 0.05, 100}, {0, 0, 0}, 90, 0, 0, "", true), -1);
  panel->UpdateRouteButtons();

  const std::string file = (dir / "out.rte").string();
  nextFile = file;
  Click("RouteExportBt");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_TRUE(asked[0].Save);
  EXPECT_EQ(asked[0].Title, "Save route...");
  // One line per point: number, eye X Y Z, destination X Y Z, yaw, pitch, delay and script, tab
  // separated and ended by "\r\n", with one decimal on each coordinate and angle.
  EXPECT_EQ(Read(file),
            "1\t1.0\t2.3\t3.0\t4.0\t5.0\t6.0\t0.0\t-15.0\t2000\t5:ON;+7:PLAY;\r\n"
            "2\t-10.0\t0.1\t100.0\t0.0\t0.0\t0.0\t90.0\t0.0\t0\t\r\n");

  // Cancelled: nothing happens.
  nextFile.clear();
  // The empty file name from the hook is a cancelled dialog, so the route keeps its two points.
  Click("RouteImportBt");
  EXPECT_EQ(route->Count(), 2);

  // A file from elsewhere replaces the route and the list.
  nextFile = Write("in.rte", "1\t0\t0\t100\t0\t300\t100\t10\t-5\t250\t12:ON;\r\n2\t100,5\t0\t100\t0\t300\t100\t0\t0\t0\t\r\n"
                             "3\t200\t0\t100\t0\t300\t100\t0\t0\t0\t\r\n");
  ProjectModified.store(false);
  Click("RouteImportBt");
  EXPECT_EQ(asked.back().Title, "Open route...");
  EXPECT_FALSE(asked.back().Save);
  ASSERT_EQ(route->Count(), 3);
  ASSERT_EQ(List()->topLevelItemCount(), 3);
  EXPECT_EQ(Row(0), (std::vector<std::string>{"1", "0.0", "0.0", "100.0", "10.0", "-5.0", "250", "12:ON;"}));
  // The file wrote "100,5"; the reader takes the comma as the decimal mark.
  EXPECT_EQ(Row(1)[1], "100.5");
  EXPECT_TRUE(ProjectModified.load());
  // A good import shows no message box.
  EXPECT_TRUE(RecordedMessageBoxes().Take().empty());

  // A damaged file: told, and the route and the list stay as they were.
  const std::vector<std::string> before = Row(1);
  // The first file has a good first line and a bad number in the second; the second file is no
  // route at all. Both are rejected whole, with one box naming the file.
  for (const std::string& bytes : {std::string("1\t0\t0\t100\t0\t300\t100\t0\t0\t0\t\r\n2\tabc\t0\t0\t0\t0\t0\t0\t0\t0\t\r\n"),
                                  std::string("\x01\x02garbage\tno\r\n")}) {
    nextFile = Write("bad.rte", bytes);
    ProjectModified.store(false);
    Click("RouteImportBt");
    const auto boxes = RecordedMessageBoxes().Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].Text.find("bad.rte"), std::string::npos) << boxes[0].Text;
    EXPECT_EQ(route->Count(), 3);
    EXPECT_EQ(List()->topLevelItemCount(), 3);
    EXPECT_EQ(Row(1), before);
    EXPECT_FALSE(ProjectModified.load());
  }
  // A file that does not exist is reported in one box as well, and the route keeps its three
  // points.
  nextFile = (dir / "missing.rte").string();
  Click("RouteImportBt");
  EXPECT_EQ(RecordedMessageBoxes().Take().size(), 1u);
  EXPECT_EQ(route->Count(), 3);

  // Every dialog paused the keyboard, and every path set it back.
  ASSERT_FALSE(pausedInDialog.empty());
  for (bool paused : pausedInDialog) EXPECT_TRUE(paused);
  EXPECT_FALSE(Keyboard->PauseKey());
}

// ---- The action panel

TEST_F(RoutePanelTest, AScriptOpensAsRowsAndIsWrittenBackWithAFinalSemicolon) {
  // The lamp and two displays fill the object table and give the rows their types and display
  // names.
  Lamp(5);
  Display(7, "Lobby");
  Display(8, "Hall");
  // The text mixes a lowercase command, an empty item, a "+" prefix and a last item with no ";".
  PPnt p = AddPoint({0, 0, 100}, 1000, "5:on;;+7:PLAY;8:STOP");
  PPnt q = AddPoint({100, 0, 100}, 0, "5:OFF; \t");
  OpenActions(q);
  EXPECT_EQ(ActionCount(), 1) << "blanks after the last \";\" make no row";
  OpenActions(p);
  // Opening the panel pauses the keyboard, and closing it sets the flag back.
  EXPECT_TRUE(Keyboard->PauseKey()) << "typing in the panel never moves the camera";
  ASSERT_EQ(ActionCount(), 3) << "two \";\" in a row make no empty row";
  // The last column is "1" for an item with a "+" prefix and "0" for one without.
  EXPECT_EQ(ActionRow(0), (std::vector<std::string>{"Light", "5", "", "ON", "0"}));
  EXPECT_EQ(ActionRow(1), (std::vector<std::string>{"Display", "7", "Lobby", "PLAY", "1"}));
  EXPECT_EQ(ActionRow(2), (std::vector<std::string>{"Display", "8", "Hall", "STOP", "0"}));
  // The object table: lamps and displays, sorted by their type.
  QTreeWidget* objects = actions->ActionObjectsListView();
  ASSERT_EQ(objects->topLevelItemCount(), 3);
  EXPECT_EQ(objects->topLevelItem(0)->text(0), "Display");
  EXPECT_EQ(objects->topLevelItem(2)->text(0), "Light");
  // Their columns; "ID" and "Action" centred in the header as in the rows.
  struct {
    QTreeWidget* Table;
    std::vector<std::string> Captions;
  } const tables[] = {{actions->ActionListView(), {"Object Type", "ID", "Name", "Action"}},
                      {objects, {"Object Type", "ID", "Name"}}};
  for (const auto& t : tables) {
    for (int c = 0; c < int(t.Captions.size()); ++c) {
      SCOPED_TRACE(t.Captions[c]);
      EXPECT_EQ(t.Table->headerItem()->text(c).toStdString(), t.Captions[c]);
      // Only the "ID" and "Action" columns are centred, in the header and in the first row alike.
      const bool centred = t.Captions[c] == "ID" || t.Captions[c] == "Action";
      EXPECT_EQ((t.Table->headerItem()->textAlignment(c) & Qt::AlignHCenter) != 0, centred);
      EXPECT_EQ((t.Table->topLevelItem(0)->textAlignment(c) & Qt::AlignHCenter) != 0, centred);
    }
  }

  ProjectModified.store(false);
  // The rebuilt script has uppercase commands, no empty items and a ";" after each item, which is
  // why "8:STOP" gains one.
  actions->BuildActionScript();
  EXPECT_EQ(p->Script, "5:ON;+7:PLAY;8:STOP;");
  EXPECT_EQ(Row(0)[7], "5:ON;+7:PLAY;8:STOP;");
  EXPECT_TRUE(ProjectModified.load());
  EXPECT_EQ(route->Steps().front().Scr, p->Script) << "playback runs the new script";

  // Selecting a row shows its object, action and moment.
  SelectAction(1);
  EXPECT_EQ(objects->selectedItems().value(0)->text(1), "7");
  EXPECT_TRUE(actions->ActionVideosRadio()->isEnabled());
  EXPECT_FALSE(actions->ActionLightsRadio()->isEnabled());
  // The display radio group index 0 is PLAY, and mode index 1 is the "+" prefix, run at the end of
  // the delay.
  EXPECT_EQ(actions->RadioIndex(actions->ActionVideosRadio()), 0);
  EXPECT_EQ(actions->RadioIndex(actions->ActionModeRadio()), 1);
  // With an action row selected, the add button reads Modify and edits that row.
  EXPECT_EQ(Button("ActionAddBt")->text(), "Modify");
  EXPECT_TRUE(Button("ActionDeleteBt")->isEnabled());
  EXPECT_TRUE(Button("ActionMoveUpBt")->isEnabled());
  EXPECT_TRUE(Button("ActionMoveDwBt")->isEnabled());
  SelectAction(0);
  // The first row cannot move up.
  EXPECT_FALSE(Button("ActionMoveUpBt")->isEnabled());
  EXPECT_EQ(actions->RadioIndex(actions->ActionLightsRadio()), 0);

  Click("CloseActionPanel");
  EXPECT_FALSE(actions->IsOpen());
  EXPECT_FALSE(actions->isVisible());
  EXPECT_FALSE(Keyboard->PauseKey());
  EXPECT_EQ(p->Script, "5:ON;+7:PLAY;8:STOP;") << "closing keeps the last script";
}

TEST_F(RoutePanelTest, ItemsThePanelCannotShowAreKeptAsWritten) {
  // Identifier 3 goes to a device and 4464 to a lamp; 99 belongs to no object at all.
  Lamp(5);
  ASSERT_NE(work->CreateDevice(false, {300, 0, 0}, 0, 50, "Rack", "", 0, 0, 0, 3), nullptr);
  Lamp(4464);
  PPnt p = AddPoint({0, 0, 100}, 0, "99:ON; abc:x ;5:off;0:ON;70000:ON;3:ON;++5:ON;5");
  AddPoint({100, 0, 100});
  OpenActions(p);
  // Each of the eight items makes a row, even those the panel cannot act on.
  ASSERT_EQ(ActionCount(), 8);
  EXPECT_EQ(ActionRow(0)[0], "Unknown");
  EXPECT_EQ(ActionRow(2), (std::vector<std::string>{"Light", "5", "", "OFF", "0"}));
  // 70000 minus 65536 is 4464, the identifier shown on this row.
  EXPECT_EQ(ActionRow(4), (std::vector<std::string>{"Light", "4464", "", "ON", "0"})) << "70000 names 4464";
  EXPECT_EQ(ActionRow(5)[0], "Device");
  EXPECT_EQ(ActionRow(7), (std::vector<std::string>{"Light", "5", "", "", "0"})) << "no command: switched off";

  // An edit rewrites the script; what the panel does not act on stays where it was, as it was.
  SelectObject(5);
  Click("ActionAddBt");
  // The whole script is written again: kept items are trimmed and stay in their places, 70000 is
  // written as 4464, the bare "5" becomes "5:", and the new item comes last.
  EXPECT_EQ(p->Script, "99:ON;abc:x;5:OFF;0:ON;4464:ON;3:ON;++5:ON;5:;5:ON;");
  EXPECT_EQ(ActionRow(8), (std::vector<std::string>{"Light", "5", "", "ON", "0"}))
      << "a lamp added without choosing gets ON at the beginning of the delay";
  // The kept rows may be deleted and moved like any other.
  SelectAction(0);
  Click("ActionDeleteBt");
  SelectAction(0);
  // Row 0 is now "abc:x" after the delete, so moving it down puts it after "5:OFF".
  Click("ActionMoveDwBt");
  EXPECT_EQ(p->Script, "5:OFF;abc:x;0:ON;4464:ON;3:ON;++5:ON;5:;5:ON;");
}

// The panel lists an item as an action of a lamp exactly when the scene, running the item, switches
// that lamp.
TEST_F(RoutePanelTest, ThePanelActsOnAnItemExactlyWhenTheSceneDoes) {
  PObj lamp = Lamp(5);
  // 65541 and -65531 both differ from 5 by 65536, and 65536 differs from 0 by the same amount.
  for (const char* item : {"5:ON", "+5:ON", " 5 :ON", "70000:ON", "65541:ON", "-65531:ON", "+70000:ON", "++5:ON",
                           "+-5:ON", "65536:ON", "0:ON", "5x:ON", "abc:ON"}) {
    SCOPED_TRACE(item);
    // Both the route and the list are emptied, so each item is tested on a fresh single point.
    route->DeleteAllPoints();
    panel->ClearRoute();
    OpenActions(AddPoint({0, 0, 100}, 0, item));
    ASSERT_EQ(ActionCount(), 1);
    // A row the panel keeps as written carries a tooltip in column 0; a row the panel understands
    // has none.
    const bool kept = !actions->ActionListView()->topLevelItem(0)->toolTip(0).isEmpty();
    const bool listed = !kept && ActionRow(0)[0] == "Light" && ActionRow(0)[1] == "5";
    // The lamp is switched off first, so its Active state after execution shows only what this one
    // item did.
    work->TurnLight(lamp, false);
    work->ScriptAdd(item);
    work->ScriptExecute();
    EXPECT_EQ(listed, lamp->Lig->Active);
  }
}

TEST_F(RoutePanelTest, AddingModifyingMovingAndDeletingActions) {
  Lamp(5);
  Display(8, "Hall");
  PPnt p = AddPoint({0, 0, 100}, 1000);
  AddPoint({100, 0, 100});
  OpenActions(p);
  EXPECT_EQ(ActionCount(), 0);
  // Add needs a chosen object and Delete a selected row; neither exists yet.
  EXPECT_FALSE(Button("ActionAddBt")->isEnabled());
  EXPECT_FALSE(Button("ActionDeleteBt")->isEnabled());

  // Without a selected action row: deleting and moving tell the user.
  actions->ActionDeleteBtClick();
  actions->ActionMoveUpBtClick();
  auto boxes = RecordedMessageBoxes().Take();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].Text, "Please select an item from the list.");

  SelectObject(8);
  EXPECT_EQ(Button("ActionAddBt")->text(), "Add");
  EXPECT_TRUE(actions->ActionVideosRadio()->isEnabled());
  ChooseRadio(actions->ActionVideosRadio(), 1);  // PAUSE
  ChooseRadio(actions->ActionModeRadio(), 1);    // at the end of the delay
  Click("ActionAddBt");
  // PAUSE writes as the command, and the end of the delay mode adds the "+" prefix.
  EXPECT_EQ(p->Script, "+8:PAUSE;");
  EXPECT_TRUE(actions->ActionObjectsListView()->selectedItems().isEmpty()) << "the object table lets go";
  SelectObject(5);
  ChooseRadio(actions->ActionLightsRadio(), 1);
  Click("ActionAddBt");
  // Each new action is appended after the existing ones.
  EXPECT_EQ(p->Script, "+8:PAUSE;5:OFF;");
  EXPECT_EQ(Row(0)[7], "+8:PAUSE;5:OFF;") << "the route list shows the script";

  // Modify: the selected row takes the chosen object and action.
  SelectAction(0);
  SelectObject(8);
  ChooseRadio(actions->ActionVideosRadio(), 2);  // CONTINUE
  ChooseRadio(actions->ActionModeRadio(), 0);
  Click("ActionAddBt");
  // Mode 0 drops the "+" and PAUSE becomes CONTINUE, in the same place in the script.
  EXPECT_EQ(p->Script, "8:CONTINUE;5:OFF;");

  SelectAction(1);
  Click("ActionMoveUpBt");
  // Moving row 1 up swaps the two items in the script.
  EXPECT_EQ(p->Script, "5:OFF;8:CONTINUE;");
  EXPECT_EQ(actions->ActionListView()->selectedItems().value(0), actions->ActionListView()->topLevelItem(0))
      << "the moved row stays selected";
  EXPECT_FALSE(Button("ActionMoveUpBt")->isEnabled());
  EXPECT_TRUE(Button("ActionMoveDwBt")->isEnabled());
  Click("ActionDeleteBt");
  EXPECT_EQ(p->Script, "8:CONTINUE;");
  // Deleting the last row leaves no selection, so Delete is disabled again.
  EXPECT_FALSE(Button("ActionDeleteBt")->isEnabled());
}

TEST_F(RoutePanelTest, ThePanelLetsGoOfDeletedPointsAndObjects) {
  PObj lamp = Lamp(5);
  Lamp(6);
  PPnt p = AddPoint({0, 0, 100}, 0, "5:ON;6:OFF;");
  PPnt q = AddPoint({100, 0, 100}, 0, "6:ON;");
  OpenActions(p);
  SelectObject(5);

  // The lamp goes from the scene: its row is kept as it was written, and it leaves the object table.
  work->DeleteObj(lamp);
  // Called by hand here for the check the panel runs once per frame.
  panel->CheckActionPanel();
  EXPECT_EQ(ActionRow(0)[0], "Unknown");
  EXPECT_EQ(actions->ActionObjectsListView()->topLevelItemCount(), 1);
  // The lamp chosen in the object table before the delete is gone with it.
  EXPECT_FALSE(Button("ActionAddBt")->isEnabled()) << "the chosen object went";
  SelectObject(6);
  Click("ActionAddBt");
  // Lamp 5's items stay in the script exactly as written, and the new item for lamp 6 is appended.
  EXPECT_EQ(p->Script, "5:ON;6:OFF;6:ON;");

  // The point under the open panel is deleted: the panel closes and the keyboard is free again.
  Select(0);
  Click("RouteDeletePointBt");
  EXPECT_FALSE(actions->IsOpen());
  EXPECT_FALSE(actions->isVisible());
  EXPECT_FALSE(Keyboard->PauseKey());
  // Closing the panel on delete leaves the other point's script as it was.
  EXPECT_EQ(q->Script, "6:ON;");

  // Open on the other point; the route is emptied elsewhere (a new project): the next frame closes it.
  OpenActions(q);
  route->DeleteAllPoints();
  // The check finds the panel's point gone from the route and closes the panel.
  panel->CheckActionPanel();
  EXPECT_FALSE(actions->IsOpen());
  EXPECT_FALSE(Keyboard->PauseKey());

  // An import closes it too.
  PPnt r = AddPoint({0, 0, 100});
  AddPoint({100, 0, 100});
  OpenActions(r);
  nextFile = Write("two.rte", "1\t0\t0\t100\t0\t300\t100\t0\t0\t0\t\r\n2\t9\t0\t100\t0\t300\t100\t0\t0\t0\t\r\n");
  // Importing replaces the points, so the panel showing the old one is closed.
  Click("RouteImportBt");
  EXPECT_FALSE(actions->IsOpen());
  EXPECT_FALSE(Keyboard->PauseKey());
}

}  // namespace
