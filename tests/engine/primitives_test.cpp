#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/gl/gl.h"
#include "engine/gl/primitives.h"
#include "tests/support/gl_context.h"

namespace {

constexpr int kSize = 128;  // one pixel per unit: the view spans -64..64

// A white-on-black orthographic view looking at the origin from a direction, 1 unit per pixel.
class PrimitivesTest : public testing::Test {
 protected:
  THeadlessGl gl{kSize, kSize};

  void SetUp() override {
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    glViewport(0, 0, kSize, kSize);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kSize / 2, kSize / 2, -kSize / 2, kSize / 2, 1, 1000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 1);
  }

  // Eye 500 units from Target along From, looking back at it.
  static void Look(double fx, double fy, double fz, double tx, double ty, double tz, double ux, double uy,
                   double uz) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(tx + 500 * fx, ty + 500 * fy, tz + 500 * fz, tx, ty, tz, ux, uy, uz);
  }

  // A light shining from the viewer; a face is bright only when its normal points at the viewer.
  static void HeadLight() {
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const float pos[4] = {0, 0, 1, 0}, white[4] = {1, 1, 1, 1}, black[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, pos);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);  // as the scene runs: the sphere's normals go through its scale
    glPopMatrix();
  }

  // Pixel whose centre lies at view coordinate (u, v) (units from the middle).
  THeadlessGl::Pixel PixelAt(double u, double v) const {
    return gl.At(static_cast<int>(std::floor(u + kSize / 2)), static_cast<int>(std::floor(v + kSize / 2)));
  }
  bool Lit(double u, double v) const { return PixelAt(u, v).R > 128; }

  // Covered columns of the row through the middle: [first, last] in view units, pixel centres.
  void CoveredSpan(double v, double& first, double& last) const {
    first = 1e9;
    last = -1e9;
    for (int x = 0; x < kSize; ++x) {
      const double u = x + 0.5 - kSize / 2;
      if (Lit(u, v)) {
        first = std::min(first, u);
        last = std::max(last, u);
      }
    }
  }

  static bool MatrixIsIdentity(GLenum which) {
    double m[16];
    glGetDoublev(which, m);
    for (int i = 0; i < 16; ++i)
      if (m[i] != ((i % 5 == 0) ? 1.0 : 0.0)) return false;
    return true;
  }
};

// Triangles sent, clipped or not (degenerate ones at a sphere's poles count too).
int CountTriangles(void (*draw)()) {
  GLuint query = 0;
  glGenQueries(1, &query);
  glBeginQuery(GL_PRIMITIVES_GENERATED, query);
  draw();
  glEndQuery(GL_PRIMITIVES_GENERATED);
  GLuint n = 0;
  glGetQueryObjectuiv(query, GL_QUERY_RESULT, &n);
  glDeleteQueries(1, &query);
  return static_cast<int>(n);
}

}  // namespace

TEST(CubeCells, CountIsRoundedHalfToEvenAndBounded) {
  struct Case { double half, step; int want; };
  const Case cases[] = {
      {50, 20, 5},     // the default device: 5 x 5 squares of 20
      {45, 20, 4},     // 4.5: half to the even neighbour
      {55, 20, 6},     // 5.5: half to the even neighbour
      {35, 20, 4},     // 3.5
      {44, 20, 4},     // 4.4
      {46, 20, 5},     // 4.6
      {5, 20, 1},      // 0.5 would round to 0: a cube always has one square
      {1e-9, 20, 1},
      {50, 0, MaxCubeCells},     // a step of 0 from a damaged file does not build an endless mesh
      {50, 1e-12, MaxCubeCells},
      {1e300, 20, MaxCubeCells},
      {50, -20, 1},
      {50, std::numeric_limits<double>::quiet_NaN(), 1},
      {50, std::numeric_limits<double>::infinity(), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.half << " / " << c.step);
    EXPECT_EQ(CubeCellCount(c.half, c.step), c.want);
  }
}

TEST_F(PrimitivesTest, CubeFillsItsPickingBoxEdgeToEdge) {
  // Half-size 45 with squares of about 20: four squares of 22.5, still the full box -45..45.
  for (const double half : {45.0, 50.0, 30.0, 7.0}) {
    SCOPED_TRACE(half);
    glClear(GL_COLOR_BUFFER_BIT);
    Look(0, 0, 1, 0, 0, 0, 0, 1, 0);  // from above
    DrawCube(false, 0, half, 20);
    double first, last;
    CoveredSpan(0.5, first, last);
    EXPECT_EQ(first, -half + 0.5);
    EXPECT_EQ(last, half - 0.5);
    CoveredSpan(-half + 0.5, first, last);  // bottom row of the square too
    EXPECT_EQ(first, -half + 0.5);
    EXPECT_FALSE(Lit(0.5, -half - 0.5));
    EXPECT_TRUE(Lit(-half + 0.5, half - 0.5));
    EXPECT_FALSE(Lit(-half + 0.5, half + 0.5));

    // From the side it stands on Z = 0 and rises to 2 * half.
    glClear(GL_COLOR_BUFFER_BIT);
    Look(0, -1, 0, 0, 0, half, 0, 0, 1);
    DrawCube(false, 0, half, 20);
    EXPECT_TRUE(Lit(0.5, -half + 0.5));   // Z just above 0
    EXPECT_FALSE(Lit(0.5, -half - 0.5));  // Z just below 0
    EXPECT_TRUE(Lit(0.5, half - 0.5));
    EXPECT_FALSE(Lit(0.5, half + 0.5));
  }
}

TEST_F(PrimitivesTest, CubeFacesFaceOutwardWithOutwardNormals) {
  // Back faces culled, a light from the viewer: every face seen from outside is bright. A face
  // wound the wrong way would be culled (showing the dark inside of the opposite face), and an
  // inward normal would leave it dark.
  struct View { const char* face; double fx, fy, fz, ux, uy, uz; };
  const View views[] = {
      {"top", 0, 0, 1, 0, 1, 0},  {"bottom", 0, 0, -1, 0, 1, 0}, {"-Y", 0, -1, 0, 0, 0, 1},
      {"+Y", 0, 1, 0, 0, 0, 1},   {"+X", 1, 0, 0, 0, 0, 1},     {"-X", -1, 0, 0, 0, 0, 1},
  };
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  for (const auto& v : views) {
    SCOPED_TRACE(v.face);
    glClear(GL_COLOR_BUFFER_BIT);
    Look(v.fx, v.fy, v.fz, 0, 0, 40, v.ux, v.uy, v.uz);
    HeadLight();
    DrawCube(false, 0, 40, 20);
    for (const double u : {-30.5, 0.5, 30.5})
      for (const double w : {-30.5, 0.5, 30.5}) EXPECT_GT(PixelAt(u, w).R, 240) << u << "," << w;
    EXPECT_EQ(PixelAt(45.5, 0.5).R, 0);
  }
}

TEST_F(PrimitivesTest, CubeLeavesMatricesAsTheyWere) {
  glTranslated(3, 4, 5);
  double before[16], after[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, before);
  for (const std::uint8_t rot : {0, 1, 3, 4}) {
    DrawCube(true, rot, 45, 20);
    GLint mode = 0, depth = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_TEXTURE_STACK_DEPTH, &depth);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(depth, 1);
    EXPECT_TRUE(MatrixIsIdentity(GL_TEXTURE_MATRIX));
    glGetDoublev(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(after[i], before[i]) << i;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

namespace {

// A 2 x 2 picture: red bottom-left, green bottom-right, blue top-left, white top-right.
GLuint QuadrantTexture() {
  const std::uint8_t px[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, px);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glEnable(GL_TEXTURE_2D);
  return tex;
}

enum Quadrant { Red, Green, Blue, White, Other };

Quadrant Classify(THeadlessGl::Pixel p) {
  if (p.R > 200 && p.G > 200 && p.B > 200) return White;
  if (p.R > 200 && p.G < 50 && p.B < 50) return Red;
  if (p.G > 200 && p.R < 50 && p.B < 50) return Green;
  if (p.B > 200 && p.R < 50 && p.G < 50) return Blue;
  return Other;
}

}  // namespace

TEST_F(PrimitivesTest, SidePicturesStandUprightAndIgnoreTexRot) {
  const GLuint tex = QuadrantTexture();
  glEnable(GL_CULL_FACE);
  struct View { const char* face; double fx, fy; };
  const View views[] = {{"-Y", 0, -1}, {"+X", 1, 0}, {"+Y", 0, 1}, {"-X", -1, 0}};
  for (const std::uint8_t rot : {0, 1, 2, 3}) {
    for (const auto& v : views) {
      SCOPED_TRACE(testing::Message() << v.face << " TexRot " << int(rot));
      glClear(GL_COLOR_BUFFER_BIT);
      Look(v.fx, v.fy, 0, 0, 0, 50, 0, 0, 1);
      DrawCube(true, rot, 50, 20);
      // Seen from outside, left to right and bottom to top as the picture is.
      EXPECT_EQ(Classify(PixelAt(-25.5, -25.5)), Red);
      EXPECT_EQ(Classify(PixelAt(25.5, -25.5)), Green);
      EXPECT_EQ(Classify(PixelAt(-25.5, 25.5)), Blue);
      EXPECT_EQ(Classify(PixelAt(25.5, 25.5)), White);
    }
  }
  glDeleteTextures(1, &tex);
}

TEST_F(PrimitivesTest, TopPictureTurnsByQuarterTurns) {
  const GLuint tex = QuadrantTexture();
  glEnable(GL_CULL_FACE);  // the bottom picture must not show through
  // Seen from above with +Y up; counter-clockwise quarter turns in texture space.
  struct Case { std::uint8_t rot; Quadrant bl, br, tl, tr; };
  const Case cases[] = {
      {0, Red, Green, Blue, White},
      {1, Green, White, Red, Blue},
      {2, White, Blue, Green, Red},
      {3, Blue, Red, White, Green},
      {4, Red, Green, Blue, White},  // a full turn
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.rot));
    glClear(GL_COLOR_BUFFER_BIT);
    Look(0, 0, 1, 0, 0, 0, 0, 1, 0);
    DrawCube(true, c.rot, 50, 20);
    EXPECT_EQ(Classify(PixelAt(-25.5, -25.5)), c.bl);
    EXPECT_EQ(Classify(PixelAt(25.5, -25.5)), c.br);
    EXPECT_EQ(Classify(PixelAt(-25.5, 25.5)), c.tl);
    EXPECT_EQ(Classify(PixelAt(25.5, 25.5)), c.tr);
  }
  glDeleteTextures(1, &tex);
}

TEST_F(PrimitivesTest, CubeIsAGridOfSquaresPerFace) {
  // 6 faces x N strips x 2N triangles.
  EXPECT_EQ(CountTriangles([] { DrawCube(false, 0, 50, 20); }), 6 * 5 * 10);
  EXPECT_EQ(CountTriangles([] { DrawCube(false, 0, 45, 20); }), 6 * 4 * 8);
  EXPECT_EQ(CountTriangles([] { DrawCube(false, 0, 50, 0); }), 6 * MaxCubeCells * 2 * MaxCubeCells);
  EXPECT_EQ(CountTriangles([] { DrawCube(false, 0, 0, 20); }), 0);
  EXPECT_EQ(CountTriangles([] { DrawCube(false, 0, -5, 20); }), 0);
  EXPECT_EQ(CountTriangles([] { DrawCube(false, 0, std::numeric_limits<double>::infinity(), 20); }), 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(PrimitivesTest, SphereCoversItsDiscAndNotTheCorners) {
  for (const int n : {16, 32, 48}) {
    SCOPED_TRACE(n);
    glClear(GL_COLOR_BUFFER_BIT);
    Look(0, 0, 1, 0, 0, 0, 0, 1, 0);
    DrawSphere(false, n, 40, 40, 40);
    EXPECT_TRUE(Lit(0.5, 0.5));
    for (const double a : {0.0, 0.7, 1.9, 3.5, 5.0}) {
      EXPECT_TRUE(Lit(36 * std::cos(a), 36 * std::sin(a))) << a;
      EXPECT_FALSE(Lit(41.5 * std::cos(a), 41.5 * std::sin(a))) << a;
    }
    EXPECT_FALSE(Lit(-63.5, -63.5));
    EXPECT_FALSE(Lit(63.5, 63.5));
  }
  // Scaled per axis: an ellipsoid 50 wide along X, 20 along Y, 30 high.
  glClear(GL_COLOR_BUFFER_BIT);
  Look(0, 0, 1, 0, 0, 0, 0, 1, 0);
  DrawSphere(false, 48, 50, 20, 30);
  EXPECT_TRUE(Lit(47.5, 0.5));
  EXPECT_FALSE(Lit(0.5, 22.5));
  EXPECT_TRUE(Lit(0.5, 18.5));
  glClear(GL_COLOR_BUFFER_BIT);
  Look(1, 0, 0, 0, 0, 0, 0, 0, 1);
  DrawSphere(false, 48, 50, 20, 30);
  EXPECT_TRUE(Lit(0.5, 28.5));
  EXPECT_FALSE(Lit(0.5, 32.5));
}

TEST_F(PrimitivesTest, SphereIsClosedAndLitFromOutsideForEvenSegments) {
  glEnable(GL_CULL_FACE);
  const double dirs[][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}, {-0.6, 0.8, 0}};
  for (const auto& d : dirs) {
    SCOPED_TRACE(testing::Message() << d[0] << "," << d[1] << "," << d[2]);
    glClear(GL_COLOR_BUFFER_BIT);
    Look(d[0], d[1], d[2], 0, 0, 0, d[2] == 0 ? 0 : 1, 0, d[2] == 0 ? 1 : 0);
    HeadLight();
    DrawSphere(false, 16, 40, 40, 40);
    EXPECT_GT(PixelAt(0.5, 0.5).R, 240);  // facing the light at the middle: fully lit, not a hole
    EXPECT_EQ(PixelAt(63.5, 63.5).R, 0);
  }
}

TEST_F(PrimitivesTest, SphereStripsAndTextureCoordinates) {
  // N segments, N div 2 bands of 2N triangles; the poles' triangles are degenerate but drawn.
  glDisable(GL_CULL_FACE);
  EXPECT_EQ(CountTriangles([] { DrawSphere(false, 16, 5, 5, 5); }), 8 * 32);
  EXPECT_EQ(CountTriangles([] { DrawSphere(true, 16, 5, 5, 5); }), 8 * 32);
  EXPECT_EQ(CountTriangles([] { DrawSphere(false, 15, 5, 5, 5); }), 7 * 30);
  EXPECT_EQ(CountTriangles([] { DrawSphere(false, 1, 5, 5, 5); }), 0);
  EXPECT_EQ(CountTriangles([] { DrawSphere(false, 0, 5, 5, 5); }), 0);
  EXPECT_EQ(CountTriangles([] { DrawSphere(false, -8, 5, 5, 5); }), 0);
  EXPECT_EQ(CountTriangles([] { DrawSphere(false, 1 << 30, 5, 5, 5); }),
            (MaxSphereSegments / 2) * 2 * MaxSphereSegments);

  // Texture t runs from the south pole (0) to the north (1): seen from above the middle shows
  // the top row of the picture, from below the bottom row.
  const GLuint tex = QuadrantTexture();
  glClear(GL_COLOR_BUFFER_BIT);
  Look(0, 0, 1, 0, 0, 0, 0, 1, 0);
  glEnable(GL_CULL_FACE);
  DrawSphere(true, 32, 40, 40, 40);
  const Quadrant top = Classify(PixelAt(10.5, 0.5));  // s near 0 (+X side): left half of the picture
  EXPECT_EQ(top, Blue);
  glClear(GL_COLOR_BUFFER_BIT);
  Look(0, 0, -1, 0, 0, 0, 0, 1, 0);
  DrawSphere(true, 32, 40, 40, 40);
  EXPECT_EQ(Classify(PixelAt(-10.5, 0.5)), Red);  // from below +X appears on the left
  glDeleteTextures(1, &tex);
  glDisable(GL_TEXTURE_2D);

  // Matrices are as they were.
  EXPECT_TRUE(MatrixIsIdentity(GL_TEXTURE_MATRIX));
  GLint depth = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
