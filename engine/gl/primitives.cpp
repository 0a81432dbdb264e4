/*
 * Emits the two solids as immediate-mode vertices. The sphere is built as latitude bands, each one
 * triangle strip running round in longitude. The cube first gets its grid size from CubeCellCount.
 * Each of its six faces is then drawn as one strip per column of squares. A texture-matrix
 * rotation is pushed for the top and bottom faces and popped before the four side faces. Both
 * functions push and pop the modelview matrix around their own transform.
 */
#include "engine/gl/primitives.h"

#include <cmath>

#include "engine/gl/gl.h"

namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr double HalfPi = 1.570796326794897;

}  // namespace

void DrawSphere(bool TexCoords, int N, double SX, double SY, double SZ) {
  // Fewer than 2 segments would leave no band at all (N / 2 == 0).
  if (N < 2) return;
  if (N > MaxSphereSegments) N = MaxSphereSegments;
  // Each band spans 2π/N of latitude, so the bands cover π only for even N. With N = 5 there are 2
  // bands, reaching from -π/2 to 3π/10, which leaves the north cap open.
  const int bands = N / 2;
  glPushMatrix();
  // The unit-sphere points and normals are scaled by the matrix; SetFixedGlState enables
  // GL_NORMALIZE, so lighting still sees unit normals.
  glScaled(SX, SY, SZ);
  // Points are computed as they are sent; a band's lower edge uses the same expression as the
  // band below's upper edge, so neighbouring strips share their vertices exactly.
  for (int i = 0; i < bands; ++i) {
    // Latitude starts at the south pole. With N = 4, band 0 runs from -π/2 to 0 and band 1 from 0
    // to π/2.
    const double a0 = i * TwoPi / N - HalfPi;
    const double a1 = (i + 1) * TwoPi / N - HalfPi;
    const double c0 = std::cos(a0), s0 = std::sin(a0);
    const double c1 = std::cos(a1), s1 = std::sin(a1);
    // For even N the last band gives t1 = 2·(N/2)/N = 1, so t ends exactly at the north pole.
    const double t0 = 2.0 * i / N, t1 = 2.0 * (i + 1) / N;
    glBegin(GL_TRIANGLE_STRIP);
    // The column runs to j == N inclusive, so the last column repeats the first position with s =
    // 1 and the texture closes round the seam.
    for (int j = 0; j <= N; ++j) {
      const double b = j * TwoPi / N;
      const double cb = std::cos(b), sb = std::sin(b);
      const double s = static_cast<double>(j) / N;
      // On a unit sphere the outward normal equals the point, so one array serves as both normal
      // and vertex.
      const double up[3] = {c1 * cb, c1 * sb, s1};
      const double lo[3] = {c0 * cb, c0 * sb, s0};
      const double tu[2] = {s, t1};
      const double tl[2] = {s, t0};
      // Within each column the upper point is sent before the lower one. That order fixes the
      // strip's winding; reversing it would turn the faces inward, and culling would remove them.
      glNormal3dv(up);
      if (TexCoords) glTexCoord2dv(tu);
      glVertex3dv(up);
      glNormal3dv(lo);
      if (TexCoords) glTexCoord2dv(tl);
      glVertex3dv(lo);
    }
    glEnd();
  }
  glPopMatrix();
}

// Returns the number of squares along one cube edge: Step is rounded so that a whole number of
// equal squares fills the side.
int CubeCellCount(double HalfSize, double Step) noexcept {
  const double r = 2.0 * HalfSize / Step;
  // A Step of 0 with a positive HalfSize gives r = infinity, which passes this test and is capped
  // at MaxCubeCells by the next line.
  if (!(r >= 1.0)) return 1;  // also NaN, negative and tiny sizes
  if (r >= MaxCubeCells) return MaxCubeCells;
  double n = std::floor(r);
  const double frac = r - n;
  // Halves round to even: r = 2.5 stays 2, r = 3.5 becomes 4, and r = 2.6 becomes 3.
  if (frac > 0.5 || (frac == 0.5 && std::fmod(n, 2.0) != 0.0)) n += 1.0;
  return n < 1.0 ? 1 : static_cast<int>(n);
}

void DrawCube(bool TexCoords, std::uint8_t TexRot, double HalfSize, double Step) {
  // NaN fails the first test. The second refuses infinities and sizes whose doubled side
  // overflows.
  if (!(HalfSize > 0.0) || !std::isfinite(2.0 * HalfSize)) return;
  const int n = CubeCellCount(HalfSize, Step);
  const double side = 2.0 * HalfSize;
  // The cells are equal, so the squares may differ slightly from Step. For example, HalfSize 1
  // with Step 0.3 gives r ≈ 6.67, so n = 7 and each cell is 2/7.
  const double cell = side / n;
  // Grid line k of a face; the last one is exactly the far side, so faces meet without gaps.
  auto at = [&](int k) { return k == n ? side : k * cell; };

  glPushMatrix();
  // Vertices are built from 0 to side on every axis. This shift centres x and y on the origin and
  // leaves z running from 0 to side.
  glTranslated(-HalfSize, -HalfSize, 0.0);
  // The rotation is about the texture centre (0.5, 0.5). The code switches back to GL_MODELVIEW
  // rather than to a saved mode, so modelview must be the current mode on entry.
  if (TexRot > 0) {
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(0.5f, 0.5f, 0.0f);
    glRotatef(TexRot * 90.0f, 0.0f, 0.0f, 1.0f);
    glTranslatef(-0.5f, -0.5f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
  }
  auto vertex = [&](double s, double t, double x, double y, double z) {
    if (TexCoords) glTexCoord2d(s, t);
    glVertex3d(x, y, z);
  };
  for (int face = 0; face < 6; ++face) {
    // Faces 0 and 1 (top and bottom) are drawn first under the pushed texture matrix. Face 2
    // always comes, so the push above is always popped.
    if (face == 2 && TexRot > 0) {  // the side faces are never turned
      glMatrixMode(GL_TEXTURE);
      glPopMatrix();
      glMatrixMode(GL_MODELVIEW);
    }
    for (int i = 0; i < n; ++i) {
      const double x0 = at(i), x1 = at(i + 1);
      const double s0 = static_cast<double>(i) / n, s1 = 1.0 / n + s0;
      glBegin(GL_TRIANGLE_STRIP);
      for (int j = 0; j <= n; ++j) {
        const double y = at(j), t = static_cast<double>(j) / n;
        // Each face maps the grid pair (x, y) onto its own two axes. It reverses s or t where
        // needed, so the picture is not mirrored seen from outside and the strip winds
        // counter-clockwise from outside.
        switch (face) {
          case 0:  // top
            glNormal3d(0, 0, 1);
            vertex(s0, t, x0, y, side);
            vertex(s1, t, x1, y, side);
            break;
          case 1:  // bottom
            glNormal3d(0, 0, -1);
            // The bottom face is seen from below, so t is reversed and the x1 vertex precedes x0
            // to keep the outward winding.
            vertex(s1, 1.0 - t, x1, y, 0.0);
            vertex(s0, 1.0 - t, x0, y, 0.0);
            break;
          case 2:  // -Y
            glNormal3d(0, -1, 0);
            vertex(s0, t, x0, 0.0, y);
            vertex(s1, t, x1, 0.0, y);
            break;
          case 3:  // +Y
            glNormal3d(0, 1, 0);
            // Seen from +Y the x axis runs right to left, so s is reversed to keep the picture
            // unmirrored.
            vertex(1.0 - s1, t, x1, side, y);
            vertex(1.0 - s0, t, x0, side, y);
            break;
          case 4:  // +X
            glNormal3d(1, 0, 0);
            vertex(s0, t, side, x0, y);
            vertex(s1, t, side, x1, y);
            break;
          default:  // -X
            glNormal3d(-1, 0, 0);
            vertex(1.0 - s1, t, 0.0, x1, y);
            vertex(1.0 - s0, t, 0.0, x0, y);
            break;
        }
      }
      glEnd();
    }
  }
  glPopMatrix();
}
