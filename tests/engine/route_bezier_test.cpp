#include <gtest/gtest.h>

#include <cmath>

#include "engine/route/bezier.h"

namespace {

void ExpectVertex(const TVertex& v, double x, double y, double z, double eps = 1e-9) {
  EXPECT_NEAR(v.X, x, eps);
  EXPECT_NEAR(v.Y, y, eps);
  EXPECT_NEAR(v.Z, z, eps);
}

}  // namespace

TEST(RouteBezier, TangentAtACornerIsTheBisectorAndControlPointsLieAThirdOfTheChordAway) {
  cBezier b;
  b.AddPoint({0, 0, 0}, 0, "");
  b.AddPoint({100, 0, 0}, 0, "");
  b.AddPoint({100, 100, 0}, 0, "");
  b.GenerateParams();
  ASSERT_EQ(b.BezList().size(), 3u);
  const double r = std::sqrt(0.5);
  const auto& s0 = b.BezList()[0];
  const auto& s1 = b.BezList()[1];
  ExpectVertex(s0.PntSta, 0, 0, 0);
  ExpectVertex(s0.PntEnd, 100, 0, 0);
  ExpectVertex(s1.DirPre, r, r, 0);        // forwards out of (100, 0, 0)
  ExpectVertex(s0.DirNex, -r, -r, 0);      // backwards into it
  ExpectVertex(s0.PntCt2, 100 - 100.0 / 3 * r, -100.0 / 3 * r, 0);
  // The last segment closes the path back to the first point.
  ExpectVertex(b.BezList()[2].PntSta, 100, 100, 0);
  ExpectVertex(b.BezList()[2].PntEnd, 0, 0, 0);
  // The curve passes through its base points.
  ExpectVertex(BezierPoint(s1.PntSta, s1.PntCt1, s1.PntCt2, 0.0, s1.PntEnd), 100, 0, 0);
  ExpectVertex(BezierPoint(s0.PntSta, s0.PntCt1, s0.PntCt2, 1.0, s0.PntEnd), 100, 0, 0);
}

TEST(RouteBezier, TwoPointsGiveStraightSegmentsSampledTwentyApart) {
  cBezier b;
  b.AddPoint({0, 0, 0}, 0, "");
  b.AddPoint({100, 0, 0}, 0, "");
  b.GenerateParams();
  b.GenerateRoute(20.0);
  // Out: key sample and four more; back: the mirror image.
  ASSERT_EQ(b.RteCount(), 10);
  struct Case { double t, x; };
  const Case out[] = {{0.0, 0.0}, {0.29, 20.35}, {0.44, 41.04}, {0.58, 61.90}, {0.73, 82.07}};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const auto s = b.RtePoint(i);
    EXPECT_NEAR(s.Tim, out[i].t, 1e-9);
    EXPECT_NEAR(s.Pnt.X, out[i].x, 0.01);
    EXPECT_EQ(s.Pnt.Y, 0.0);
    EXPECT_EQ(s.Key, i == 0);
    EXPECT_EQ(s.Lst, i == 4);
    EXPECT_EQ(s.Idx, 0);
    EXPECT_EQ(s.Spd, 1.0);
    const auto back = b.RtePoint(i + 5);
    EXPECT_NEAR(back.Pnt.X, 100.0 - out[i].x, 0.01);
    EXPECT_EQ(back.Idx, 1);
    EXPECT_EQ(back.Key, i == 0);
  }
}

TEST(RouteBezier, ShortSegmentsDelaysAndScriptsOnKeySamples) {
  cBezier b;
  b.AddPoint({0, 0, 0}, 0, "1:ON;");
  b.AddPoint({10, 0, 0}, 2000, "2:OFF;");  // closer than the spacing
  b.AddPoint({10, 200, 0}, 0, "");
  b.GenerateParams();
  b.GenerateRoute(20.0);
  ASSERT_GT(b.RteCount(), 3);
  const auto k0 = b.RtePoint(0), k1 = b.RtePoint(1);
  // The short segment yields only its key sample, which is also its last.
  EXPECT_TRUE(k0.Key);
  EXPECT_TRUE(k0.Lst);
  EXPECT_EQ(k0.Scr, "1:ON;");
  EXPECT_EQ(k0.Spd, 1.0);
  EXPECT_TRUE(k1.Key);
  EXPECT_EQ(k1.Idx, 1);
  EXPECT_EQ(k1.Dla, 2000u);
  EXPECT_EQ(k1.Spd, 0.0);  // a stop
  EXPECT_EQ(k1.Scr, "2:OFF;");
  for (int i = 0; i < b.RteCount(); ++i) {
    const auto s = b.RtePoint(i);
    if (!s.Key) {
      EXPECT_EQ(s.Spd, 1.0);
      EXPECT_EQ(s.Dla, 0u);
      EXPECT_TRUE(s.Scr.empty());
    }
  }
}

TEST(RouteBezier, TooFewPointsAndIndicesOutOfRangeChangeNothing) {
  cBezier b;
  b.AddPoint({5, 5, 5}, 100, "x");
  b.GenerateParams();
  b.GenerateRoute(20.0);
  EXPECT_EQ(b.RteCount(), 0);
  EXPECT_TRUE(b.BezList().empty());
  const auto none = b.RtePoint(3);
  ExpectVertex(none.Pnt, 0, 0, 0);
  EXPECT_EQ(none.Spd, 1.0);
  EXPECT_FALSE(none.Key);
  EXPECT_EQ(none.Dla, 0u);
  EXPECT_FALSE(b.DeleteBasePoint(1));
  EXPECT_EQ(b.BaseCount(), 1);

  // A route sampled once keeps its samples when its points fall below two.
  b.AddPoint({100, 5, 5}, 0, "");
  b.GenerateParams();
  b.GenerateRoute(20.0);
  const int n = b.RteCount();
  ASSERT_GT(n, 2);
  EXPECT_TRUE(b.DeleteBasePoint(0));
  b.GenerateParams();
  b.GenerateRoute(20.0);
  EXPECT_EQ(b.RteCount(), n);
  // Sampling without the segments of the current points does nothing either.
  b.AddPoint({0, 0, 0}, 0, "");
  b.GenerateRoute(20.0);
  EXPECT_EQ(b.RteCount(), n);
}

TEST(RouteBezier, ARouteThatTurnsBackHasACornerNotALoop) {
  // Three points on a line: at the far end the path reverses and the tangent is zero.
  cBezier b;
  b.AddPoint({0, 0, 0}, 0, "");
  b.AddPoint({100, 0, 0}, 0, "");
  b.AddPoint({200, 0, 0}, 0, "");
  b.GenerateParams();
  b.GenerateRoute(20.0);
  ExpectVertex(b.BezList()[1].DirNex, 0, 0, 0);
  ExpectVertex(b.BezList()[0].DirNex, -1, 0, 0);
  for (int i = 0; i < b.RteCount(); ++i) {
    const auto s = b.RtePoint(i);
    EXPECT_EQ(s.Pnt.Y, 0.0);
    EXPECT_GE(s.Pnt.X, 0.0);
    EXPECT_LE(s.Pnt.X, 200.0);
  }
}
