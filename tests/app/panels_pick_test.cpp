// Position picking from the panels and the device-type picker.
#include <QMouseEvent>
#include <QTreeWidget>

#include "tests/app/panels_fixture.h"
#include "tests/support/toggle_ways.h"

namespace {

using PanelPick = PanelsFixture;

TEST_F(PanelPick, RaisingThePickButtonMidPickRestoresTheFields) {
  struct Case {
    const char* Panel;
    const char* Prefix;
    const char* Button;
    TAct Mode;
  } const cases[] = {{"FloorPanel", "Floor", "FloorPickPosBt", ActCreateFloor},
                     {"DevicePanel", "Dev", "DevicePickPosBt", ActCreateDevice},
                     {"NodePanel", "Node", "NodePickPosBt", ActCreateNode},
                     {"LightPanel", "Light", "LightPickPosBt", ActCreateLight},
                     {"DisplayPanel", "Dis", "DisplayPickPosBt", ActCreateDisplay}};
  PFloor f = AddFloor({0, 0, 0}, 1000, 1000, "Hall");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Panel);
    Open(c.Panel);
    ASSERT_EQ(work->Act, c.Mode);
    SetPos(c.Prefix, "1,5", "", "abc");  // whatever the fields hold comes back as it was
    Click(c.Button);
    ASSERT_EQ(work->Act, ActPickPos);
    EXPECT_TRUE(work->PickInfo.Active);
    EXPECT_TRUE(work->PickInfo.Pause);
    EXPECT_EQ(work->PickInfo.PrevAct, c.Mode);
    EXPECT_DOUBLE_EQ(panels->BakTemp().X, 1.5);

    // The scene reports the pointed position, beyond the world's edge.
    panels->WorkPickPos(c.Mode, {25000, -7.25, 0}, "Hall", f->Id, true);
    const auto shown = PosText(c.Prefix);
    EXPECT_EQ(shown[0], "20000.0");
    EXPECT_EQ(shown[1], "-7.3");

    Click(c.Button);  // raised: the pick is cancelled
    EXPECT_EQ(work->Act, c.Mode);
    EXPECT_FALSE(work->PickInfo.Active);
    EXPECT_EQ(work->PickInfo.PrevAct, ActNone);
    EXPECT_EQ(PosText(c.Prefix), (std::vector<std::string>{"1,5", "", "abc"}));
    EXPECT_FALSE(work->HasAuxPlane());
  }
}

TEST_F(PanelPick, FloorPickPointsAtTheAuxiliaryPlaneAlone) {
  PFloor f = AddFloor({0, 0, 0}, 1000, 1000);
  Open("FloorPanel");
  Click("FloorPickPosBt");
  ASSERT_TRUE(work->HasAuxPlane());
  EXPECT_FALSE(Hidden(&work->AuxPlane));
  EXPECT_TRUE(Hidden(f));
  // The final click: the fields keep the last position, everything is pickable again.
  panels->WorkPickPos(ActCreateFloor, {40, 50, 0}, "", 0, true);
  panels->WorkPickPos(ActCreateFloor, {40, 50, 0}, "", 0, false);
  EXPECT_FALSE(Tool("FloorPickPosBt")->isChecked());
  EXPECT_EQ(work->Act, ActCreateFloor);
  EXPECT_FALSE(work->HasAuxPlane());
  EXPECT_FALSE(Hidden(f));
  EXPECT_EQ(PosText("Floor"), (std::vector<std::string>{"40.0", "50.0", "0.0"}));
}

TEST_F(PanelPick, APickOnAFloorFillsTheFloorAndTheHeightByKind) {
  PFloor f = AddFloor({0, 0, 0}, 1000, 1000, "");
  PObj d = work->CreateDevice(false, {300, 300, 0}, 0, DeviceSize, "D", "", 0, 0, f->Id, 0);
  ASSERT_NE(d, nullptr);

  Open("NodePanel");
  Click("NodePickPosBt");
  panels->WorkPickPos(ActCreateNode, {10, 20, 0}, "", f->Id, true);
  EXPECT_EQ(PosText("Node"), (std::vector<std::string>{"10.0", "20.0", "50.0"}));
  EXPECT_EQ(Find<QLabel>("NodeFloorLabel")->text().toStdString(), "<no name>");
  // Off every floor: the label, the floor and the fields are emptied.
  panels->WorkPickPos(ActCreateNode, {10, 20, 0}, "", 0, true);
  EXPECT_EQ(PosText("Node"), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(Find<QLabel>("NodeFloorLabel")->text(), "");

  Open("DevicePanel");
  Click("DevicePickPosBt");
  panels->WorkPickPos(ActCreateDevice, {10, 20, 0}, "Hall", f->Id, true);
  EXPECT_EQ(PosText("Dev"), (std::vector<std::string>{"10.0", "20.0", "0.0"}));
  EXPECT_EQ(Find<QLabel>("DevFloorLabel")->text().toStdString(), "Hall");
  // The scene's picking click shows every shape again; the create mode hides all but floors anew.
  Selection->UnHideAll();
  panels->WorkPickPos(ActCreateDevice, {10, 20, 0}, "Hall", f->Id, false);
  EXPECT_EQ(work->Act, ActCreateDevice);
  EXPECT_FALSE(Tool("DevicePickPosBt")->isChecked());
  EXPECT_TRUE(Hidden(d));
  EXPECT_FALSE(Hidden(f));
  EXPECT_EQ(PosText("Dev"), (std::vector<std::string>{"10.0", "20.0", "0.0"}));

  // Apply places the device on the picked floor.
  Click("ApplyDeviceBt");
  auto devices = Objects(KndDevice);
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[1]->FloorId, f->Id);
  EXPECT_EQ(devices[1]->Pos.X, 10);
}

TEST_F(PanelPick, TheScenesPickingClickReachesThePanel) {
  PFloor f = AddFloor({0, 0, 0}, 1000, 1000, "Hall");
  work->OnPickPos = [this](TAct a, const TVertex& l, const std::string& n, uint16_t id, bool active) {
    panels->WorkPickPos(a, l, n, id, active);
  };
  Open("DevicePanel");
  Click("DevicePickPosBt");
  work->PointedObject(f, KndFloor, {5, 6, 0}, 100, mbNone, true);
  work->ClickedObject(f, KndFloor, {7, 8, 0}, 100, mbLeft);
  EXPECT_EQ(work->Act, ActCreateDevice);
  EXPECT_FALSE(Tool("DevicePickPosBt")->isChecked());
  EXPECT_EQ(PosText("Dev"), (std::vector<std::string>{"5.0", "6.0", "0.0"}));
  EXPECT_TRUE(Objects(KndDevice).empty());  // a pick creates nothing
}

TEST_F(PanelPick, ThePickerChoosesATypeByIdentifierAndPausesTheView) {
  TDevTypePanel* picker = panels->DevTypePanel();
  QImage red(64, 64, QImage::Format_RGB888);
  red.fill(Qt::red);
  picker->AddType("Network", 65536 + 1, "Router", red);
  picker->AddType("Network", 65536 + 2, "Switch", red);
  picker->AddType("Storage", 2 * 65536 + 1, "Disk", red);
  ASSERT_EQ(picker->TypeCount(), 3);

  Open("DevicePanel");
  Click("ShowDevPanelBt");
  EXPECT_TRUE(picker->isVisible());
  EXPECT_TRUE(picker->isEnabled());
  EXPECT_TRUE(work->PauseSelection());
  EXPECT_EQ(picker->x(), (host->width() - TDevTypePanel::PanelWidth) / 2 + 150);
  EXPECT_TRUE(picker->ObjListView()->selectedItems().isEmpty());

  // The user picks "Switch".
  QTreeWidgetItem* sw = picker->ObjListView()->topLevelItem(0)->child(1);
  picker->ObjListView()->setCurrentItem(sw);
  EXPECT_EQ(panels->ChosenDevType(), 65536u + 2);
  EXPECT_FALSE(picker->isVisible());
  EXPECT_FALSE(picker->isEnabled());
  EXPECT_FALSE(work->PauseSelection());
  EXPECT_FALSE(Tool("ShowDevPanelBt")->isChecked());
  EXPECT_EQ(panels->CreateParams().DevUID, 65536u + 2);

  // Reopened, the picker shows the chosen type selected, without choosing again.
  Click("ShowDevPanelBt");
  ASSERT_EQ(picker->ObjListView()->selectedItems().size(), 1);
  EXPECT_EQ(picker->ObjListView()->selectedItems()[0], sw);
  EXPECT_TRUE(picker->isVisible());

  // The close button, and any mode change, close it.
  Click("CloseDevTypePanelBt");
  EXPECT_FALSE(picker->isVisible());
  EXPECT_FALSE(work->PauseSelection());
  Click("ShowDevPanelBt");
  panels->SetEditMode(ActCreateNode, 0);
  EXPECT_FALSE(picker->isVisible());
  EXPECT_FALSE(work->PauseSelection());

  // The pick button and the type button share a group: a pick closes the picker, since the view
  // would otherwise never take the picking click.
  Open("DevicePanel");
  Click("ShowDevPanelBt");
  Click("DevicePickPosBt");
  EXPECT_FALSE(picker->isVisible());
  EXPECT_FALSE(work->PauseSelection());
  EXPECT_FALSE(Tool("ShowDevPanelBt")->isChecked());
  EXPECT_EQ(work->Act, ActPickPos);
  // And the type button ends a running pick as its own button would.
  Click("ShowDevPanelBt");
  EXPECT_EQ(work->Act, ActCreateDevice);
  EXPECT_FALSE(Tool("DevicePickPosBt")->isChecked());
  EXPECT_TRUE(picker->isVisible());

  // Libraries unloaded: the list empties, the chosen identifier stays harmless.
  picker->ClearTypes();
  Click("CloseDevTypePanelBt");
  EXPECT_EQ(picker->TypeCount(), 0);
}

}  // namespace

namespace {

void SendMouse(QWidget* w, QEvent::Type type, const QPoint& local, Qt::MouseButtons held) {
  const QPointF global = w->mapToGlobal(QPointF(local));
  QMouseEvent e(type, QPointF(local), global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

TEST_F(PanelPick, ThePickerIsDraggedByItsBackgroundAndStaysInTheWindow) {
  TDevTypePanel* picker = panels->DevTypePanel();
  Open("DevicePanel");
  Click("ShowDevPanelBt");
  ASSERT_TRUE(picker->isVisible());
  const QPoint start = picker->pos();
  const QPoint grip(picker->width() / 2, 3);  // the frame above the list
  SendMouse(picker, QEvent::MouseButtonPress, grip, Qt::LeftButton);
  SendMouse(picker, QEvent::MouseMove, grip + QPoint(-100, 50), Qt::LeftButton);
  SendMouse(picker, QEvent::MouseButtonRelease, grip + QPoint(-100, 50), Qt::NoButton);
  EXPECT_EQ(picker->pos(), start + QPoint(-100, 50));

  // Dragged far beyond the window, a strip of it stays inside to be caught again.
  const QPoint grip2(picker->width() / 2, 3);
  SendMouse(picker, QEvent::MouseButtonPress, grip2, Qt::LeftButton);
  SendMouse(picker, QEvent::MouseMove, grip2 + QPoint(5000, 5000), Qt::LeftButton);
  SendMouse(picker, QEvent::MouseButtonRelease, grip2 + QPoint(5000, 5000), Qt::NoButton);
  EXPECT_LT(picker->x(), host->width());
  EXPECT_LT(picker->y(), host->height());
  EXPECT_GE(picker->y(), 0);
}

TEST_F(PanelPick, PickBroadcastAndTypeActOnTheirStateHoweverItWasChanged) {
  Open("DevicePanel");
  for (TToggleWay way : AllToggleWays) {
    SCOPED_TRACE(ToggleWayName(way));
    ASSERT_TRUE(ChangeToggle(Tool("DevicePickPosBt"), way));
    EXPECT_EQ(work->Act, ActPickPos);
    EXPECT_TRUE(work->PickInfo.Active);
    // The type picker shares a group with the pick button: opening it ends the pick.
    ASSERT_TRUE(ChangeToggle(Tool("ShowDevPanelBt"), way));
    EXPECT_TRUE(panels->DevTypePanel()->isVisible());
    EXPECT_FALSE(Tool("DevicePickPosBt")->isChecked());
    EXPECT_EQ(work->Act, ActCreateDevice);
    ASSERT_TRUE(ChangeToggle(Tool("ShowDevPanelBt"), way));
    EXPECT_FALSE(panels->DevTypePanel()->isVisible());
    EXPECT_FALSE(work->PauseSelection());
  }
  panels->SetEditMode(ActEditFloor, AddFloor({0, 0, 0}, 500, 500)->Id);
  for (TToggleWay way : AllToggleWays) {
    SCOPED_TRACE(ToggleWayName(way));
    if (Tool("BroadcastFloorPosBt")->isChecked()) Tool("BroadcastFloorPosBt")->click();
    Click("FloorPickPosBt");
    ASSERT_EQ(work->Act, ActPickPos);
    ASSERT_TRUE(ChangeToggle(Tool("BroadcastFloorPosBt"), way));
    EXPECT_EQ(work->Act, ActEditFloor) << "the pick ends with its button";
    EXPECT_FALSE(Tool("FloorPickPosBt")->isChecked());
    EXPECT_FALSE(work->HasAuxPlane());
  }
}

}  // namespace
