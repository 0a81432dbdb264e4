// A drag step finds each moved object's floor once and lays its shadow on it, and only marks the
// box's picking prism as moved. After every step the floor id and the shadow must be what a fresh
// look-up gives, across floor edges, over overlapping floors of two heights and off every floor;
// after the drag the box must pick where it now is.
#include <cmath>
#include <cstring>

#include "tests/engine/work_pick_fixture.h"

namespace {

class DragShadowTest : public WorkPickFixture {};

TEST_F(DragShadowTest, FloorAndShadowFollowEveryStepAndTheBoxPicksWhereItEnds) {
  // High floor on the left half; a lower one from x = -200 to 300 (under the high one's right
  // part); nothing beyond x = 300.
  PFloor high = MakeFloor({-250, 0, 0}, 500, 1000);
  PFloor low = MakeFloor({50, 0, -80}, 500, 1000);
  ASSERT_NE(high, nullptr);
  ASSERT_NE(low, nullptr);
  PObj d = work->CreateDevice(false, {-300, 0, 0}, 0, DeviceSize, "", "", 0, 0, high->Id, 0);
  ASSERT_NE(d->Shadow, nullptr);
  ASSERT_EQ(d->FloorId, high->Id);

  work->UnHideAll();
  d->IsSelected = true;
  work->SelListAdd(d);
  work->Act = ActMoveObj;
  int x = PixelX(d->Pos.X), y = PixelY(d->Pos.Y);
  PointAt(x, y);
  layer.MouseDown(x, y, mbLeft);
  layer.MouseMove(++x, y);
  Frames(3);
  ASSERT_TRUE(work->TrackInfo.Active);

  struct Step {
    int dx;
    PFloor floor;  // the one the shadow lies on; nil: none below
    uint16_t floorId;
  };
  const Step steps[] = {
      {40, high, high->Id},  // over both floors: the higher one
      {40, low, low->Id},    // past the high floor's edge, 80 above the low one
      {60, nullptr, low->Id},  // off every floor: the id stays, the shadow goes
      {-30, low, low->Id},
      {-70, high, high->Id},  // back over both
  };
  for (const Step& s : steps) {
    x += s.dx;
    layer.MouseMove(x, y);
    Frame();
    SCOPED_TRACE(testing::Message() << "at x " << d->Pos.X);
    EXPECT_EQ(d->FloorId, s.floorId);
    const TShadow got = *d->Shadow;
    EXPECT_EQ(got.Active, s.floor != nullptr);
    if (s.floor) {
      EXPECT_EQ(got.FloorId, s.floor->Id);
      EXPECT_EQ(got.Pos.Z, s.floor->Center.Z);
      EXPECT_EQ(got.Distance, d->Pos.Z - s.floor->Center.Z);
    }
    // The full look-up gives the same shadow, field for field.
    work->UpdateShadow(d);
    const TShadow& fresh = *d->Shadow;
    EXPECT_EQ(got.Active, fresh.Active);
    EXPECT_EQ(std::memcmp(&got.Pos, &fresh.Pos, sizeof got.Pos), 0);
    EXPECT_EQ(got.Distance, fresh.Distance);
    EXPECT_EQ(got.FloorId, fresh.FloorId);
    EXPECT_EQ(got.FAlpha, fresh.FAlpha);
    EXPECT_EQ(got.FScale, fresh.FScale);
  }
  layer.MouseUp(x, y, mbLeft, false);
  Frames(2);
  ASSERT_FALSE(work->Dragging());
  const double startX = -300;
  ASSERT_GT(std::fabs(d->Pos.X - startX), 50.0) << "the drag went far";

  // The box lies where the device is, exactly as a fresh shape puts it.
  const TShapePrism* box = layer.FindObjByRefData(d)->Detection.Prism();
  ASSERT_NE(box, nullptr);
  const TVertex lo = box->Planes[2].Points[0], hi = box->Planes[1].Points[1];
  EXPECT_EQ(lo.X, d->Pos.X - d->Rad);
  EXPECT_EQ(lo.Y, d->Pos.Y - d->Rad);
  EXPECT_EQ(lo.Z, d->Pos.Z);
  EXPECT_EQ(hi.X, d->Pos.X + d->Rad);
  EXPECT_EQ(hi.Z, d->Pos.Z + 2 * d->Rad);
  // A click on it picks it (and so toggles its selection); one where it started picks the floor.
  work->Act = ActNone;
  ClickAt(d->Pos.X, d->Pos.Y);
  EXPECT_FALSE(d->IsSelected);
  ClickAt(startX, 0);
  EXPECT_FALSE(d->IsSelected) << "nothing was left behind at the start";
  ClickAt(d->Pos.X, d->Pos.Y);
  EXPECT_TRUE(d->IsSelected);
}

}  // namespace
