// Objects as a user sees them: a device's box where it stands, its shadow around it, its label to
// its side, the glow and halo of a selected device, the rings of a face selection, a node's sphere.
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

// Without a floor there is no shadow or glow: what is drawn around the box is the overlay alone.
TEST_F(ObjectsDrawTest, ASelectedDeviceShowsItsHaloAndAFaceSelectionItsRings) {
  PObj d = Device({0, 0, 0}, 0 /* red */);
  Frame();
  // Pixels around the box (it covers 10 pixels each side of its centre) and how bright they are.
  auto ring = [&](int from, int to) {
    int lit = 0;
    for (int y = -to; y <= to; ++y)
      for (int x = -to; x <= to; ++x) {
        const int r = std::max(std::abs(x), std::abs(y));
        if (r < from || r > to) continue;
        const Px p = gl.At(GX(0) + x, GY(0) + y);
        lit += p.R + p.G + p.B > 60;
      }
    return lit;
  };
  EXPECT_EQ(ring(12, 16), 0) << "nothing around an unselected device";

  // The halo: a wire cube of 2.2 to 2.6 times Rad, coloured at its corners; from above, a square
  // outline 11 to 13 pixels from the centre.
  d->IsSelected = true;
  work->SelListAdd(d);
  Frame();
  EXPECT_GT(ring(11, 14), 40) << "no selection halo";
  EXPECT_EQ(ring(16, 30), 0);
  int blue = 0;  // the corner above (-X, +Y) is blue
  for (int y = 8; y <= 14; ++y)
    for (int x = -14; x <= -8; ++x) {
      const Px p = gl.At(GX(0) + x, GY(0) + y);
      blue += p.B > p.R + 40 && p.B > 60;
    }
  EXPECT_GT(blue, 2);

  // Choosing a face: rings in the device's colour on the cube of 1.1 to 1.15 times Rad around it.
  d->IsSelected = false;
  work->SelListRemove(d);
  Frame();
  ASSERT_EQ(ring(11, 16), 0);
  d->Mai->SelectFace = true;
  Frame();
  int red = 0;
  for (int y = -16; y <= 16; ++y)
    for (int x = -16; x <= 16; ++x) {
      if (std::max(std::abs(x), std::abs(y)) < 11) continue;
      const Px p = gl.At(GX(0) + x, GY(0) + y);
      red += p.R > 30 && p.R > p.G + 20 && p.R > p.B + 20;
    }
  EXPECT_GT(red, 10) << "no face-selection rings";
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
