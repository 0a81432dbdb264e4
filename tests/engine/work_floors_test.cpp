// Floors: sizes cut to the grid, checked input, in-place updates, deletion, carrying objects along.
#include <cmath>
#include <limits>

#include "engine/view/selection.h"
#include "tests/engine/work_fixture.h"

namespace {

using FloorsTest = WorkFixture;

// Each row is input width, height and Z, then the expected result. Sides are cut down to a
// multiple of 10: 1805 becomes 1800, 1209 becomes 1200, 19 becomes 10 and 9 becomes 0. A Z below
// zero is raised to 0, so -5 and -0.001 both give 0, while 5 stays 5. X passes through unchanged,
// and every floor, even a zero-sized one, gets a live display list and an index entry.
TEST_F(FloorsTest, SizesAreCutToTheGridAndHeightRaisedToTheGround) {
  struct Case {
    int w, h;
    double z;
    int outW, outH;
    double outZ;
  } const cases[] = {
      {1805, 1200, 0, 1800, 1200, 0},  {1800, 1209, 5, 1800, 1200, 5}, {9, 9, 0, 0, 0, 0},
      {10, 19, -5, 10, 10, 0},         {0, 250, -0.001, 0, 250, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at z " << c.z);
    // MakeFloor returns the floor at the end of FloorList, so each iteration checks the floor it
    // has just added.
    PFloor f = MakeFloor({100, 200, c.z}, c.w, c.h);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Width, c.outW);
    EXPECT_EQ(f->Height, c.outH);
    EXPECT_EQ(f->Center.Z, c.outZ);
    EXPECT_EQ(f->Center.X, 100);
    EXPECT_NE(f->ObjDL, 0u);
    EXPECT_TRUE(glIsList(f->ObjDL));
    EXPECT_EQ(work->FindFloorById(f->Id), f);
  }
  // Cutting to the grid and lifting to the ground are silent, unlike the clamp of oversized sides.
  EXPECT_TRUE(TakeRecordedOverlayMessages().empty());
}

// Textures 3 and 19 and colours 2 and 6 are kept as given. Texture 20, colour 7, negatives and
// 255/1000 all fall back to texture 0 and ColorPresetFallback.
TEST_F(FloorsTest, OutOfRangeTextureAndColourGetDefinedValues) {
  struct Case {
    int tex, col;
    int outTex, outCol;
  } const cases[] = {{3, 2, 3, 2}, {19, 6, 19, 6}, {20, 7, 0, ColorPresetFallback},
                     {-1, -1, 0, ColorPresetFallback}, {255, 1000, 0, ColorPresetFallback}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "texture " << c.tex << " colour " << c.col);
    PFloor f = MakeFloor({0, 0, 0}, 100, 100, c.tex, c.col);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->TextureId, c.outTex);
    EXPECT_EQ(f->Color.Id, c.outCol);
  }
}

// Each bad vertex is tried twice, once as a new floor and once as an update of keep. Both calls
// return BadPosition and each adds one message, hence two per vertex.
TEST_F(FloorsTest, NonFinitePositionIsRefusedWithAMessage) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  PFloor keep = MakeFloor({0, 0, 0}, 500, 500, 1, 1, "Keep");
  const TVertex bad[] = {{nan, 0, 0}, {0, inf, 0}, {0, 0, -inf}, {0, 0, nan}};
  for (const auto& v : bad) {
    // Drains earlier messages so that the count of two belongs to this vertex alone.
    TakeRecordedOverlayMessages();
    EXPECT_EQ(work->CreateFloor(false, v, 100, 100, 0, 0, "Bad", "", 0), TFloorResult::BadPosition);
    EXPECT_EQ(work->CreateFloor(true, v, 100, 100, 0, 0, "Bad", "", keep->Id), TFloorResult::BadPosition);
    EXPECT_EQ(TakeRecordedOverlayMessages().size(), 2u);
  }
  // No floor was added, and the refused updates left keep's name, width and centre as they were.
  EXPECT_EQ(work->FloorList->Count(), 1);
  EXPECT_EQ(keep->Name, "Keep");
  EXPECT_EQ(keep->Width, 500);
  EXPECT_EQ(keep->Center.X, 0);
}

TEST_F(FloorsTest, AbsurdSizesAreClampedWithAMessage) {
  // 1,000,000 and 65535 both exceed MaxFloorSide, so both sides are set to it, and a single
  // message is given.
  EXPECT_EQ(work->CreateFloor(false, {0, 0, 0}, 1'000'000, 65535, 0, 0, "Huge", "", 0), TFloorResult::Clamped);
  const auto msgs = TakeRecordedOverlayMessages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_NE(msgs[0].Text.find("40000"), std::string::npos);
  EXPECT_GT(msgs[0].Color.R, 0.9f);  // an error colour
  // The list was empty before, so its first floor is the clamped one.
  work->FloorList->First();
  auto* f = static_cast<PFloor>(work->FloorList->Current());
  EXPECT_EQ(f->Width, MaxFloorSide);
  EXPECT_EQ(f->Height, MaxFloorSide);
  EXPECT_TRUE(glIsList(f->ObjDL));
  // A negative size from a file is no size at all.
  EXPECT_EQ(work->CreateFloor(false, {0, 0, 0}, -50, 100, 0, 0, "", "", 0), TFloorResult::Clamped);
  // A negative width also counts as a clamp and yields exactly one message.
  EXPECT_EQ(TakeRecordedOverlayMessages().size(), 1u);
  // The largest size that needs no clamp says nothing.
  EXPECT_EQ(work->CreateFloor(false, {0, 0, 0}, MaxFloorSide, MaxFloorSide, 0, 0, "", "", 0), TFloorResult::Created);
  // MaxFloorSide itself needs no clamp, so the call reports Created and stays silent.
  EXPECT_TRUE(TakeRecordedOverlayMessages().empty());
}

// An update keeps the same TFloor object and rewrites its fields. 505 x 606 is cut to 500 x 600, Z
// -3 is raised to 0, and the selection flag is cleared.
TEST_F(FloorsTest, UpdateRewritesInPlaceAndDeselects) {
  PFloor f = MakeFloor({0, 0, 0}, 1000, 800, 2, 1, "Old");
  const uint16_t id = f->Id;
  const uint32_t oldDL = f->ObjDL;
  f->IsSelected = true;
  EXPECT_EQ(work->CreateFloor(true, {10, 20, -3}, 505, 606, 4, 3, "New", "Desc", id), TFloorResult::Updated);
  EXPECT_EQ(work->FloorList->Count(), 1);
  EXPECT_EQ(work->FindFloorById(id), f);
  EXPECT_EQ(f->Name, "New");
  EXPECT_EQ(f->Description, "Desc");
  EXPECT_EQ(f->Width, 500);
  EXPECT_EQ(f->Height, 600);
  EXPECT_EQ(f->Center.Z, 0);
  EXPECT_EQ(f->TextureId, 4);
  EXPECT_EQ(f->Color.Id, 3);
  EXPECT_FALSE(f->IsSelected);
  EXPECT_NE(f->ObjDL, 0u);
  EXPECT_TRUE(glIsList(f->ObjDL));
  // The new list may reuse the old number. Only when a different number was given out can the old
  // one be checked as freed.
  if (f->ObjDL != oldDL) EXPECT_FALSE(glIsList(oldDL));  // the old slab was freed
}

TEST_F(FloorsTest, UpdateOfAnUnknownIdChangesNothing) {
  PFloor f = MakeFloor({0, 0, 0}, 1000, 800, 2, 1, "Stay");
  // Whichever of 1 and 2 differs from f's id is picked, so the update names no floor. Id 0 is
  // tried as well.
  const uint16_t other = f->Id == 1 ? 2 : 1;
  for (uint16_t id : {other, uint16_t(0)}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(work->CreateFloor(true, {50, 50, 50}, 20, 20, 0, 0, "X", "Y", id), TFloorResult::UnknownId);
    EXPECT_EQ(work->FloorList->Count(), 1);
    EXPECT_EQ(f->Name, "Stay");
    EXPECT_EQ(f->Width, 1000);
    EXPECT_EQ(f->Center.X, 0);
    // The refused update must not create a floor under the requested id either.
    EXPECT_EQ(work->FindFloorById(other), nullptr);
  }
  // No project: nothing at all.
  work->DestroyProject();
  // After DestroyProject there is no FloorList, and CreateFloor reports NoProject.
  EXPECT_EQ(work->CreateFloor(false, {0, 0, 0}, 20, 20, 0, 0, "", "", 0), TFloorResult::NoProject);
}

TEST_F(FloorsTest, GivenIdentifiersAreUsedAsTheyStandAndTheFirstFloorIsFound) {
  // Both floors are given id 77. The duplicate is accepted, and lookups return the earlier floor
  // until it is deleted.
  PFloor a = MakeFloor({0, 0, 0}, 100, 100, 0, 0, "A", 77);
  PFloor b = MakeFloor({500, 0, 0}, 100, 100, 0, 0, "B", 77);
  EXPECT_EQ(a->Id, 77);
  EXPECT_EQ(b->Id, 77);
  EXPECT_EQ(work->FindFloorById(77), a);
  work->DeleteFloor(a);
  EXPECT_EQ(work->FindFloorById(77), b);
  work->DeleteFloor(b);
  EXPECT_EQ(work->FindFloorById(77), nullptr);
  EXPECT_TRUE(work->FloorList->IsEmpty());

  // Drawn identifiers are free ones.
  for (int i = 0; i < 50; ++i) {
    // CreateFloorId must return a valid id that no floor holds, checked again as floors
    // accumulate. The floors themselves are made with id 0.
    const uint16_t id = work->CreateFloorId();
    EXPECT_TRUE(IsValidId(id));
    EXPECT_EQ(work->FindFloorById(id), nullptr);
    MakeFloor({0, 0, 0}, 10, 10);
  }
  // Fifty floors leave fifty entries in FloorIndex.
  EXPECT_EQ(work->FloorIndex.Size(), 50u);
}

TEST_F(FloorsTest, DeletingAFloorLeavesItsObjectsInPlaceAndTheirShadowsFollow) {
  // high stands at 300 over low at 0. side, at x = 5000, lies outside low's span of -1000..1000,
  // so nothing is beneath it.
  PFloor low = MakeFloor({0, 0, 0}, 2000, 2000, 0, 0, "Low");
  PFloor high = MakeFloor({0, 0, 300}, 1000, 1000, 0, 0, "High");
  PFloor side = MakeFloor({5000, 0, 0}, 500, 500, 0, 0, "Side");
  PObj onHigh = AddObject(KndDevice, {0, 0, 300}, 50, 1, high->Id);
  PObj onSide = AddObject(KndDevice, {5000, 0, 0}, 50, 2, side->Id);
  ASSERT_TRUE(onHigh->Shadow && onSide->Shadow);
  EXPECT_EQ(onHigh->Shadow->Pos.Z, 300);
  // The track and menu references point at high so that its deletion can be seen to clear them.
  work->TrackInfo.RefData = high;
  work->TrackInfo.RefKind = KndFloor;
  work->MenuInfo.RefData = high;
  work->MenuInfo.RefKind = KndFloor;

  // The object keeps its position and loses its floor id.
  work->DeleteFloor(high);
  EXPECT_EQ(onHigh->FloorId, 0);
  EXPECT_EQ(onHigh->Pos.Z, 300);
  EXPECT_EQ(onHigh->Pos.X, 0);
  // Its shadow lies on the floor below now.
  EXPECT_TRUE(onHigh->Shadow->Active);
  EXPECT_EQ(onHigh->Shadow->Pos.Z, 0);
  // The shadow falls to low's top at 0, and with the object 300 above that floor its alpha is
  // expected to be 0.
  EXPECT_NEAR(onHigh->Shadow->FAlpha, 0.0, 1e-12);  // 300 above its floor
  // Nothing points at the freed floor.
  EXPECT_EQ(work->TrackInfo.RefData, nullptr);
  EXPECT_EQ(work->MenuInfo.RefData, nullptr);
  EXPECT_FALSE(work->MenuInfo.Scheduled);

  // With no floor below x = 5000, the shadow has nowhere to lie and is switched off.
  work->DeleteFloor(side);
  EXPECT_EQ(onSide->FloorId, 0);
  EXPECT_EQ(onSide->Pos.X, 5000);
  EXPECT_FALSE(onSide->Shadow->Active);  // nothing below: switched off, not left hanging
  EXPECT_EQ(work->FloorList->Count(), 1);
  EXPECT_EQ(work->FindFloorById(low->Id), low);

  // A floor that is not in the list is left alone.
  TFloor stranger;
  // A TFloor not in the list and a null pointer are both ignored.
  work->DeleteFloor(&stranger);
  work->DeleteFloor(nullptr);
  EXPECT_EQ(work->FloorList->Count(), 1);
}

TEST_F(FloorsTest, BroadcastMovesWhatStandsOnTheFloorOnlyBeyondTheTolerance) {
  PFloor f = MakeFloor({0, 0, 0}, 2000, 2000, 0, 0, "F");
  PFloor other = MakeFloor({5000, 0, 0}, 1000, 1000);
  // a and n stand on f, while b stands on other, which must never move with f.
  PObj a = AddObject(KndDevice, {100, 100, 0}, 50, 1, f->Id);
  PObj n = AddObject(KndNode, {-200, 0, 10}, 10, 2, f->Id);
  PObj b = AddObject(KndDevice, {5000, 0, 0}, 50, 3, other->Id);

  struct Step {
    TVertex newCenter;
    bool moves;
  } const steps[] = {
      {{0.005, 0.005, 0.005}, false},  // within 0.01 in every coordinate
      {{0, 0, 0.025}, true},
      {{0, 0, 300}, true},
      {{40, -30, 300}, true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << s.newCenter.X << "," << s.newCenter.Y << "," << s.newCenter.Z);
    const TVertex oldC = f->Center, oldA = a->Pos, oldN = n->Pos, oldB = b->Pos;
    EXPECT_TRUE(FloorResultOk(work->ChangeFloor(f->Id, s.newCenter, 2000, 2000, 0, 0, "F", "", true)));
    // The floor itself takes the new Z even when the shift is below the tolerance.
    EXPECT_EQ(f->Center.Z, s.newCenter.Z);
    // The shift is taken from the centre ChangeFloor actually stored, not from the requested one.
    const TVertex d{f->Center.X - oldC.X, f->Center.Y - oldC.Y, f->Center.Z - oldC.Z};
    if (s.moves) {
      EXPECT_NEAR(a->Pos.X, oldA.X + d.X, 1e-9);
      EXPECT_NEAR(a->Pos.Y, oldA.Y + d.Y, 1e-9);
      EXPECT_NEAR(a->Pos.Z, oldA.Z + d.Z, 1e-9);
      EXPECT_NEAR(n->Pos.Z, oldN.Z + d.Z, 1e-9);
    } else {
      EXPECT_EQ(a->Pos.Z, oldA.Z);
      EXPECT_EQ(n->Pos.Z, oldN.Z);
    }
    EXPECT_EQ(b->Pos.Z, oldB.Z);  // on another floor
    EXPECT_EQ(b->Pos.X, oldB.X);
    EXPECT_EQ(a->FloorId, f->Id);
    // The shadow lies on the floor's new top.
    ASSERT_TRUE(a->Shadow);
    EXPECT_TRUE(a->Shadow->Active);
    EXPECT_NEAR(a->Shadow->Pos.Z, f->Center.Z, 1e-9);
    // a stays on f's top, so its shadow has no gap to fade over and keeps alpha 0.45.
    EXPECT_NEAR(a->Shadow->FAlpha, 0.45, 1e-9);
  }
  // Without broadcasting, a floor moves alone; the shadows still follow its top.
  const TVertex oldA = a->Pos;
  // With broadcast off, the floor rises to 500 and a stays at 300, so the floor's top is now above
  // a.
  work->ChangeFloor(f->Id, {40, -30, 500}, 2000, 2000, 0, 0, "F", "", false);
  EXPECT_EQ(a->Pos.Z, oldA.Z);
  EXPECT_FALSE(a->Shadow->Active) << "the floor is above the object now";

  // A floor with nothing on it, or none at all: nothing anywhere moves.
  PFloor empty = MakeFloor({-5000, 0, 0}, 1000, 1000);
  const TVertex keepA = a->Pos, keepN = n->Pos, keepB = b->Pos;
  // empty carries nothing and nullptr is no floor, so neither call moves any object.
  work->BroadcastFloorPos(empty, {0, 0, 50});
  work->BroadcastFloorPos(nullptr, {0, 0, 100});
  for (const auto& [o, was] : {std::pair{a, keepA}, std::pair{n, keepN}, std::pair{b, keepB}}) {
    EXPECT_EQ(o->Pos.X, was.X);
    EXPECT_EQ(o->Pos.Y, was.Y);
    EXPECT_EQ(o->Pos.Z, was.Z);
  }
  // The other floor's broadcast moves its device alone.
  work->BroadcastFloorPos(other, {0, 0, 0.5});
  // 0.5 exceeds the tolerance, so b rises by exactly that.
  EXPECT_NEAR(b->Pos.Z, keepB.Z + 0.5, 1e-9);
  EXPECT_EQ(a->Pos.Z, keepA.Z);
}

TEST_F(FloorsTest, FindLowerFloorTakesTheHighestFloorBelowWithinPickRange) {
  // mid spans x -500..500 at Z 400. ground spans -2000..2000 at Z 0.
  PFloor ground = MakeFloor({0, 0, 0}, 4000, 4000);
  PFloor mid = MakeFloor({0, 0, 400}, 1000, 1000);
  PFloor far = MakeFloor({0, 0, 6000}, 500, 500);
  TObj o;
  o.Kind = KndDevice;
  o.Pos = {0, 0, 450};
  EXPECT_EQ(work->FindLowerFloor(&o, KndDevice), mid);
  o.Pos = {900, 0, 450};  // beside the middle floor
  // x = 900 lies beyond mid's half width of 500, so the search falls through to ground.
  EXPECT_EQ(work->FindLowerFloor(&o, KndDevice), ground);
  o.Pos = {0, 0, 400};  // standing exactly on its top
  EXPECT_EQ(work->FindLowerFloor(&o, KndDevice), mid);
  o.Pos = {0, 0, 12000};  // 6000 above the highest floor: out of reach
  EXPECT_EQ(work->FindLowerFloor(&o, KndDevice), nullptr);
  o.Kind = KndNode;
  o.Rad = 10;
  o.Pos = {0, 0, 405};  // its lowest point is below the middle floor's top
  // A node's lowest point is Pos.Z - Rad = 395, which is under mid's top at 400, so ground is
  // found.
  EXPECT_EQ(work->FindLowerFloor(&o, KndNode), ground);
  // A floor looks from its underside; it never finds itself.
  EXPECT_EQ(work->FindLowerFloor(mid, KndFloor), ground);
  // ground lies 6000 below far, the same gap that put far out of reach above.
  EXPECT_EQ(work->FindLowerFloor(far, KndFloor), nullptr);
  // A port kind and a null object both give no floor.
  EXPECT_EQ(work->FindLowerFloor(&o, KndPort), nullptr);
  EXPECT_EQ(work->FindLowerFloor(nullptr, KndDevice), nullptr);
}

}  // namespace

namespace {

TEST_F(FloorsTest, EveryFloorHasItsPickingShapeWhileItLives) {
  cSelection layer;
  // Floors register their picking solids in the global Selection. It points at this local layer
  // and is reset before the layer goes away.
  Selection = &layer;
  PFloor f = MakeFloor({100, 200, 50}, 400, 300, 0, 0, "Pick me");
  PFloor g = MakeFloor({2000, 0, 0}, 100, 100);
  ASSERT_EQ(layer.Count(), 2);
  PSolid s = layer.FindObjByRefData(f);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->RefType, KndFloor);
  EXPECT_FALSE(s->Hidden);
  const TShapePlane* p = s->Detection.Plane();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(p->SingleSide);
  // Centre (100, 200) with 400 x 300 gives x -100..300 and y 50..350. The plane is double-sided.
  EXPECT_EQ(p->Plane.Points[0].X, -100);
  EXPECT_EQ(p->Plane.Points[2].Y, 350);
  // The vertical search finds it inside its rectangle only.
  void* found = nullptr;
  uint8_t type = 0;
  EXPECT_TRUE(layer.DetectLowerObject({250, 300, 100}, nullptr, found, type, KndFloor));
  EXPECT_EQ(found, f);
  // x = 350 is beyond the rectangle's right edge at 300.
  EXPECT_FALSE(layer.DetectLowerObject({350, 300, 100}, nullptr, found, type, KndFloor));

  // An update moves the shape with the floor.
  work->CreateFloor(true, {1000, 1000, 50}, 400, 300, 0, 0, "Moved", "", f->Id);
  // The update moves the existing solid rather than adding a second one.
  EXPECT_EQ(layer.Count(), 2);
  EXPECT_FALSE(layer.DetectLowerObject({250, 300, 100}, nullptr, found, type, KndFloor));
  EXPECT_TRUE(layer.DetectLowerObject({1000, 1000, 100}, nullptr, found, type, KndFloor));
  EXPECT_EQ(found, f);

  work->DeleteFloor(f);
  EXPECT_EQ(layer.Count(), 1);
  EXPECT_EQ(layer.FindObjByRefData(f), nullptr);
  work->DestroyProject();
  // DestroyProject removes g's solid too, leaving the layer empty.
  EXPECT_EQ(layer.Count(), 0);
  (void)g;
  Selection = nullptr;
}

}  // namespace
