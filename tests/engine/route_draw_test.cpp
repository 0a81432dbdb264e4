#include <gtest/gtest.h>

#include <algorithm>

#include "engine/gl/gl.h"
#include "engine/route/route.h"
#include "tests/support/gl_context.h"

namespace {

// The route seen from straight above, on black, with one white light from the viewer.
class RouteDraw : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gl.Ok()) << gl.Error(); }

  void Frame() {
    glViewport(0, 0, 256, 256);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.0, 1.0, 5000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 800, 0, 0, 0, 0, 1, 0);
    route.Draw();
  }
  // Where a scene point lands on the screen.
  void Project(const TVertex& p, int& x, int& y) {
    double mv[16], pr[16], wx, wy, wz;
    int vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_TRUE(gluProject(p.X, p.Y, p.Z, mv, pr, vp, &wx, &wy, &wz));
    x = int(wx);
    y = int(wy);
  }
  // The brightest pixel within 2 pixels of where a scene point lands.
  THeadlessGl::Pixel Near(const TVertex& p) {
    int x, y;
    Project(p, x, y);
    THeadlessGl::Pixel best{0, 0, 0, 0};
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const auto px = gl.At(x + dx, y + dy);
        if (px.R + px.G + px.B > best.R + best.G + best.B) best = px;
      }
    return best;
  }

  THeadlessGl gl{256, 256};
  cRoute route{nullptr};
};

}  // namespace

TEST_F(RouteDraw, ShowsPointsTargetsAndThePathOnlyWhenAsked) {
  // Eye path: a square of side 300 at height 0; targets 150 further out along +Y at height -100.
  const TVertex corners[] = {{-150, -150, 0}, {150, -150, 0}, {150, 150, 0}, {-150, 150, 0}};
  for (const TVertex& c : corners) route.AddPoint(c, {c.X, c.Y + 150, -100}, 0, 0, 0, "", false);
  route.CreateRouteBezier();
  const auto steps = route.Steps();
  ASSERT_GT(steps.size(), 8u);

  Frame();
  EXPECT_EQ(Near(steps[2].Src).R, 0) << "nothing is drawn while the points are hidden";

  route.SetShowPoints(true);
  Frame();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  // Way points in red, full strength (the dot beside the path and the line to the target).
  int kx, ky;
  Project(corners[1], kx, ky);
  const auto key = gl.At(kx + 2, ky - 2);
  EXPECT_GT(key.R, 200);
  EXPECT_LT(key.G, 80);
  // Between two steps of the segment being flown (the first): the eye path in bright yellow.
  const TVertex mid{(steps[2].Src.X + steps[3].Src.X) / 2, (steps[2].Src.Y + steps[3].Src.Y) / 2, 0};
  const auto flown = Near(mid);
  EXPECT_GT(flown.R, 200);
  EXPECT_GT(flown.G, 200);
  EXPECT_LT(flown.B, 120);
  // Another segment's path is drawn faint.
  const int other = int(std::find_if(steps.begin(), steps.end(), [](const TCmd& c) { return c.Idx == 2 && !c.Key; }) -
                        steps.begin());
  const TVertex mid2{(steps[other].Src.X + steps[other + 1].Src.X) / 2, (steps[other].Src.Y + steps[other + 1].Src.Y) / 2, 0};
  const auto faint = Near(mid2);
  EXPECT_GT(faint.R, 40);
  EXPECT_LT(faint.R, 160);
  // The target cone, lit green, just behind the first point's target.
  const auto cone = Near({-150, 0 - 12, -100});
  EXPECT_GT(cone.G, 60);
  EXPECT_GT(cone.G, cone.R + 30);
  // The state the rest of the frame expects.
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}
