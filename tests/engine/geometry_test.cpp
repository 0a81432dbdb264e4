/*
 * Checks the vector, ray and vertex helpers against hand-worked cases, from cross products and
 * normalising to ray hits on spheres and boxes, compass angles and the comma-separated text form
 * of a vertex. Most tests walk a table under SCOPED_TRACE so a failure names its input, and where
 * a helper can fail, its output is pre-filled and must come back untouched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/gl/ray.h"
#include "engine/gl/vector.h"
#include "engine/gl/vertex.h"

namespace {

// Default tolerance for vertex comparisons and for dot products that must vanish; callers pass 0
// where components must match exactly.
constexpr double kEps = 1e-9;

void ExpectVertex(const TVertex& got, const TVertex& want, double eps = kEps) {
  EXPECT_NEAR(got.X, want.X, eps);
  EXPECT_NEAR(got.Y, want.Y, eps);
  EXPECT_NEAR(got.Z, want.Z, eps);
}

}  // namespace

// ---- Vector -------------------------------------------------------------------------------

TEST(Vector, NormalizeGivesUnitOrNullBelowThreshold) {
  struct Case { TVertex in, want; };
  // The table puts the length threshold between 1e-14 and 2e-13: the first collapses to the null
  // vector, the second still normalises. {0,3,4} has length 5, so it becomes {0,0.6,0.8}.
  const Case cases[] = {
      {{0, 3, 4}, {0, 0.6, 0.8}},
      {{1e-14, 0, 0}, {0, 0, 0}},     // below the length threshold
      {{0, 0, 0}, {0, 0, 0}},         // never divides by zero
      {{-2e-13, 0, 0}, {-1, 0, 0}},   // just above the threshold still normalises
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.X << "," << c.in.Y << "," << c.in.Z);
    ExpectVertex(VecNormalize(c.in), c.want);
    ExpectVertex(NormalizeVertex(c.in), c.want);
  }
}

TEST(Vector, ArithmeticFollowsRightHandedAxes) {
  const TVertex x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  ExpectVertex(VecCross(x, y), z);
  ExpectVertex(VecCross(y, z), x);
  ExpectVertex(VecCross(y, x), VecNegate(z));
  const TVertex a{1, 2, 3}, b{-4, 5, 0.5};
  // 1*-4 + 2*5 + 3*0.5 = 7.5.
  EXPECT_DOUBLE_EQ(VecDot(a, b), -4 + 10 + 1.5);
  ExpectVertex(VecSub(a, b), {5, -3, 2.5});
  ExpectVertex(VecAdd(a, b), {-3, 7, 3.5});
  ExpectVertex(VecScale(a, -2), {-2, -4, -6});
  // A 3-4-0 offset gives distance 5; {2,3,6} has length sqrt(4+9+36) = 7.
  EXPECT_DOUBLE_EQ(VecDistance({1, 1, 1}, {4, 5, 1}), 5.0);
  EXPECT_DOUBLE_EQ(VecLength({2, 3, 6}), 7.0);
  // The cross product is perpendicular to both factors.
  const TVertex c = VecCross(a, b);
  EXPECT_NEAR(VecDot(c, a), 0.0, kEps);
  EXPECT_NEAR(VecDot(c, b), 0.0, kEps);
}

// ---- Ray ----------------------------------------------------------------------------------

TEST(Ray, PointsParametersAndCombinations) {
  const TVertex o{1, 2, 3}, d{0, 0, 1};
  // A negative parameter steps back from the origin: Z is 3 - 2.5 = 0.5.
  ExpectVertex(RayPoint(o, d, -2.5), {1, 2, 0.5});
  ExpectVertex(VecCombine({1, 0, 0}, {0, 1, 0}, 2, 3), {2, 3, 0});  // A applies to U, B to V
  // Only the offset along the direction counts: Z goes from 3 to 10, so t is 7 whatever X and Y
  // are.
  EXPECT_DOUBLE_EQ(RayParam({7, -4, 10}, o, d), 7.0);
  EXPECT_DOUBLE_EQ(DistanceSq({1, 1, 1}, {2, 3, 4}), 14.0);
  TVertex dst{9, 9, 9};
  CopyVertex(o, dst);
  ExpectVertex(dst, o, 0);
}

TEST(Ray, ClosestPointOnLineExtendsBothWaysAndToleratesNullDirection) {
  // Unnormalised direction, foot behind the origin: t is not clamped.
  ExpectVertex(ClosestPointOnLine({-10, 5, 0}, {0, 0, 0}, {2, 0, 0}), {-10, 0, 0});
  ExpectVertex(ClosestPointOnLine({3, 7, 1}, {1, 1, 1}, {0, 5, 0}), {1, 7, 1});
  // A null direction gives no line to project onto, so any point, however far, gets the origin
  // back exactly.
  for (const TVertex p : {TVertex{0, 0, 0}, TVertex{5, -3, 8}, TVertex{1e6, 1e6, 1e6}})
    ExpectVertex(ClosestPointOnLine(p, {4, 5, 6}, {0, 0, 0}), {4, 5, 6}, 0);
}

TEST(Ray, SphereTestAndHitFromOutsideInsideAndBehind) {
  const TVertex dx{1, 0, 0};
  struct Case {
    const char* what;
    TVertex o, c;
    double r;
    bool near, hit;
    TVertex want;
  };
  // Off centre by 3 with radius 5, the ray meets x = -sqrt(25 - 9) = -4. An origin inside the
  // sphere yields the exit point ahead, so centre -1 and radius 5 give x = 4. A tangent ahead
  // counts as a hit; a sphere or tangent point behind the origin does not.
  const Case cases[] = {
      {"ahead, through the centre", {-20, 0, 0}, {0, 0, 0}, 5, true, true, {-5, 0, 0}},
      {"ahead, off centre", {-20, 3, 0}, {0, 0, 0}, 5, true, true, {-4, 3, 0}},
      {"ahead, missing", {-20, 6, 0}, {0, 0, 0}, 5, false, false, {}},
      {"origin inside, centre behind", {0, 0, 0}, {-1, 0, 0}, 5, true, true, {4, 0, 0}},
      {"origin at the centre", {2, 2, 2}, {2, 2, 2}, 3, true, true, {5, 2, 2}},
      {"sphere entirely behind", {0, 0, 0}, {-20, 0, 0}, 5, false, false, {}},
      {"tangent ahead touches", {-10, 5, 0}, {0, 0, 0}, 5, true, true, {0, 5, 0}},
      {"tangent behind", {10, 5, 0}, {0, 0, 0}, 5, false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RaySphereTest(c.o, dx, c.c, c.r), c.near);
    TVertex hit{123, 456, 789};
    EXPECT_EQ(RaySphereHit(c.o, dx, c.c, c.r, hit), c.hit);
    if (c.hit)
      ExpectVertex(hit, c.want, 1e-5);
    else
      ExpectVertex(hit, {123, 456, 789}, 0);  // untouched on a miss
  }
}

TEST(Ray, SphereHitAtPickingDistancesStaysOnTheSurface) {
  // Picking rays reach 5000 units; the hit must lie on the sphere within a small fraction of it.
  const TVertex c{3000, 2500, 40};
  const TVertex o{-1000, -800, 170};
  const TVertex d = VecNormalize(VecSub(c, o));
  TVertex hit;
  ASSERT_TRUE(RaySphereHit(o, d, c, 10, hit));
  // A tolerance of 0.01 on a radius of 10, with the origin about 5200 units away, checks that the
  // hit keeps its precision along a long ray.
  EXPECT_NEAR(VecDistance(hit, c), 10.0, 0.01);
  EXPECT_LT(RayParam(hit, o, d), RayParam(c, o, d));  // the near side
}

TEST(Ray, BoxHitFromOutsideInsideParallelAndOnEdges) {
  const TVertex lo{0, 0, 0}, hi{10, 10, 10};
  struct Case {
    const char* what;
    TVertex o, d;
    bool hit;
    TVertex want;
  };
  // The entry is where the ray enters the last of the three slabs: from {-10,5,-20} along {1,0,1}
  // the X slab opens at t = 10 but the Z slab only at t = 20, giving {10,5,0}. Passing beside with
  // {1,2,0} leaves the Y slab at t = 2.5, before X opens at t = 10, so it misses.
  const Case cases[] = {
      {"inside gives the origin", {5, 5, 5}, {1, 0, 0}, true, {5, 5, 5}},
      {"on a face counts as inside", {10, 5, 5}, {1, 0, 0}, true, {10, 5, 5}},
      {"straight at the -X face", {-10, 5, 5}, {1, 0, 0}, true, {0, 5, 5}},
      {"unnormalised direction", {-10, 5, 5}, {4, 0, 0}, true, {0, 5, 5}},
      {"from above, slanted", {2, 3, 30}, {1, 0, -4}, true, {7, 3, 10}},
      {"the plane reached last is the entry", {-10, 5, -20}, {1, 0, 1}, true, {10, 5, 0}},
      {"pointing away", {-10, 5, 5}, {-1, 0, 0}, false, {}},
      {"parallel to a face, outside on that axis", {-10, 20, 5}, {1, 0, 0}, false, {}},
      {"parallel, inside on that axis", {-10, 10, 5}, {1, 0, 0}, true, {0, 10, 5}},
      {"exactly on an edge", {-5, -5, 5}, {1, 1, 0}, true, {0, 0, 5}},
      {"passing beside", {-10, 5, 5}, {1, 2, 0}, false, {}},
      {"box behind on every axis", {20, 20, 20}, {1, 1, 1}, false, {}},
      {"null direction outside", {-10, 5, 5}, {0, 0, 0}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TVertex hit{-1, -1, -1};
    // Boundaries count as inside: an origin on a face, a parallel ray on y = 10 and a path exactly
    // along an edge all hit.
    EXPECT_EQ(RayBoxHit(c.o, c.d, lo, hi, hit), c.hit);
    if (c.hit)
      ExpectVertex(hit, c.want);
    else
      ExpectVertex(hit, {-1, -1, -1}, 0);
  }
}

// ---- Vertex helpers -----------------------------------------------------------------------

TEST(Vertex, ToleranceComparisonsIncludeTheBound) {
  // The bound is inclusive: a difference of exactly 0.5 passes, 0.5000001 fails, and zero
  // tolerance still accepts identical values.
  EXPECT_TRUE(NearlyEqual(1.0, 1.5, 0.5));
  EXPECT_FALSE(NearlyEqual(1.0, 1.5000001, 0.5));
  EXPECT_TRUE(NearlyEqual(-3.0, -3.0, 0.0));
  EXPECT_TRUE(SameVertex({0, 0, 0}, {0.01, -0.01, 0.01}, 0.01));
  EXPECT_FALSE(SameVertex({0, 0, 0}, {0, 0, 0.02}, 0.01));  // Z alone differs
  EXPECT_FALSE(SameVertex({0, 0, 0}, {0.02, 0, 0}, 0.01));
  ExpectVertex(SetVertex(1, -2, 3.5), {1, -2, 3.5}, 0);
}

TEST(Vertex, AxisVectorFollowsFaceNumbering) {
  const TVertex want[6] = {{0, 0, 1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, -1}};
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    ExpectVertex(AxisVector(i), want[i], 0);
  }
  // A face number out of range (from a damaged file) gives no direction instead of garbage.
  for (int bad : {-1, 6, 255, std::numeric_limits<int>::min()}) ExpectVertex(AxisVector(bad), {0, 0, 0}, 0);
}

TEST(Vertex, Angle2DIsClockwiseFromNorthInHalfOpenRange) {
  struct Case { double x1, y1, x2, y2, want; };
  // Angles run clockwise from +Y, so east is 90 and south 180. From {10,10} to {10+sqrt3,11} the
  // offset is (sqrt3,1), whose heading from north is atan(sqrt3) = 60. Coincident points give 0.
  const Case cases[] = {
      {0, 0, 0, 1, 0},   {0, 0, 1, 1, 45},   {0, 0, 1, 0, 90},    {0, 0, 1, -1, 135},
      {0, 0, 0, -1, 180}, {0, 0, -1, -1, 225}, {0, 0, -1, 0, 270}, {0, 0, -1, 1, 315},
      {5, 5, 5, 5, 0},   {10, 10, 10 + std::sqrt(3.0), 11, 60},  {-3, 7, -3, 2, 180},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x1 << "," << c.y1 << ") -> (" << c.x2 << "," << c.y2 << ")");
    EXPECT_NEAR(Angle2D(c.x1, c.y1, c.x2, c.y2), c.want, 1e-9);
  }
  // A west point almost straight north lies just below a full turn, never at 360.
  for (double dx : {1e-12, 1e-300, 5e-324}) {
    const double a = Angle2D(0, 0, -dx, 1e10);
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, 360.0);
  }
  EXPECT_NEAR(Angle2D(0, 0, 1e-12, 1e10), 0.0, 1e-9);
}

TEST(Vertex, CalcAnglesGivesHeadingAndPitch) {
  struct Case { TVertex to; double h, v; };
  // Heading follows the clockwise-from-north convention and pitch the elevation above the XY
  // plane: {1,0,1} gives 90 and 45, {0,-2,-2} gives 180 and -45. Straight up or down both come out
  // 0.
  const Case cases[] = {
      {{0, 0, 10}, 0, 0},     // straight above: pitch 0, not a division by zero
      {{0, 0, -10}, 0, 0},
      {{1, 0, 1}, 90, 45},
      {{0, -2, -2}, 180, -45},
      {{-3, 0, 0}, 270, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.to.X << "," << c.to.Y << "," << c.to.Z);
    double h = -1, v = -1;
    CalcAngles(h, v, 0, 0, 0, c.to.X, c.to.Y, c.to.Z);
    EXPECT_NEAR(h, c.h, 1e-9);
    EXPECT_NEAR(v, c.v, 1e-9);
  }
  EXPECT_NEAR(Distance2D(1, 1, 4, 5), 5.0, 0);
}

TEST(Vertex, TextToVertexReadsGoodText) {
  struct Case { const char* text; TVertex want; const char* rest; };
  // Leading blanks, explicit signs, exponents and a bare leading or trailing decimal point are
  // accepted. The string overload keeps in the text whatever follows a comma after the third
  // number, so 1,2,3,4 leaves 4, while a blank drops the rest.
  const Case cases[] = {
      {"  1.5,-2,3e2  ", {1.5, -2, 300}, ""},
      {"\t0,0,0\r\n", {0, 0, 0}, ""},
      {"-0.25,+4,1E-2", {-0.25, 4, 0.01}, ""},
      {".5,5.,-.5", {0.5, 5, -0.5}, ""},
      {"1,2,3 trailing words", {1, 2, 3}, ""},             // cut at the first blank
      {"1,2,3,4", {1, 2, 3}, "4"},                         // a fourth part stays in the text
      {"1,2,3 ,4", {1, 2, 3}, ""},
      {"12345.678,-0.000001,1e300", {12345.678, -0.000001, 1e300}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    TVertex v{9, 9, 9};
    EXPECT_TRUE(TextToVertex(text, v));
    ExpectVertex(v, c.want, 0);
    EXPECT_EQ(text, c.rest);
    TVertex w;
    EXPECT_TRUE(TextToVertex(std::string_view(c.text), w));
    ExpectVertex(w, c.want, 0);
  }
}

TEST(Vertex, TextToVertexRefusesBadTextWithoutThrowingOrHalfWriting) {
  // Each entry is refused: a missing or empty part, a blank among the numbers, letters, hex, a
  // bare exponent, infinities, NaN, a value overflowing a double, doubled signs and two decimal
  // points.
  const char* bad[] = {
      "",           "   ",          "1,2",         "1,,3",     "1, 2, 3",  // blank ends the text
      "1,2,x",      "1,2,3x",       "1;2;3",       "1,2,0x10", "1,2,1e",
      "1,2,inf",    "nan,0,0",      "1,-inf,0",    "1,2,1e999", "1,2,+-3",
      "1,2,--3",    "1.2.3,0,0",    "\xff,0,0",   "1,2,3.0e",  "1 ,2,3",
  };
  for (const char* text : bad) {
    SCOPED_TRACE(text);
    std::string s = text;
    TVertex v{7, 8, 9};
    bool ok = true;
    EXPECT_NO_THROW(ok = TextToVertex(s, v));
    EXPECT_FALSE(ok);
    ExpectVertex(v, {7, 8, 9}, 0);  // nothing converted is kept on failure
    EXPECT_FALSE(TextToVertex(std::string_view(text), v));
    ExpectVertex(v, {7, 8, 9}, 0);
  }
}

TEST(Vertex, TextFormRoundTripsExactly) {
  // The text must parse back bit for bit, including 1/3, 0.1 and -1e-300, and may hold no blank
  // because a blank ends the parse.
  const TVertex vs[] = {{0, 0, 0}, {1.5, -2, 300}, {0.1, 1.0 / 3.0, -1e-300}, {12345.678, -20000, 1e15}};
  for (const auto& v : vs) {
    const std::string text = VertexToText(v);
    SCOPED_TRACE(text);
    EXPECT_EQ(text.find(' '), std::string::npos);
    TVertex back;
    ASSERT_TRUE(TextToVertex(std::string_view(text), back));
    ExpectVertex(back, v, 0);
  }
  EXPECT_EQ(VertexToText({1.5, -2, 300}), "1.5,-2,300");
}
