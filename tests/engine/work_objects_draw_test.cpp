// Objects as a user sees them: a device's box where it stands, its shadow around it, its label to
// its side, the glow and halo of a selected device, a node's sphere.
#include "engine/gl/font.h"
#include "tests/engine/work_pick_fixture.h"

namespace {

using Px = THeadlessGl::Pixel;

class ObjectsDrawTest : public WorkPickFixture {
 protected:
  void SetUp() override {
    WorkPickFixture::SetUp();
    ASSERT_TRUE(BuildFont(TGlFont{}));
  }
  void TearDown() override {
    if (HasFailure()) SavePicture(testing::UnitTest::GetInstance()->current_test_info()->name());
    KillFont();
    WorkPickFixture::TearDown();
  }
  // GL pixel (from the bottom left) of a scene point seen from above.
  static int GX(double x) { return PixelX(x); }
  static int GY(double y) { return kH - PixelY(y); }
};

TEST_F(ObjectsDrawTest, ADeviceShowsItsBoxItsShadowAndItsLabel) {
  MakeFloor({0, 0, 0}, 1000, 1000, 0, 6);
  Frame();
  const auto bare = gl.MeanAround(GX(-60), GY(-60), 2);  // floor where the shadow will be
  const auto farFloor = gl.MeanAround(GX(-300), GY(-300), 2);

  PObj d = Device({0, 0, 0}, 0 /* red */, "Router");
  work->NoShadow.store(false);
  Frame();
  // The box: the question picture on its top, not the floor.
  const auto top = gl.MeanAround(GX(0), GY(0), 3);
  EXPECT_GT(std::fabs(top.Luma() - bare.Luma()), 30);
  // The shadow: the floor is darker just beside the box than far away.
  const auto shade = gl.MeanAround(GX(-60), GY(-60), 2);
  EXPECT_LT(shade.Luma(), bare.Luma() - 20) << "the square shadow reaches out to 2 x Rad";
  EXPECT_NEAR(gl.MeanAround(GX(-300), GY(-300), 2).Luma(), farFloor.Luma(), 3);
  // The label: red text up and to the right of the box, starting at (Pos + 2R, Pos + 2R).
  int red = 0;
  for (int y = GY(100) - 2; y < GY(100) + 14; ++y)
    for (int x = GX(100); x < GX(100) + 40; ++x) {
      const Px p = gl.At(x, y);
      red += p.R > 200 && p.G < 80 && p.B < 80;
    }
  EXPECT_GT(red, 10) << "the name in the device's colour";

  // Selected: the shadow gives way to the glow, brighter than the floor.
  d->IsSelected = true;
  work->SelListAdd(d);
  work->UpdateShadow(d);
  Frame();
  const auto glow = gl.MeanAround(GX(-60), GY(-60), 2);
  EXPECT_GT(glow.R, bare.R + 10);
}

TEST_F(ObjectsDrawTest, ANodeIsASphereInItsColourAndHiddenWhenConcealed) {
  MakeFloor({0, 0, 0}, 1000, 1000, 0, 6);
  PObj n = work->CreateNode(false, {0, 0, 50}, 2 /* blue */, NodeSize, "", true, 0, 0);
  Frame();
  const auto body = gl.MeanAround(GX(0), GY(0), 1);
  EXPECT_GT(body.B, body.R + 40);
  work->SetShowNodes(false);
  Frame();
  const auto hidden = gl.MeanAround(GX(0), GY(0), 1);
  EXPECT_LT(hidden.B, hidden.R + 20) << "a concealable node is not drawn while nodes are hidden";
  n->Mai->Concealable = false;
  Frame();
  EXPECT_GT(gl.MeanAround(GX(0), GY(0), 1).B, body.B - 10);
}

}  // namespace
