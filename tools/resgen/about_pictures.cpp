// The two pictures of the about box: the program's icon (a device on a floor slab, wired to a node)
// and a small badge for the top right corner. Both keep a transparent background.
#include "pictogram.h"
#include "resgen.h"

namespace {

// An isometric cube: top, left and right faces around the top face's centre (cx, cy).
void IsoCube(Canvas& c, float cx, float cy, float hw, float hh, float height, Col top, Col left, Col right) {
  c.Fill(Poly({{cx - hw, cy}, {cx, cy + hh}, {cx, cy + hh + height}, {cx - hw, cy + height}}), left);
  c.Fill(Poly({{cx, cy + hh}, {cx + hw, cy}, {cx + hw, cy + height}, {cx, cy + hh + height}}), right);
  c.Fill(Poly({{cx - hw, cy}, {cx, cy - hh}, {cx + hw, cy}, {cx, cy + hh}}), top);
}

Bytes AboutIcon() {
  Canvas c(128, 128);
  // The floor slab with its two visible edges.
  const Col floorTop{0.80f, 0.85f, 0.88f}, floorLeft{0.50f, 0.56f, 0.60f}, floorRight{0.62f, 0.68f, 0.72f};
  IsoCube(c, 64, 84, 56, 28, 6, floorTop, floorLeft, floorRight);
  // Grid lines on the slab.
  for (int i = 1; i < 4; ++i) {
    const float t = i / 4.0f;
    c.Fill(Seg(8 + 56 * t, 84 - 28 * t, 64 + 56 * t, 112 - 28 * t, 0.45f), Col{0.62f, 0.69f, 0.74f});
    c.Fill(Seg(8 + 56 * t, 84 + 28 * t, 64 + 56 * t, 56 + 28 * t, 0.45f), Col{0.62f, 0.69f, 0.74f});
  }
  // A node on the floor, wired to the device.
  c.Fill(Seg(80, 76, 101, 92, 1.6f), Col{1.0f, 0.82f, 0.25f});
  c.Fill(Ellipse(103, 97, 7.5f, 4), Col{0.0f, 0.0f, 0.0f}, 0.25f);
  c.Fill(Circle(103, 92, 6.5f), Col{0.25f, 0.72f, 0.32f});
  c.Fill(Circle(101, 90, 2.5f), Col{0.70f, 0.95f, 0.72f});
  // The device: a cube standing on the slab.
  IsoCube(c, 56, 46, 26, 13, 30, Col{0.62f, 0.84f, 0.94f}, Col{0.18f, 0.42f, 0.60f}, Col{0.28f, 0.56f, 0.74f});
  // Its port: a small light on the right face.
  c.Fill(Circle(71, 66, 3), Col{1.0f, 0.35f, 0.30f});
  return EncodePngRgba(c.Width(), c.Height(), c.Rgba());
}

Bytes AboutBadge() {
  Canvas c(48, 30);
  c.FillGradient(Box(24, 15, 23, 14, 5), Col{0.16f, 0.36f, 0.44f}, Col{0.08f, 0.20f, 0.26f}, 1, 29);
  // A "V" and a small cube beside it.
  c.Fill(Union(Seg(9, 8, 16, 22, 2.2f), Seg(16, 22, 23, 8, 2.2f)), Col{0.97f, 0.97f, 0.97f});
  IsoCube(c, 34, 11, 8, 4, 9, Col{0.70f, 0.90f, 0.98f}, Col{0.25f, 0.52f, 0.68f}, Col{0.38f, 0.66f, 0.82f});
  return EncodePngRgba(c.Width(), c.Height(), c.Rgba());
}

RegisterResource r1("abouticon.png", AboutIcon);
RegisterResource r2("aboutbadge.png", AboutBadge);

}  // namespace
