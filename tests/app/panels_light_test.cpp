// The link and light panels: Apply and Delete of the link between the two selected objects; lamps
// created and edited from the light panel, with a height that is no number or out of range, and an
// edit that Apply leaves unchanged keeping the lamp exactly as it was.
#include <QCheckBox>

#include "tests/app/panels_fixture.h"

namespace {

class PanelLight : public PanelsFixture {
 protected:
  std::vector<std::string> Texts() {
    std::vector<std::string> r;
    for (const auto& m : TakeRecordedOverlayMessages()) r.push_back(m.Text);
    return r;
  }
  PObj Device(const TVertex& at) { return work->CreateDevice(false, at, 0, DeviceSize, "", "", 0, 0, 0, 0); }
  QSlider* Level() const { return Find<QSlider>("LightLevelTrack"); }
  QCheckBox* Active() const { return Find<QCheckBox>("LightActiveCheck"); }
};

TEST_F(PanelLight, LinkApplyLinksOrRestylesTheSelectedPairAndDeleteRemovesIt) {
  PObj a = Device({0, 0, 0});
  PObj b = Device({300, 0, 0});
  Open("LinkPanel");
  ASSERT_EQ(work->Act, ActCreateLink);
  EXPECT_EQ(Combo("LinkColorCombo")->currentIndex(), 1) << "green by default";

  // One selected object is not enough: the scene says so; the project counts as changed anyway.
  a->IsSelected = true;
  TakeRecordedOverlayMessages();
  Click("ApplyLinkBt");
  EXPECT_TRUE(ProjectModified.load());
  EXPECT_TRUE(work->LinkList->IsEmpty());
  EXPECT_EQ(Texts(), std::vector<std::string>{"Please select two objects and try it again."});

  b->IsSelected = true;
  Combo("LinkTypeCombo")->setCurrentIndex(4);
  Click("ApplyLinkBt");
  ASSERT_EQ(work->LinkList->Count(), 1);
  work->LinkList->First();
  auto* l = static_cast<PLink>(work->LinkList->Current());
  EXPECT_EQ(l->ObjId1, a->Id);
  EXPECT_EQ(l->ObjId2, b->Id);
  EXPECT_EQ(l->Color.Id, 1);
  EXPECT_EQ(l->TypeId, 4);

  // Apply again with another colour restyles the same link.
  Combo("LinkColorCombo")->setCurrentIndex(5);
  Click("ApplyLinkBt");
  EXPECT_EQ(work->LinkList->Count(), 1);
  EXPECT_EQ(l->Color.Id, 5);

  ProjectModified.store(false);
  Click("DeleteLinkBt");
  EXPECT_TRUE(ProjectModified.load());
  EXPECT_TRUE(work->LinkList->IsEmpty());
  EXPECT_TRUE(Texts().empty());
}

TEST_F(PanelLight, ApplyCreatesALampAndRefusesOrLimitsItsHeight) {
  PFloor f = AddFloor({0, 0, 0}, 2000, 2000, "Hall");
  Open("LightPanel");
  ASSERT_EQ(work->Act, ActCreateLight);
  SetPos("Light", "100", "-50,5", "0");
  Click("ApplyLightBt");
  auto lamps = Objects(KndLight);
  ASSERT_EQ(lamps.size(), 1u);
  PObj lamp = lamps[0];
  EXPECT_TRUE(ProjectModified.load());
  EXPECT_EQ(lamp->Pos.X, 100);
  EXPECT_EQ(lamp->Pos.Y, -50.5);
  EXPECT_EQ(lamp->FloorId, f->Id);
  EXPECT_EQ(lamp->Color.Id, 6);
  EXPECT_TRUE(lamp->Lig->Active);
  EXPECT_EQ(lamp->Lig->Height, 250);
  EXPECT_FLOAT_EQ(lamp->Lig->Intensity, 0.6f);
  EXPECT_TRUE(work->AnyLightOn());

  // A height that is no number stops the Apply, marked in red.
  Edit("LightHeightEdit")->setText("tall");
  ProjectModified.store(false);
  TakeRecordedOverlayMessages();
  Click("ApplyLightBt");
  EXPECT_EQ(Objects(KndLight).size(), 1u);
  EXPECT_TRUE(Num("LightHeightEdit")->Invalid());
  EXPECT_FALSE(ProjectModified.load());
  EXPECT_EQ(Texts(), std::vector<std::string>{"Not applied: Height is not a number"});

  // Beyond what a lamp may have, it is made at the limit, and the field says so.
  Edit("LightHeightEdit")->setText("-40");
  Click("ApplyLightBt");
  lamps = Objects(KndLight);
  ASSERT_EQ(lamps.size(), 2u);
  EXPECT_EQ(lamps[1]->Lig->Height, 0);
  EXPECT_EQ(Edit("LightHeightEdit")->text(), "0");
  EXPECT_EQ(Texts(), std::vector<std::string>{"Light height limited to 0..20000: 0"});
}

TEST_F(PanelLight, EditShowsTheLampAndApplyWithoutAChangeKeepsItExactly) {
  PFloor f = AddFloor({0, 0, 0}, 2000, 2000, "Hall");
  // Values as a project file may hold them: not whole percents, not whole heights.
  PObj lamp = work->CreateLight(false, false, 3, {10, 20, 0}, 250.4, 0.7f, f->Id, 0);
  PObj odd = work->CreateLight(false, true, 1, {-10, 20, 0}, 120, 0.555f, f->Id, 0);
  ASSERT_TRUE(lamp && odd);

  // Through the popup menu's record.
  work->MenuInfo.RefKind = KndLight;
  work->MenuInfo.RefData = lamp;
  panels->EditLightBtClick();
  EXPECT_EQ(work->MenuInfo.RefData, nullptr);
  ASSERT_EQ(work->Act, ActEditLight);
  EXPECT_EQ(panels->EditedId(ActEditLight), lamp->Id);
  EXPECT_EQ(PanelNamed("LightPanel")->Caption().toStdString(), "Edit existing Light, ID:" + std::to_string(lamp->Id));
  EXPECT_EQ(Find<QLabel>("LightFloorLabel")->text().toStdString(), "Hall");
  EXPECT_EQ(PosText("Light"), (std::vector<std::string>{"10.0", "20.0", "0.0"}));
  EXPECT_EQ(Edit("LightHeightEdit")->text(), "250");
  EXPECT_FALSE(Active()->isChecked());
  EXPECT_EQ(Combo("LightColorCombo")->currentIndex(), 3);
  EXPECT_EQ(Level()->value(), 70) << "0.7 as a 32-bit float is shown rounded, not cut to 69";

  Click("ApplyLightBt");
  EXPECT_EQ(Objects(KndLight).size(), 2u);
  EXPECT_EQ(lamp->Lig->Intensity, 0.7f);
  EXPECT_EQ(lamp->Lig->Height, 250.4);
  EXPECT_EQ(lamp->Color.Id, 3);
  EXPECT_FALSE(lamp->Lig->Active);

  ASSERT_TRUE(panels->EditLight(odd->Id));
  EXPECT_EQ(Level()->value(), 56);
  Active()->setChecked(false);
  Click("ApplyLightBt");
  EXPECT_EQ(odd->Lig->Intensity, 0.555f) << "an unmoved level keeps the lamp's own intensity";
  EXPECT_FALSE(odd->Lig->Active);
  Level()->setValue(80);
  Click("ApplyLightBt");
  EXPECT_FLOAT_EQ(odd->Lig->Intensity, 0.8f);

  // The menu's record of another kind enters nothing.
  work->MenuInfo.RefKind = KndFloor;
  work->MenuInfo.RefData = f;
  panels->SetEditMode(ActNone, 0);
  panels->EditLightBtClick();
  EXPECT_EQ(work->Act, ActNone);
  EXPECT_EQ(work->MenuInfo.RefData, nullptr);

  // A lamp that went while it was being edited.
  ASSERT_TRUE(panels->EditLight(odd->Id));
  const uint16_t gone = odd->Id;
  work->DeleteObj(odd);
  TakeRecordedOverlayMessages();
  Click("ApplyLightBt");
  EXPECT_EQ(Texts(), std::vector<std::string>{"Not applied: no light has the ID " + std::to_string(gone)});
  EXPECT_EQ(Objects(KndLight).size(), 1u);
}

}  // namespace
