// The popup menu of the view over a real scene: which items a right click on each kind of record
// offers, that the menu opens only after the frame, only in the editing mode and only while no
// editing action runs, and what each command does, also when its record has gone in between.
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>

#include <algorithm>

#include "app/main/work_menu.h"
#include "engine/view/keyboard.h"
#include "tests/app/panels_fixture.h"

namespace {

using M = TMenuItem;

class WorkMenuTest : public PanelsFixture {
 protected:
  std::unique_ptr<TWorkMenu> menu;
  bool editing = true;
  int opened = 0;
  std::vector<TMenuEntry> openedItems;

  void SetUp() override {
    PanelsFixture::SetUp();
    menu = std::make_unique<TWorkMenu>(nullptr, nullptr, panels);
    menu->EditingMode = [this] { return editing; };
    menu->OpenMenu = [this](const std::vector<TMenuEntry>& items, const QPoint&) {
      ++opened;
      openedItems = items;
    };
    work->OnMenu = [this] { menu->WorkMenu(); };
  }
  void TearDown() override {
    menu.reset();
    PanelsFixture::TearDown();
  }

  PObj Device(const TVertex& at) { return work->CreateDevice(false, at, 0, DeviceSize, "", "", 0, 0, 0, 0); }
  PObj Node(const TVertex& at) { return work->CreateNode(false, at, 0, NodeSize, "", false, 0, 0); }
  PPort Port(PObj o, uint8_t face, uint8_t pos, const std::string& name = "") {
    PPort p = work->AddPort(o, face, pos, name, false, false);
    EXPECT_NE(p, nullptr);
    work->UpdateSockets(o);
    work->UpdateConnPoints(o, false);
    work->UpdatePortShapes(o);
    return p;
  }
  // A right click on the record, then the end of the frame; the items the menu offers.
  std::vector<std::string> RightClick(void* rec, TKnd kind) {
    work->ClickedObject(rec, kind, {}, 0, mbRight);
    work->ProcessPostSel();
    return Captions(menu->Items());
  }
  static std::vector<std::string> Captions(const std::vector<TMenuEntry>& items) {
    std::vector<std::string> r;
    for (const TMenuEntry& e : items) r.push_back(std::string(e.Checked ? "[x] " : "") + MenuItemCaption(e.Item));
    return r;
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> r;
    for (const auto& m : TakeRecordedOverlayMessages()) r.push_back(m.Text);
    return r;
  }
};

using Items = std::vector<std::string>;

TEST_F(WorkMenuTest, EachKindOfRecordOffersItsItemsInMenuOrder) {
  PFloor floor = AddFloor({0, 0, 0}, 1000, 1000, "F");
  PObj bare = Device({0, 0, 0});
  PObj wired = Device({300, 0, 0});
  PObj node = Node({-300, 0, 50});
  PPort free = Port(wired, 3, 12);
  PPort a = Port(wired, 4, 12);
  PPort b = Port(node, 3, 0);
  ASSERT_NE(work->CreateWire(false, a, b, 1, 0, false, 0), nullptr);
  PObj lamp = work->CreateLight(false, false, 6, {200, 200, 0}, 250.0, 0.6f, 0, 0);
  ASSERT_NE(lamp, nullptr);
  // Placeholders only: no real port to select.
  PObj onlySockets = Device({0, 300, 0});
  work->ShowSockets(true, 0, onlySockets);
  EXPECT_EQ(CountRealPorts(onlySockets), 0);
  EXPECT_EQ(CountRealPorts(wired), 2);
  EXPECT_EQ(CountRealPorts(nullptr), 0);

  struct Case {
    const char* what;
    void* rec;
    TKnd kind;
    Items items;
  } cases[] = {
      {"floor", floor, KndFloor,
       {"Select floor", "Edit floor properties", "Clamp to floor level", "Delete this floor"}},
      {"device without ports", bare, KndDevice,
       {"Create port (choose face)", "Edit device properties", "Clamp to floor level", "Delete this object"}},
      {"device with ports", wired, KndDevice,
       {"Create port (choose face)", "Select port", "Edit device properties", "Clamp to floor level",
        "Delete this object"}},
      {"device with placeholders only", onlySockets, KndDevice,
       {"Create port (choose face)", "Edit device properties", "Clamp to floor level", "Delete this object"}},
      {"node", node, KndNode,
       {"Create port (choose face)", "Select port", "Edit node properties", "Clamp to floor level",
        "Delete this object"}},
      {"unconnected port", free, KndPort, {"Clamp to port level", "Show arrow", "Port label", "Delete port"}},
      {"connected port", a, KndPort,
       {"Edit wire properties", "Clamp to port level", "Reverse path", "Exchange ports", "Show arrow", "Port label",
        "Delete port", "Delete wire"}},
      {"lamp", lamp, KndLight, {"Select light", "Edit light properties", "Clamp to floor level", "Delete this object"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RightClick(c.rec, c.kind), c.items);
    EXPECT_FALSE(work->MenuInfo.Scheduled);
  }

  // Ticks show the state of the record.
  floor->IsSelected = true;
  EXPECT_EQ(RightClick(floor, KndFloor)[0], "[x] Select floor");
  wired->Mai->SelectFace = true;
  wired->Mai->SelectPort = true;
  EXPECT_EQ(RightClick(wired, KndDevice),
            (Items{"[x] Create port (choose face)", "[x] Select port", "Edit device properties",
                   "Clamp to floor level", "Delete this object"}));
  free->ShowArrow = true;
  EXPECT_EQ(RightClick(free, KndPort)[1], "[x] Show arrow");

  // A placeholder gets no menu: the click schedules nothing, and the items of the last menu go.
  PPort placeholder = work->FindPortByFacePos(onlySockets, 0, 0);
  ASSERT_NE(placeholder, nullptr);
  ASSERT_TRUE(placeholder->SocketOnly);
  EXPECT_TRUE(MenuItemsFor(placeholder, KndPort).empty());
  work->ClickedObject(placeholder, KndPort, {}, 0, mbRight);
  EXPECT_FALSE(work->MenuInfo.Scheduled);
  // Other kinds: nothing.
  EXPECT_TRUE(MenuItemsFor(&work->GroundPlane, KndGround).empty());
  EXPECT_TRUE(MenuItemsFor(nullptr, KndFloor).empty());
}

TEST_F(WorkMenuTest, TheMenuOpensAfterTheFrameOnlyInTheEditingModeAndWithNoActionRunning) {
  PObj dev = Device({0, 0, 0});
  work->ClickedObject(dev, KndDevice, {}, 0, mbRight);
  EXPECT_TRUE(dev->IsSelected) << "a right click selects the device";
  work->ProcessPostSel();
  EXPECT_EQ(opened, 0) << "the menu opened inside the frame";
  QCoreApplication::processEvents();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(Captions(openedItems).back(), "Delete this object");

  // Presentation mode: no menu at all.
  editing = false;
  opened = 0;
  EXPECT_TRUE(RightClick(dev, KndDevice).empty());
  QCoreApplication::processEvents();
  EXPECT_EQ(opened, 0);

  // The device panel is open (create mode): no menu either.
  editing = true;
  Open("DevicePanel");
  ASSERT_EQ(work->Act, ActCreateDevice);
  EXPECT_TRUE(RightClick(dev, KndDevice).empty());
  QCoreApplication::processEvents();
  EXPECT_EQ(opened, 0);
  // Nor in the move action.
  PanelNamed("DevicePanel")->Collapse();
  work->Act = ActMoveObj;
  EXPECT_TRUE(RightClick(dev, KndDevice).empty());
  work->Act = ActNone;
  EXPECT_FALSE(RightClick(dev, KndDevice).empty());

  // Two requests before the event loop runs open one menu, with the newer items.
  PFloor f = AddFloor({0, 0, 0}, 500, 500);
  opened = 0;
  RightClick(dev, KndDevice);
  RightClick(f, KndFloor);
  QCoreApplication::processEvents();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(Captions(openedItems).front(), "Select floor");

  // An item the menu does not show does nothing.
  ProjectModified.store(false);
  menu->Choose(M::DeleteObjBt2);
  EXPECT_NE(work->FindObjectById(dev->Id), nullptr);
  EXPECT_FALSE(ProjectModified.load());
}

// Looking is not changing: a command marks the project modified only when it changes the scene,
// and an edit panel opened from the menu and closed without Apply leaves it unmodified too.
TEST_F(WorkMenuTest, OnlyCommandsThatChangeTheSceneMarkTheProjectModified) {
  struct Case {
    M item;
    TKnd kind;  // what is clicked: a floor, a device (standing on the floor or above it), a node, a
                // lamp, a display or the device's wired port
    bool modifies;
    double deviceZ = 0;
  } cases[] = {
      {M::SelectFloorBt, KndFloor, false},   {M::SelectLightBt, KndLight, false},
      {M::SelectDisplayBt, KndDisplay, false}, {M::SelectFaceBt, KndDevice, false},
      {M::SelectPortBt, KndDevice, false},   {M::EditFloorBt, KndFloor, false},
      {M::EditDeviceBt, KndDevice, false},   {M::EditNodeBt, KndNode, false},
      {M::EditLightBt, KndLight, false},     {M::EditDisplayBt, KndDisplay, false},
      {M::EditWireBt, KndPort, false},       {M::VideoPlayBt, KndDisplay, false},
      {M::ClampToFloorBt, KndDevice, false}, {M::ClampToFloorBt, KndDevice, true, 100},
      {M::ClampToPortBt, KndPort, true},     {M::ReversePathBt, KndPort, true},
      {M::ExchangePortsBt, KndPort, true},   {M::ShowArrowBt, KndPort, true},
      {M::DeleteFloorBt, KndFloor, true},    {M::DeleteObjBt2, KndLight, true},
      {M::DeletePortBt, KndPort, true},      {M::DeleteWireBt, KndPort, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(MenuItemName(c.item)) + (c.deviceZ > 0 ? " (above the floor)" : ""));
    work->DestroyProject();
    work->InitProject();
    panels->CollapseAllPanels();
    work->Act = ActNone;
    PFloor floor = AddFloor({0, 0, 0}, 1000, 1000);
    PObj dev = Device({0, 0, c.deviceZ});
    PObj other = Device({300, 0, 0});
    PObj node = Node({-300, 0, 50});
    PPort p = Port(dev, 3, 12);
    PPort q = Port(other, 4, 12);
    ASSERT_NE(work->CreateWire(false, p, q, 1, 0, false, 0), nullptr);
    PObj lamp = work->CreateLight(false, false, 6, {0, 300, 0}, 250.0, 0.6f, 0, 0);
    PObj display = work->CreateDisplay(false, {0, -300, 0}, 0, false, false, false, DisKndVideo, "", "", "", "", 0, 0);
    work->UnHideAll();
    void* rec = c.kind == KndFloor     ? static_cast<void*>(floor)
                : c.kind == KndDevice  ? static_cast<void*>(dev)
                : c.kind == KndNode    ? static_cast<void*>(node)
                : c.kind == KndLight   ? static_cast<void*>(lamp)
                : c.kind == KndDisplay ? static_cast<void*>(display)
                                       : static_cast<void*>(p);
    RightClick(rec, c.kind);
    ASSERT_NE(std::find_if(menu->Items().begin(), menu->Items().end(),
                           [&](const TMenuEntry& e) { return e.Item == c.item; }),
              menu->Items().end())
        << "not offered";
    ProjectModified.store(false);
    menu->Choose(c.item);
    EXPECT_EQ(ProjectModified.load(), c.modifies);
    EXPECT_EQ(work->MenuInfo.RefData, nullptr) << "the command leaves the menu's record behind";
    EXPECT_TRUE(menu->Items().empty());
    // An edit panel the command opened closes without Apply: still nothing changed.
    panels->CollapseAllPanels();
    EXPECT_EQ(ProjectModified.load(), c.modifies);
  }
}

TEST_F(WorkMenuTest, PortLabelIsCleanedAndSavedAndCancelKeepsIt) {
  PObj dev = Device({0, 0, 0});
  const uint16_t devId = dev->Id;
  PPort p = Port(dev, 3, 12, "old");
  cKeyboard keys;
  Keyboard = &keys;
  bool pausedDuringDialog = false;
  std::optional<QString> answer = QString::fromUtf8("  \tLine\x01 A\u0085\u00e9\x7f \n ");
  QString askedCaption, askedPrompt, askedText;
  menu->InputText = [&](const QString& caption, const QString& prompt, const QString& text) {
    pausedDuringDialog = Keyboard->PauseKey();
    askedCaption = caption;
    askedPrompt = prompt;
    askedText = text;
    return answer;
  };
  RightClick(p, KndPort);
  menu->Choose(M::PortLabelBt);
  EXPECT_EQ(askedCaption.toStdString(), "Port label");
  EXPECT_EQ(askedPrompt.toStdString(), "Please enter the port label:");
  EXPECT_EQ(askedText.toStdString(), "old");
  EXPECT_TRUE(pausedDuringDialog) << "typing in the dialog would move the camera";
  EXPECT_FALSE(keys.PauseKey());
  EXPECT_EQ(p->Name, "Line A\u00e9");
  EXPECT_TRUE(ProjectModified.load());

  // Cancel leaves the label as it is, and so does OK on the same label: nothing changed.
  for (const std::optional<QString>& same : {std::optional<QString>(), std::optional<QString>(" Line A\u00e9 ")}) {
    answer = same;
    RightClick(p, KndPort);
    ProjectModified.store(false);
    menu->Choose(M::PortLabelBt);
    EXPECT_EQ(p->Name, "Line A\u00e9");
    EXPECT_FALSE(ProjectModified.load());
    EXPECT_FALSE(keys.PauseKey());
  }

  // The device goes while the dialog is open: nothing is touched.
  answer = QString("new");
  menu->InputText = [&](const QString&, const QString&, const QString&) {
    work->DeleteObj(dev);
    return answer;
  };
  RightClick(p, KndPort);
  menu->Choose(M::PortLabelBt);
  EXPECT_EQ(work->FindObjectById(devId), nullptr);
  EXPECT_FALSE(keys.PauseKey());
  Keyboard = nullptr;

  // The cleaning alone.
  EXPECT_EQ(CleanPortLabel(QString::fromUtf8(" a b ")), "a b");
  EXPECT_EQ(CleanPortLabel(QString::fromUtf8("\r\n")), "");
  EXPECT_EQ(CleanPortLabel(QString::fromUtf8("x\u200By")), "x\u200By") << "only control characters go";
}

TEST_F(WorkMenuTest, ARecordDeletedWhileTheMenuIsOpenIsNeverTouched) {
  PObj dev = Device({0, 0, 0});
  PPort p = Port(dev, 3, 12);
  const uint16_t id = dev->Id;
  for (M item : {M::DeleteObjBt2, M::SelectFaceBt, M::ClampToFloorBt, M::EditDeviceBt}) {
    SCOPED_TRACE(MenuItemName(item));
    PObj d = Device({0, 0, 0});
    RightClick(d, KndDevice);
    work->DeleteObj(d);
    ProjectModified.store(false);
    menu->Choose(item);
    EXPECT_FALSE(ProjectModified.load());
    EXPECT_EQ(work->Act, ActNone);
  }
  // A port that became a placeholder of its socket counts as gone.
  work->ShowSockets(true, 3, dev);
  RightClick(p, KndPort);
  work->DeletePort(p);
  ASSERT_TRUE(p->SocketOnly);
  menu->Choose(M::ShowArrowBt);
  EXPECT_FALSE(p->ShowArrow);
  // A floor deleted in between.
  PFloor f = AddFloor({0, 0, 0}, 300, 300);
  RightClick(f, KndFloor);
  work->DeleteFloor(f);
  menu->Choose(M::DeleteFloorBt);
  EXPECT_NE(work->FindObjectById(id), nullptr);
}

TEST_F(WorkMenuTest, CreatePortByChoosingAFaceAndSelectPorts) {
  PObj dev = Device({0, 0, 0});
  work->UnHideAll();
  RightClick(dev, KndDevice);
  ASSERT_TRUE(dev->IsSelected);
  TakeRecordedOverlayMessages();
  menu->Choose(M::SelectFaceBt);
  EXPECT_TRUE(dev->Mai->SelectFace);
  EXPECT_FALSE(dev->IsSelected);
  EXPECT_TRUE(work->SelList.empty());
  EXPECT_EQ(Texts(), Items{"Choose a face and select the ports you want to create..."});
  EXPECT_FALSE(ProjectModified.load());

  // A click on the +X face shows its sockets; a click on one makes a port there.
  work->ClickedObject(dev, KndDevice, {50, 0, 50}, 0, mbLeft);
  ASSERT_TRUE(dev->Mai->ShowSockets[3]);
  PPort p = work->FindPortByFacePos(dev, 3, 12);
  ASSERT_NE(p, nullptr);
  work->ClickedObject(p, KndPort, p->Conn, 0, mbLeft);
  EXPECT_FALSE(p->SocketOnly);
  EXPECT_EQ(CountRealPorts(dev), 1);
  ProjectModified.store(false);  // the new port changed the project; the menu's Select commands do not

  // Unticking ends the face choice: the placeholders go, the port stays.
  EXPECT_EQ(RightClick(dev, KndDevice)[0], "[x] Create port (choose face)");
  menu->Choose(M::SelectFaceBt);
  EXPECT_FALSE(dev->Mai->SelectFace);
  EXPECT_FALSE(dev->Mai->ShowSockets[3]);
  EXPECT_EQ(dev->Mai->PortList.Count(), 1);

  // The port selector: the port gets its picking sphere, loses it again, and is deselected.
  EXPECT_EQ(RightClick(dev, KndDevice)[1], "[x] Select port") << "the face choice switched it on";
  menu->Choose(M::SelectPortBt);
  EXPECT_FALSE(dev->Mai->SelectPort);
  EXPECT_EQ(Selection->FindObjByRefData(p), nullptr);
  p->IsSelected = true;
  RightClick(dev, KndDevice);
  menu->Choose(M::SelectPortBt);
  EXPECT_TRUE(dev->Mai->SelectPort);
  EXPECT_NE(Selection->FindObjByRefData(p), nullptr);
  EXPECT_FALSE(p->IsSelected);
  EXPECT_FALSE(dev->IsSelected);
  // Switching it off also hides shown sockets.
  work->ShowSockets(true, 0, dev);
  RightClick(dev, KndDevice);
  menu->Choose(M::SelectPortBt);
  EXPECT_FALSE(dev->Mai->ShowSockets[0]);
  EXPECT_EQ(dev->Mai->PortList.Count(), 1);
  EXPECT_FALSE(ProjectModified.load()) << "the Select commands change no project";
}

TEST_F(WorkMenuTest, TickedItemsOfTheQtMenuActOnTheirTickHoweverItWasChanged) {
  // The program's own popup menu, its items pressed as a screen reader does or ticked from code.
  TWorkMenu qt(nullptr, nullptr, panels);
  qt.EditingMode = [] { return true; };
  work->OnMenu = [&qt] { qt.WorkMenu(); };
  PObj dev = Device({0, 0, 0});
  Port(dev, 3, 12);
  auto item = [&](M which) -> QAction* {
    work->ClickedObject(dev, KndDevice, {}, 0, mbRight);
    work->ProcessPostSel();
    if (!QTest::qWaitFor([&] { return qt.Menu() && qt.Menu()->isVisible(); }, 2000)) return nullptr;
    return qt.Menu()->findChild<QAction*>(MenuItemName(which));
  };
  const auto press = [&qt](QAction* a) {
    QAccessibleInterface* m = QAccessible::queryAccessibleInterface(qt.Menu());
    for (int i = 0; m && i < m->childCount(); ++i)
      if (m->child(i)->text(QAccessible::Name) == a->text())
        m->child(i)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  };
  const auto tick = [](QAction* a) { a->setChecked(!a->isChecked()); };
  for (const auto& [way, change] : {std::pair<const char*, std::function<void(QAction*)>>{"accessible press", press},
                                    {"setChecked", tick}}) {
    SCOPED_TRACE(way);
    for (M which : {M::SelectFaceBt, M::SelectPortBt}) {
      SCOPED_TRACE(MenuItemName(which));
      bool& flag = which == M::SelectFaceBt ? dev->Mai->SelectFace : dev->Mai->SelectPort;
      for (int twice = 0; twice < 2; ++twice) {
        const bool was = flag;
        QAction* a = item(which);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->isChecked(), was);
        change(a);
        EXPECT_EQ(flag, !was);
        qt.Menu()->hide();
      }
    }
  }
  work->OnMenu = [this] { menu->WorkMenu(); };
}

TEST_F(WorkMenuTest, PortAndWireCommands) {
  PObj a = Device({0, 0, 0});
  PObj b = Device({300, 40, 0});
  PObj c = Device({0, 300, 0});
  PPort pa = Port(a, 3, 12, "a");
  PPort pb = Port(b, 4, 12, "b");
  PPort pc = Port(c, 2, 12, "c");
  PWire w = work->CreateWire(false, pa, pb, 4, 2, false, 0);
  ASSERT_NE(w, nullptr);

  RightClick(pa, KndPort);
  EXPECT_TRUE(pa->IsSelected) << "a right click selects the port";
  menu->Choose(M::ReversePathBt);
  EXPECT_TRUE(w->ReversePath);

  RightClick(pa, KndPort);
  menu->Choose(M::ShowArrowBt);
  EXPECT_TRUE(pa->ShowArrow);

  // Clamp: the port's object moves so that the port lies on the other selected port's axis.
  pa->IsSelected = false;
  pb->IsSelected = true;
  RightClick(pa, KndPort);
  menu->Choose(M::ClampToPortBt);
  EXPECT_NEAR(pa->Conn.Y, pb->Conn.Y, 1e-9);
  EXPECT_NEAR(a->Pos.Y, 40.0, 1e-9);

  // Exchange with a free port: pc takes pa's partner, with the wire's colour and style.
  pa->IsSelected = pb->IsSelected = false;
  pc->IsSelected = true;
  RightClick(pa, KndPort);
  menu->Choose(M::ExchangePortsBt);
  EXPECT_FALSE(pa->IsConnected);
  ASSERT_TRUE(pc->IsConnected);
  EXPECT_EQ(pc->Wire, pb->Wire);
  EXPECT_EQ(pc->Wire->Color.Id, 4);
  EXPECT_EQ(pc->Wire->TypeId, 2);

  // Edit the wire from one of its ports.
  RightClick(pb, KndPort);
  menu->Choose(M::EditWireBt);
  EXPECT_EQ(work->Act, ActEditWire);
  EXPECT_EQ(panels->EditedId(ActEditWire), pb->Wire->Id);
  panels->CollapseAllPanels();

  RightClick(pb, KndPort);
  menu->Choose(M::DeleteWireBt);
  EXPECT_FALSE(pb->IsConnected);
  EXPECT_FALSE(pc->IsConnected);
  EXPECT_TRUE(work->WireList->IsEmpty());

  RightClick(pb, KndPort);
  menu->Choose(M::DeletePortBt);
  EXPECT_EQ(CountRealPorts(b), 0);
}

TEST_F(WorkMenuTest, FloorLampAndObjectCommands) {
  PFloor ground = AddFloor({0, 0, 0}, 2000, 2000, "ground");
  PFloor high = AddFloor({0, 0, 400}, 200, 200, "high");
  PObj dev = Device({500, 500, 120});
  PObj lamp = work->CreateLight(false, false, 6, {-500, -500, 0}, 250.0, 0.6f, 0, 0);
  ASSERT_NE(lamp, nullptr);
  work->UnHideAll();

  RightClick(high, KndFloor);
  menu->Choose(M::ClampToFloorBt);
  EXPECT_DOUBLE_EQ(high->Center.Z, FloorThickness) << "its underside rests on the floor below";
  RightClick(dev, KndDevice);
  menu->Choose(M::ClampToFloorBt);
  EXPECT_DOUBLE_EQ(dev->Pos.Z, 0.0);

  RightClick(high, KndFloor);
  menu->Choose(M::SelectFloorBt);
  EXPECT_TRUE(high->IsSelected);
  EXPECT_EQ(RightClick(high, KndFloor)[0], "[x] Select floor");
  menu->Choose(M::SelectFloorBt);
  EXPECT_FALSE(high->IsSelected);

  RightClick(lamp, KndLight);
  menu->Choose(M::SelectLightBt);
  EXPECT_TRUE(lamp->IsSelected);
  EXPECT_EQ(work->SelList.back(), lamp);
  RightClick(lamp, KndLight);
  menu->Choose(M::SelectLightBt);
  EXPECT_FALSE(lamp->IsSelected);
  EXPECT_TRUE(std::find(work->SelList.begin(), work->SelList.end(), lamp) == work->SelList.end());

  RightClick(lamp, KndLight);
  menu->Choose(M::EditLightBt);
  EXPECT_EQ(work->Act, ActEditLight);
  EXPECT_EQ(panels->EditedId(ActEditLight), lamp->Id);
  panels->CollapseAllPanels();
  RightClick(high, KndFloor);
  menu->Choose(M::EditFloorBt);
  EXPECT_EQ(work->Act, ActEditFloor);
  EXPECT_EQ(PanelNamed("FloorPanel")->Caption().toStdString(), "Edit existing Floor, ID:" + std::to_string(high->Id));
  panels->CollapseAllPanels();
  PObj node = Node({0, 0, 100});
  RightClick(node, KndNode);
  menu->Choose(M::EditNodeBt);
  EXPECT_EQ(work->Act, ActEditNode);
  panels->CollapseAllPanels();

  const uint16_t lampId = lamp->Id, highId = high->Id;
  RightClick(lamp, KndLight);
  menu->Choose(M::DeleteObjBt2);
  EXPECT_EQ(work->FindObjectById(lampId), nullptr);
  RightClick(high, KndFloor);
  menu->Choose(M::DeleteFloorBt);
  EXPECT_EQ(work->FindFloorById(highId), nullptr);
  EXPECT_NE(work->FindFloorById(ground->Id), nullptr);
}

}  // namespace
