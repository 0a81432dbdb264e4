// The editing modes of the object panels: which panel and button gives which action and caption,
// one panel open at a time, collapsing back to no mode, and the defaults each mode shows.
#include "tests/app/panels_fixture.h"

namespace {

using PanelModes = PanelsFixture;

struct PanelRow {
  const char* Panel;
  TAct Create;
  const char* CreateCaption;
  const char* EditCaption;  // without the identifier
  const char* EditTitle;    // the yellow message of the edit mode
  const char* PickButton;   // nullptr for the panels without one
};

const PanelRow Rows[] = {
    {"FloorPanel", ActCreateFloor, "Create Floor", "Edit existing Floor, ID:", "Edit Floor", "FloorPickPosBt"},
    {"DevicePanel", ActCreateDevice, "Create Device", "Edit existing Device, ID:", "Edit device", "DevicePickPosBt"},
    {"NodePanel", ActCreateNode, "Create Node", "Edit existing Node, ID:", "Edit node", "NodePickPosBt"},
    {"WirePanel", ActCreateWire, "Create Wire", "Edit existing Wire, ID:", "Edit wire", nullptr},
    {"LinkPanel", ActCreateLink, "Create Link", "Edit existing Link, ID:", "Edit link", nullptr},
    {"LightPanel", ActCreateLight, "Create Light", "Edit existing Light, ID:", "Edit light", "LightPickPosBt"},
    {"DisplayPanel", ActCreateDisplay, "Create Display", "Edit existing Display, ID:", "Edit display",
     "DisplayPickPosBt"},
};

TEST_F(PanelModes, EachPanelEntersItsCreateAndEditModeAndCollapsesBackToNone) {
  for (const PanelRow& r : Rows) {
    SCOPED_TRACE(r.Panel);
    TCategoryPanel* p = PanelNamed(r.Panel);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Caption().toStdString(), r.CreateCaption);

    // Opening the panel enters its create mode; the mode ends with its green prompt.
    TakeRecordedOverlayMessages();
    Open(r.Panel);
    EXPECT_TRUE(p->Expanded());
    EXPECT_EQ(work->Act, r.Create);
    auto msgs = TakeRecordedOverlayMessages();
    ASSERT_FALSE(msgs.empty());
    EXPECT_TRUE(IsGreen(msgs.back().Color)) << msgs.back().Text;
    for (const PanelRow& other : Rows) {
      if (&other != &r) {
        EXPECT_FALSE(PanelNamed(other.Panel)->Expanded()) << other.Panel;
      }
    }

    // Its pick button interrupts the mode and gives it back.
    if (r.PickButton) {
      Click(r.PickButton);
      EXPECT_EQ(work->Act, ActPickPos);
      EXPECT_EQ(work->PickInfo.PrevAct, r.Create);
      EXPECT_TRUE(work->PickInfo.Active);
      Click(r.PickButton);
      EXPECT_EQ(work->Act, r.Create);
      EXPECT_FALSE(work->PickInfo.Active);
    }

    // The edit mode: caption with the identifier directly after it, yellow title, green prompt.
    const TAct edit = static_cast<TAct>(r.Create + 1);
    TakeRecordedOverlayMessages();
    panels->SetEditMode(edit, 7);
    EXPECT_EQ(work->Act, edit);
    EXPECT_EQ(p->Caption().toStdString(), std::string(r.EditCaption) + "7");
    if (edit != ActEditLink) {
      EXPECT_EQ(panels->EditedId(edit), 7);
    }
    msgs = TakeRecordedOverlayMessages();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].Text, r.EditTitle);
    EXPECT_TRUE(IsYellow(msgs[0].Color));
    EXPECT_EQ(msgs[1].Text, "Change the parameters and press Apply");
    EXPECT_TRUE(IsGreen(msgs[1].Color));

    // Collapsing returns to no mode and the create caption.
    p->Header()->click();
    EXPECT_FALSE(p->Expanded());
    EXPECT_EQ(work->Act, ActNone);
    EXPECT_EQ(p->Caption().toStdString(), r.CreateCaption);
    EXPECT_FALSE(ProjectModified.load()) << "opening, picking and closing changed the project";
  }
}

TEST_F(PanelModes, FloorSevenIsEditedThenCollapsingRestoresTheCreateCaption) {
  PFloor f = AddFloor({0, 0, 0}, 500, 500, "Hall");
  const uint16_t id = f->Id;
  // Edit entries run through the popup menu's record.
  work->MenuInfo.RefData = f;
  work->MenuInfo.RefKind = KndFloor;
  panels->EditFloorBtClick();
  EXPECT_EQ(work->MenuInfo.RefData, nullptr);
  EXPECT_EQ(PanelNamed("FloorPanel")->Caption(), QString("Edit existing Floor, ID:%1").arg(id));
  EXPECT_EQ(work->Act, ActEditFloor);

  // The same entry with the wrong kind only clears the record.
  work->MenuInfo.RefData = f;
  work->MenuInfo.RefKind = KndDevice;
  panels->EditDeviceBtClick();
  EXPECT_EQ(work->MenuInfo.RefData, nullptr);
  EXPECT_EQ(work->Act, ActEditFloor);

  panels->SetEditMode(ActEditFloor, 7);
  EXPECT_EQ(PanelNamed("FloorPanel")->Caption().toStdString(), "Edit existing Floor, ID:7");
  panels->CollapseAllPanels();
  EXPECT_EQ(PanelNamed("FloorPanel")->Caption().toStdString(), "Create Floor");
  EXPECT_EQ(work->Act, ActNone);
}

TEST_F(PanelModes, OpeningAPanelKeepsItsEditModeAndOnlyItsEditMode) {
  // Opened in any other state the device panel starts creating, with the create defaults.
  work->Act = ActEditNode;
  Open("DevicePanel");
  EXPECT_EQ(work->Act, ActCreateDevice);
  EXPECT_EQ(PosText("Dev"), (std::vector<std::string>{"0", "0", "0"}));
  EXPECT_EQ(Find<QLabel>("DevFloorLabel")->text().toStdString(), "<not assigned>");
  panels->CollapseAllPanels();

  // An edit entry while another panel is open ends in the edit mode, not in the create mode.
  Open("NodePanel");
  ASSERT_EQ(work->Act, ActCreateNode);
  panels->SetEditMode(ActEditDevice, 9);
  EXPECT_EQ(work->Act, ActEditDevice);
  EXPECT_TRUE(PanelNamed("DevicePanel")->Expanded());
  EXPECT_FALSE(PanelNamed("NodePanel")->Expanded());
  EXPECT_EQ(PanelNamed("DevicePanel")->Caption().toStdString(), "Edit existing Device, ID:9");
  EXPECT_EQ(PosText("Dev"), (std::vector<std::string>{"", "", ""}));

  // Collapsing and reopening while in the edit mode (set by the scene's menu) keeps it.
  PanelNamed("DevicePanel")->Collapse();
  work->Act = ActEditDevice;
  PanelNamed("DevicePanel")->Expand();
  EXPECT_EQ(work->Act, ActEditDevice);
}

TEST_F(PanelModes, CreateModesShowTheirDefaults) {
  Open("FloorPanel");
  EXPECT_EQ(PosText("Floor"), (std::vector<std::string>{"0", "0", "0"}));
  EXPECT_EQ(Edit("FloorWEdit")->text(), "250");
  EXPECT_EQ(Edit("FloorHEdit")->text(), "250");
  EXPECT_TRUE(Tool("BroadcastFloorPosBt")->isChecked());
  EXPECT_TRUE(Tool("BroadcastFloorPosBt")->isHidden());
  panels->SetEditMode(ActEditFloor, 3);
  EXPECT_EQ(PosText("Floor"), (std::vector<std::string>{"", "", ""}));
  EXPECT_FALSE(Tool("BroadcastFloorPosBt")->isHidden());

  Open("LightPanel");
  EXPECT_EQ(Edit("LightHeightEdit")->text(), "250");
  EXPECT_EQ(Combo("LightColorCombo")->currentIndex(), 6);
  EXPECT_EQ(Find<QSlider>("LightLevelTrack")->value(), 60);

  Edit("DisNameEdit")->setText("Lobby screen");
  Open("DisplayPanel");
  EXPECT_EQ(Edit("DisRotationEdit")->text(), "180");
  EXPECT_FALSE(Edit("DisPictureEdit")->isEnabled());
  EXPECT_FALSE(Find<QCheckBox>("DisAutoPlayCheck")->isEnabled());
  EXPECT_EQ(Edit("DisNameEdit")->text(), "Lobby screen");  // the display's name stays

  Open("WirePanel");
  EXPECT_EQ(Combo("WireColorCombo")->currentIndex(), 1);
  EXPECT_EQ(Combo("WireTypeCombo")->count(), 5);
}

TEST_F(PanelModes, ObjectModesLeaveOnlyFloorsPickableEvenWhenEnteredTwice) {
  PFloor f = AddFloor({0, 0, 0}, 1000, 1000, "F");
  PObj d = work->CreateDevice(false, {0, 0, 0}, 0, DeviceSize, "D", "", 0, 0, f->Id, 0);
  ASSERT_NE(d, nullptr);
  Open("DevicePanel");
  EXPECT_FALSE(Hidden(f));
  EXPECT_TRUE(Hidden(d));
  // A second entry into the same panel (an edit) must not show the objects again.
  ASSERT_TRUE(panels->EditDevice(d->Id));
  EXPECT_FALSE(Hidden(f));
  EXPECT_TRUE(Hidden(d));
  panels->CollapseAllPanels();
  EXPECT_FALSE(Hidden(d));
}

TEST_F(PanelModes, TheCreationValuesAreWhatTheControlsShow) {
  Open("DevicePanel");
  Edit("DevNameEdit")->setText("Switch");
  Edit("DevDescEdit")->setText("Rack 2");
  Combo("DevColorCombo")->setCurrentIndex(3);
  Combo("DevTexRotCombo")->setCurrentIndex(2);
  Edit("NodeLabelEdit")->setText("N1");
  Find<QCheckBox>("NodeConcealableCheck")->setChecked(false);
  Combo("NodeColorCombo")->setCurrentIndex(5);
  Find<QSlider>("LightLevelTrack")->setValue(70);
  Edit("LightHeightEdit")->setText("310,5");
  Edit("DisRotationEdit")->setText("no number");
  Combo("DisKindCombo")->setCurrentIndex(2);
  Edit("DisVideoEdit")->setText("clip.vid");

  const TCreateParams p = panels->CreateParams();
  EXPECT_EQ(p.DevName, "Switch");
  EXPECT_EQ(p.DevDesc, "Rack 2");
  EXPECT_EQ(p.DevColorId, 3);
  EXPECT_EQ(p.DevTexRot, 2);
  EXPECT_EQ(p.DevUID, 0u);
  EXPECT_EQ(p.NodeLabel, "N1");
  EXPECT_FALSE(p.NodeConcealable);
  EXPECT_EQ(p.NodeColorId, 5);
  EXPECT_FLOAT_EQ(p.LightIntensity, 0.7f);
  EXPECT_DOUBLE_EQ(p.LightHeight, 310.5);
  EXPECT_DOUBLE_EQ(p.DisAngle, 0.0);
  EXPECT_EQ(p.DisKind, DisKndVideo);
  EXPECT_EQ(p.DisVideoFile, "clip.vid");

  Edit("LightHeightEdit")->setText("");
  EXPECT_DOUBLE_EQ(panels->CreateParams().LightHeight, 250.0);
}

}  // namespace
