// The ground and auxiliary picking planes, and setting things down on what lies below them.
#include "tests/engine/work_pick_fixture.h"

namespace {

class PlanesTest : public WorkPickFixture {};

TEST_F(PlanesTest, TheGroundCatchesRaysFromAboveOverTheWholeWorld) {
  PSolid g = layer.FindObjByRefData(&work->GroundPlane);
  ASSERT_NE(g, nullptr) << "made with the project";
  EXPECT_EQ(g->RefType, KndGround);
  EXPECT_FALSE(g->Hidden);
  const TShapePlane* p = g->Detection.Plane();
  ASSERT_NE(p, nullptr);
  EXPECT_TRUE(p->SingleSide);
  EXPECT_DOUBLE_EQ(work->GroundPlane.Point.Z, -GroundDepth);
  uint8_t side = 0;
  TVertex hit;
  double dist = 0;
  EXPECT_TRUE(RayPlaneHit(work->GroundPlane, {19999, -19999, 100}, {0, 0, -1}, true, side, hit, dist));
  EXPECT_FALSE(RayPlaneHit(work->GroundPlane, {20001, 0, 100}, {0, 0, -1}, true, side, hit, dist));

  // Pointing at the empty ground reports it.
  void* pointed = nullptr;
  work->Act = ActPickPos;
  work->OnPickPos = [&](TAct, const TVertex&, const std::string&, uint16_t, bool) { pointed = &work->GroundPlane; };
  PointAt(30, 30);
  EXPECT_EQ(layer.LastPointed ? layer.LastPointed->RefData : nullptr, &work->GroundPlane);
  EXPECT_EQ(pointed, nullptr) << "the ground is no pick target";
}

TEST_F(PlanesTest, OneAuxiliaryPlaneAtATimeNeverBelowTheGround) {
  auto auxShapes = [&] {
    int n = 0;
    layer.ForEach([&](const TSolid& s) { n += s.RefType == KndAux; });
    return n;
  };
  work->CreateAuxPlane({10, 20, -50}, {0, 0, 1}, {0, 1, 0}, false);
  work->CreateAuxPlane({10, 20, 30}, {0, 1, 0}, {0, 0, 1}, false);
  EXPECT_EQ(auxShapes(), 1) << "a new plane replaces the old";
  EXPECT_DOUBLE_EQ(work->AuxPlane.Point.Z, 30);
  EXPECT_DOUBLE_EQ(work->AuxPlane.Normal.Y, 1);
  work->CreateAuxPlane({10, 20, -50}, {0, 0, 1}, {0, 1, 0}, false);
  EXPECT_DOUBLE_EQ(work->AuxPlane.Point.Z, 0);
  // Its edges lie PickRange out from the centre.
  double far = 0;
  for (const TVertex& p : work->AuxPlane.Points) far = std::max(far, std::fabs(p.X - 10) + std::fabs(p.Y - 20));
  EXPECT_DOUBLE_EQ(far, PickRange);

  work->DeleteAuxPlane();
  EXPECT_EQ(auxShapes(), 0);
  EXPECT_DOUBLE_EQ(VecLength(work->AuxPlane.Normal), 0);
  // With the plane gone, a pick in the air reports nothing on it.
  work->Act = ActPickPos;
  bool any = false;
  work->OnPickPos = [&](TAct, const TVertex&, const std::string&, uint16_t, bool) { any = true; };
  PointAt(100, 100);
  EXPECT_FALSE(any);
}

TEST_F(PlanesTest, PlaceOnLowerObjectRestsThingsOnWhatIsBelow) {
  PFloor ground = MakeFloor({0, 0, 0}, 2000, 2000, 0, 0, "G");
  PFloor upper = MakeFloor({600, 0, 300}, 400, 400, 0, 0, "U");
  PObj dev = Device({-300, 0, 0});
  PObj node = work->CreateNode(false, {-300, 0, 400}, 0, NodeSize, "", false, 0, 0);
  PObj dev2 = Device({-300, 0, 700});  // above the node
  PObj onUpper = Device({600, 0, 300});

  work->PlaceOnLowerObject(node, KndNode);
  EXPECT_DOUBLE_EQ(node->Pos.Z, 2 * DeviceSize + NodeSize) << "one radius above the device's top";
  work->PlaceOnLowerObject(dev2, KndDevice);
  EXPECT_DOUBLE_EQ(dev2->Pos.Z, node->Pos.Z + NodeSize) << "on the node's top";
  EXPECT_EQ(dev2->FloorId, ground->Id);
  EXPECT_DOUBLE_EQ(dev2->Shadow->Pos.Z, 0);

  // A floor comes to rest on the floor below; what stands on it stays where it was.
  work->PlaceOnLowerObject(upper, KndFloor);
  EXPECT_DOUBLE_EQ(upper->Center.Z, FloorThickness);
  EXPECT_DOUBLE_EQ(onUpper->Pos.Z, 300);
  EXPECT_DOUBLE_EQ(layer.FindObjByRefData(upper)->Detection.Plane()->Plane.Point.Z, FloorThickness);

  // Standing on a floor, even a hair below its top by rounding: not moved to the floor below.
  PFloor shelf = MakeFloor({-800, 0, 500}, 200, 200, 0, 0, "S");
  PObj resting = Device({-800, 0, 500 - 1e-9});
  resting->FloorId = shelf->Id;
  work->PlaceOnLowerObject(resting, KndDevice);
  EXPECT_NEAR(resting->Pos.Z, 500, 1e-6);
  EXPECT_EQ(resting->FloorId, shelf->Id);

  // Nothing but the ground below, or what is below is PickRange or farther: unchanged.
  PObj lone = Device({5000, 5000, 300});
  work->PlaceOnLowerObject(lone, KndDevice);
  EXPECT_DOUBLE_EQ(lone->Pos.Z, 300);
  PObj high = Device({0, 500, PickRange + 10});
  work->PlaceOnLowerObject(high, KndDevice);
  EXPECT_DOUBLE_EQ(high->Pos.Z, PickRange + 10);
  work->PlaceOnLowerObject(dev, KndPort);
  work->PlaceOnLowerObject(nullptr, KndDevice);
  (void)dev;
}

TEST_F(PlanesTest, AClampOntoAFloorGivesTheObjectItsFloorAndAShadow) {
  PObj d = Device({0, 0, 400});  // made over no floor: no shadow
  ASSERT_EQ(d->Shadow, nullptr);
  PFloor f = MakeFloor({0, 0, 100}, 400, 400);
  work->PlaceOnLowerObject(d, KndDevice);
  EXPECT_DOUBLE_EQ(d->Pos.Z, 100);
  EXPECT_EQ(d->FloorId, f->Id);
  ASSERT_NE(d->Shadow, nullptr);
  EXPECT_DOUBLE_EQ(d->Shadow->Pos.Z, 100);
  EXPECT_DOUBLE_EQ(d->Shadow->Distance, 0);
}

}  // namespace
