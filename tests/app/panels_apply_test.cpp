// Apply of the floor, device and node panels: what reaches the scene in the create and the edit
// modes, number fields with either separator, refused fields, floor sizes and the floor broadcast.
#include <QTest>

#include <cmath>

#include "tests/app/panels_fixture.h"

namespace {

using PanelApply = PanelsFixture;

TEST_F(PanelApply, FloorIsCreatedAndEditedWithThePanelsValues) {
  Open("FloorPanel");
  SetPos("Floor", "100,5", " -20 ", "30.25");
  Edit("FloorWEdit")->setText("505");
  Edit("FloorHEdit")->setText("300");
  Edit("FloorNameEdit")->setText("Hall");
  Edit("FloorDescEdit")->setText("Ground level");
  Combo("FloorTexCombo")->setCurrentIndex(3);
  Combo("FloorColorCombo")->setCurrentIndex(2);
  Click("ApplyFloorBt");
  EXPECT_TRUE(ProjectModified.load());
  ASSERT_EQ(work->FloorList->Count(), 1);
  work->FloorList->First();
  auto* f = static_cast<PFloor>(work->FloorList->Current());
  EXPECT_DOUBLE_EQ(f->Center.X, 100.5);
  EXPECT_DOUBLE_EQ(f->Center.Y, -20);
  EXPECT_DOUBLE_EQ(f->Center.Z, 30.25);
  EXPECT_EQ(f->Width, 500);
  EXPECT_EQ(f->Height, 300);
  EXPECT_EQ(f->Name, "Hall");
  EXPECT_EQ(f->Description, "Ground level");
  EXPECT_EQ(f->TextureId, 3);
  EXPECT_EQ(f->Color.Id, 2);

  // Apply again in the create mode makes a further floor.
  Click("ApplyFloorBt");
  EXPECT_EQ(work->FloorList->Count(), 2);

  // The edit mode shows the floor and rewrites it in place.
  const uint16_t id = f->Id;
  ASSERT_TRUE(panels->EditFloor(id));
  EXPECT_EQ(PosText("Floor"), (std::vector<std::string>{"100.5", "-20.0", "30.3"}));
  EXPECT_EQ(Edit("FloorWEdit")->text(), "500");
  EXPECT_EQ(Edit("FloorNameEdit")->text(), "Hall");
  EXPECT_EQ(Combo("FloorTexCombo")->currentIndex(), 3);
  Edit("FloorNameEdit")->setText("Hall B");
  Edit("FloorXEdit")->setText("0");
  Click("ApplyFloorBt");
  EXPECT_EQ(work->FloorList->Count(), 2);
  f = work->FindFloorById(id);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->Name, "Hall B");
  EXPECT_DOUBLE_EQ(f->Center.X, 0);
  // The untouched Z, shown as "30.3", keeps its stored value.
  EXPECT_DOUBLE_EQ(f->Center.Z, 30.25);
}

TEST_F(PanelApply, DeviceAndNodeAreCreatedAndEditedKeepingTheirOwnSize) {
  PFloor floor = AddFloor({0, 0, 0}, 2000, 2000, "Main");
  Open("DevicePanel");
  SetPos("Dev", "10", "20", "0");
  Edit("DevNameEdit")->setText("Server");
  Combo("DevColorCombo")->setCurrentIndex(4);
  Combo("DevTexRotCombo")->setCurrentIndex(1);
  Click("ApplyDeviceBt");
  auto devices = Objects(KndDevice);
  ASSERT_EQ(devices.size(), 1u);
  PObj d = devices[0];
  EXPECT_EQ(d->Pos.X, 10);
  EXPECT_EQ(d->Pos.Y, 20);
  EXPECT_EQ(d->Rad, DeviceSize);
  EXPECT_EQ(d->Name, "Server");
  EXPECT_EQ(d->Color.Id, 4);
  EXPECT_EQ(d->TexRot, 1);

  // A device of another size (from a file) with a type no loaded library has.
  d->Rad = 80.0;
  d->UID = 3 * 65536 + 4;
  d->Pos.X = 12.345;
  d->FloorId = floor->Id;
  const uint16_t id = d->Id;
  ASSERT_TRUE(panels->EditDevice(id));
  EXPECT_EQ(Find<QLabel>("DevFloorLabel")->text().toStdString(), "Main");
  EXPECT_EQ(Edit("DevXEdit")->text(), "12.3");
  Edit("DevNameEdit")->setText("Server 2");
  Edit("DevYEdit")->setText("25");
  Click("ApplyDeviceBt");
  d = work->FindObjectById(id);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Objects(KndDevice).size(), 1u);
  EXPECT_EQ(d->Name, "Server 2");
  EXPECT_EQ(d->Rad, 80.0);                // its own size, not the size of new devices
  EXPECT_EQ(d->UID, 3u * 65536 + 4);      // its type, though no library lists it
  EXPECT_DOUBLE_EQ(d->Pos.X, 12.345);     // untouched: not rounded to what the field shows
  EXPECT_DOUBLE_EQ(d->Pos.Y, 25);
  EXPECT_EQ(d->FloorId, floor->Id);

  Open("NodePanel");
  SetPos("Node", "1.5", "2,5", "60");
  Edit("NodeLabelEdit")->setText("J1");
  Find<QCheckBox>("NodeConcealableCheck")->setChecked(false);
  Click("ApplyNodeBt");
  auto nodes = Objects(KndNode);
  ASSERT_EQ(nodes.size(), 1u);
  PObj n = nodes[0];
  EXPECT_DOUBLE_EQ(n->Pos.Y, 2.5);
  EXPECT_EQ(n->Rad, NodeSize);
  EXPECT_EQ(n->Name, "J1");
  ASSERT_TRUE(n->Mai);
  EXPECT_FALSE(n->Mai->Concealable);
  n->Rad = 14.0;
  ASSERT_TRUE(panels->EditNode(n->Id));
  EXPECT_FALSE(Find<QCheckBox>("NodeConcealableCheck")->isChecked());
  Edit("NodeLabelEdit")->setText("J2");
  Click("ApplyNodeBt");
  EXPECT_EQ(n->Name, "J2");
  EXPECT_EQ(n->Rad, 14.0);
}

TEST_F(PanelApply, AFieldThatIsNoNumberIsReportedInRedAndNothingChanges) {
  PFloor f = AddFloor({0, 0, 0}, 2000, 2000);
  PObj d = work->CreateDevice(false, {100, 200, 0}, 0, DeviceSize, "D", "", 0, 0, f->Id, 0);
  ASSERT_NE(d, nullptr);
  struct Case {
    const char* Field;
    const char* Text;
  } const cases[] = {{"DevXEdit", "abc"}, {"DevYEdit", ""}, {"DevZEdit", "1.2.3"}, {"DevXEdit", "inf"},
                     {"DevYEdit", "nan"}, {"DevZEdit", "5 5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Field) + " = \"" + c.Text + "\"");
    ASSERT_TRUE(panels->EditDevice(d->Id));
    Edit("DevNameEdit")->setText("Changed");
    Edit(c.Field)->setText(c.Text);
    ProjectModified.store(false);
    TakeRecordedOverlayMessages();
    Click("ApplyDeviceBt");
    const auto msgs = TakeRecordedOverlayMessages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_TRUE(IsRed(msgs[0].Color));
    EXPECT_NE(msgs[0].Text.find(std::string(1, c.Field[3])), std::string::npos) << msgs[0].Text;
    EXPECT_TRUE(Num(c.Field)->Invalid());
    EXPECT_EQ(d->Pos.X, 100);
    EXPECT_EQ(d->Pos.Y, 200);
    EXPECT_EQ(d->Name, "D");
    EXPECT_FALSE(ProjectModified.load());
    // Typing clears the mark.
    Edit(c.Field)->setText("1");
    EXPECT_FALSE(Num(c.Field)->Invalid());
  }

  // A floor without a width is not created.
  Open("FloorPanel");
  Edit("FloorWEdit")->setText("");
  Click("ApplyFloorBt");
  EXPECT_EQ(work->FloorList->Count(), 1);
  EXPECT_TRUE(Num("FloorWEdit")->Invalid());
}

TEST_F(PanelApply, FloorSizesOutsideTheRangeAreClampedWithAMessage) {
  struct Case {
    const char* W;
    int Width;
    bool Message;
  } const cases[] = {{"250", 250, false},
                     {"5", 10, true},
                     {"0", 10, true},
                     {"40000", MaxFloorSide, false},
                     {"70000", MaxFloorSide, true},                  // would wrap as a 16-bit value
                     {"99999999999999999999999", MaxFloorSide, true}};  // beyond any integer
  Open("FloorPanel");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.W);
    Edit("FloorWEdit")->setText(c.W);
    TakeRecordedOverlayMessages();
    const int before = work->FloorList->Count();
    Click("ApplyFloorBt");
    ASSERT_EQ(work->FloorList->Count(), before + 1);
    PFloor last = nullptr;
    for (work->FloorList->First(); !work->FloorList->Eof(); work->FloorList->Next())
      last = static_cast<PFloor>(work->FloorList->Current());
    EXPECT_EQ(last->Width, c.Width);
    EXPECT_EQ(last->Height, 250);
    const auto msgs = TakeRecordedOverlayMessages();
    EXPECT_EQ(msgs.size(), c.Message ? 1u : 0u);
    if (c.Message) {
      EXPECT_TRUE(IsRed(msgs[0].Color));
      EXPECT_EQ(Edit("FloorWEdit")->text().toInt(), c.Width);
    }
  }
}

// A size field takes digits only; a keystroke or paste it refuses is told, never silently dropped.
TEST_F(PanelApply, ASizeFieldSaysWhenItRefusesWhatWasTyped) {
  Open("FloorPanel");
  for (const char* field : {"FloorWEdit", "FloorHEdit"}) {
    SCOPED_TRACE(field);
    TNumberEdit* e = Num(field);
    e->clear();
    e->setFocus();
    TakeRecordedOverlayMessages();
    QTest::keyClicks(e, "-");
    auto msgs = TakeRecordedOverlayMessages();
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_TRUE(IsRed(msgs[0].Color));
    EXPECT_NE(msgs[0].Text.find(e->Label().toStdString()), std::string::npos) << msgs[0].Text;
    EXPECT_NE(msgs[0].Text.find("digits"), std::string::npos) << msgs[0].Text;
    EXPECT_TRUE(e->Invalid());
    QTest::keyClicks(e, "500");
    EXPECT_EQ(e->text(), "500");
    EXPECT_FALSE(e->Invalid()) << "a taken keystroke clears the mark";
    EXPECT_TRUE(TakeRecordedOverlayMessages().empty());
  }
}

TEST_F(PanelApply, FloorBroadcastMovesWhatStandsOnItOnlyBeyondAHundredth) {
  PFloor f = AddFloor({0, 0, 0}, 2000, 2000, "Base");
  PObj d = work->CreateDevice(false, {100, 100, 0}, 0, DeviceSize, "D", "", 0, 0, f->Id, 0);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->FloorId, f->Id);

  // Raising the floor by 300 carries the device.
  ASSERT_TRUE(panels->EditFloor(f->Id));
  ASSERT_TRUE(Tool("BroadcastFloorPosBt")->isChecked());
  Edit("FloorZEdit")->setText("300");
  Click("ApplyFloorBt");
  EXPECT_DOUBLE_EQ(f->Center.Z, 300);
  EXPECT_DOUBLE_EQ(d->Pos.Z, 300);

  // A change of 0.005 in each coordinate moves the floor only.
  SetPos("Floor", "0.005", "0.005", "300.005");
  Click("ApplyFloorBt");
  EXPECT_DOUBLE_EQ(f->Center.Z, 300.005);
  EXPECT_DOUBLE_EQ(d->Pos.Z, 300);
  EXPECT_DOUBLE_EQ(d->Pos.X, 100);

  // The pick button raises the broadcast button: the next Apply moves only the floor.
  Click("FloorPickPosBt");
  EXPECT_FALSE(Tool("BroadcastFloorPosBt")->isChecked());
  Click("FloorPickPosBt");
  EXPECT_EQ(work->Act, ActEditFloor);
  Edit("FloorZEdit")->setText("500");
  Click("ApplyFloorBt");
  EXPECT_DOUBLE_EQ(f->Center.Z, 500);
  EXPECT_DOUBLE_EQ(d->Pos.Z, 300);
}

// Typed coordinates and Apply: the object stands on the floor below, as one placed by a click, and
// rises with it; an edit that moves it over another floor shows and keeps that floor.
TEST_F(PanelApply, TypedObjectsStandOnTheFloorBelowAndFollowItAfterAnEdit) {
  PFloor a = AddFloor({0, 0, 0}, 2000, 2000, "A");
  PFloor b = AddFloor({5000, 0, 100}, 2000, 2000, "B");
  struct Case {
    const char *panel, *prefix, *apply, *label;
    TKnd kind;
    const char* lift;  // the height of the typed position above the floor it stands on
    bool (*edit)(TObjectPanels*, uint16_t);
  } const cases[] = {
      {"DevicePanel", "Dev", "ApplyDeviceBt", "DevFloorLabel", KndDevice, "0", [](TObjectPanels* p, uint16_t id) { return p->EditDevice(id); }},
      {"NodePanel", "Node", "ApplyNodeBt", "NodeFloorLabel", KndNode, "50", [](TObjectPanels* p, uint16_t id) { return p->EditNode(id); }},
      {"LightPanel", "Light", "ApplyLightBt", "LightFloorLabel", KndLight, "0", [](TObjectPanels* p, uint16_t id) { return p->EditLight(id); }},
      {"DisplayPanel", "Dis", "ApplyDisplayBt", "DisFloorLabel", KndDisplay, "0", [](TObjectPanels* p, uint16_t id) { return p->EditDisplay(id); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.panel);
    Open(c.panel);
    SetPos(c.prefix, "100", "100", c.lift);
    Click(c.apply);
    ASSERT_EQ(Objects(c.kind).size(), 1u);
    PObj o = Objects(c.kind)[0];
    EXPECT_EQ(o->FloorId, a->Id);
    const uint16_t id = o->Id;

    // Moved over B in the edit mode: B is its floor now, shown by the panel, and stays so.
    ASSERT_TRUE(c.edit(panels, id));
    EXPECT_EQ(Find<QLabel>(c.label)->text(), "A");
    Edit((std::string(c.prefix) + "XEdit").c_str())->setText("5000");
    Edit((std::string(c.prefix) + "ZEdit").c_str())->setText(QString::number(100 + std::atof(c.lift)));
    Click(c.apply);
    EXPECT_EQ(o->FloorId, b->Id);
    EXPECT_EQ(Find<QLabel>(c.label)->text(), "B");
    Click(c.apply);
    EXPECT_EQ(o->FloorId, b->Id) << "Apply again, unmoved";
  }
  // Raising B carries all four.
  ASSERT_TRUE(panels->EditFloor(b->Id));
  Edit("FloorZEdit")->setText("400");
  Click("ApplyFloorBt");
  for (TKnd k : {KndDevice, KndNode, KndLight, KndDisplay}) {
    EXPECT_DOUBLE_EQ(Objects(k)[0]->Pos.Z, k == KndNode ? 450 : 400);
  }
}

TEST_F(PanelApply, ApplyOutsideItsModesAndForAVanishedObjectChangesNothing) {
  PFloor f = AddFloor({0, 0, 0}, 2000, 2000);
  PObj d = work->CreateDevice(false, {100, 100, 0}, 0, DeviceSize, "D", "", 0, 0, f->Id, 0);
  const uint16_t id = d->Id;
  ASSERT_TRUE(panels->EditDevice(id));
  // The device goes (another command deleted it); the panel holds only its identifier.
  work->DeleteObj(d);
  TakeRecordedOverlayMessages();
  Click("ApplyDeviceBt");
  EXPECT_TRUE(Objects(KndDevice).empty());
  const auto msgs = TakeRecordedOverlayMessages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_TRUE(IsRed(msgs[0].Color));

  // The node panel's Apply while the device panel is open creates nothing.
  Click("ApplyNodeBt");
  EXPECT_TRUE(Objects(KndNode).empty());
}

TEST(NumberText, EitherSeparatorAndOnlyFiniteNumbers) {
  struct Case {
    const char* Text;
    bool Ok;
    double Value;
  } const cases[] = {{"1.5", true, 1.5},  {"1,5", true, 1.5},   {" -2,25 ", true, -2.25}, {"+3", true, 3},
                     {"1e3", true, 1000}, {"", false, 0},       {"abc", false, 0},        {"1.2.3", false, 0},
                     {"inf", false, 0},   {"nan", false, 0},    {"1e999", false, 0},      {"1,000.5", false, 0},
                     {"12a", false, 0},   {"-", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text);
    const auto v = ParseNumberText(c.Text);
    ASSERT_EQ(v.has_value(), c.Ok);
    if (c.Ok) {
      EXPECT_DOUBLE_EQ(*v, c.Value);
    }
  }
  EXPECT_EQ(ParseDigitsText("0123", 40000), 123);
  EXPECT_EQ(ParseDigitsText("99999999999999999999", 40000), 40000);
  EXPECT_FALSE(ParseDigitsText("-5", 40000).has_value());
  EXPECT_FALSE(ParseDigitsText("", 40000).has_value());
}

}  // namespace
