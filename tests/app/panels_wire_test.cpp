// The wire panel: Apply joins two selected ports in the create mode and rewrites the wire under
// edit in place (colour, line style, reversed routing); the popup's edit entry loads the wire.
#include <QCheckBox>

#include "tests/app/panels_fixture.h"

namespace {

class PanelWire : public PanelsFixture {
 protected:
  PPort Port(PObj o, uint8_t face, uint8_t pos, bool selected) {
    PPort p = work->AddPort(o, face, pos, "", false, false);
    EXPECT_NE(p, nullptr);
    work->UpdateSockets(o);
    work->UpdateConnPoints(o, false);
    if (p) p->IsSelected = selected;
    return p;
  }
  PObj Device(const TVertex& at) { return work->CreateDevice(false, at, 0, DeviceSize, "", "", 0, 0, 0, 0); }
  std::vector<std::string> Texts() {
    std::vector<std::string> r;
    for (const auto& m : TakeRecordedOverlayMessages()) r.push_back(m.Text);
    return r;
  }
};

TEST_F(PanelWire, ApplyJoinsTwoSelectedPortsWithThePanelsStyle) {
  PObj a = Device({0, 0, 0});
  PObj b = Device({300, 0, 0});
  PPort pa = Port(a, 3, 12, true);
  PPort pb = Port(b, 4, 12, false);
  Open("WirePanel");
  ASSERT_EQ(work->Act, ActCreateWire);
  EXPECT_EQ(Combo("WireColorCombo")->currentIndex(), 1) << "green by default";

  // One selected port is not enough: the scene says so and nothing is made.
  TakeRecordedOverlayMessages();
  Click("ApplyWireBt");
  EXPECT_TRUE(ProjectModified.load());
  EXPECT_TRUE(work->WireList->IsEmpty());
  EXPECT_EQ(Texts(), std::vector<std::string>{"Please select two ports and try it again."});

  pb->IsSelected = true;
  Combo("WireTypeCombo")->setCurrentIndex(2);
  Find<QCheckBox>("ReverseWireCheck")->setChecked(true);
  Click("ApplyWireBt");
  ASSERT_EQ(work->WireList->Count(), 1);
  PWire w = pa->Wire;
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(pb->Wire, w);
  EXPECT_EQ(w->Color.Id, 1);
  EXPECT_EQ(w->TypeId, 2);
  EXPECT_TRUE(w->ReversePath);
  EXPECT_FALSE(pa->IsSelected);

  // Apply again: the ports are no longer selected (and carry a wire), so no second wire.
  Click("ApplyWireBt");
  EXPECT_EQ(work->WireList->Count(), 1);
}

TEST_F(PanelWire, EditEntryLoadsTheWireAndApplyChangesItInPlace) {
  PObj a = Device({0, 0, 0});
  PObj b = Device({300, 0, 0});
  PPort pa = Port(a, 3, 12, false);
  PPort pb = Port(b, 4, 12, false);
  PWire w = work->CreateWire(false, pa, pb, 4, 3, true, 0);
  ASSERT_NE(w, nullptr);
  const uint16_t id = w->Id;

  work->MenuInfo.RefKind = KndPort;
  work->MenuInfo.RefData = pb;
  panels->EditWireBtClick();
  EXPECT_EQ(work->MenuInfo.RefData, nullptr);
  ASSERT_EQ(work->Act, ActEditWire);
  EXPECT_EQ(PanelNamed("WirePanel")->Caption().toStdString(), "Edit existing Wire, ID:" + std::to_string(id));
  EXPECT_EQ(Combo("WireColorCombo")->currentIndex(), 4);
  EXPECT_EQ(Combo("WireTypeCombo")->currentIndex(), 3);
  EXPECT_TRUE(Find<QCheckBox>("ReverseWireCheck")->isChecked());

  Combo("WireColorCombo")->setCurrentIndex(6);
  Combo("WireTypeCombo")->setCurrentIndex(0);
  Find<QCheckBox>("ReverseWireCheck")->setChecked(false);
  Click("ApplyWireBt");
  EXPECT_EQ(work->FindWireById(id), w);
  EXPECT_EQ(work->WireList->Count(), 1);
  EXPECT_EQ(w->Color.Id, 6);
  EXPECT_EQ(w->TypeId, 0);
  EXPECT_FALSE(w->ReversePath);
  EXPECT_EQ(w->Prt1, pa);

  // The wire went meanwhile: Apply says so and changes nothing.
  work->DeleteWire(w);
  TakeRecordedOverlayMessages();
  Click("ApplyWireBt");
  EXPECT_EQ(Texts(), std::vector<std::string>{"Not applied: no wire has the ID " + std::to_string(id)});
  EXPECT_TRUE(work->WireList->IsEmpty());

  // A port without a wire has nothing to edit.
  work->MenuInfo.RefKind = KndPort;
  work->MenuInfo.RefData = pa;
  EXPECT_FALSE(panels->EditWire(id));
  panels->EditWireBtClick();
  EXPECT_EQ(work->MenuInfo.RefData, nullptr);
}

}  // namespace
