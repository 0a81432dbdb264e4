// Pictures the scene loads: the twenty floor textures, the display back, shadows, glows, the halo,
// and the three default display screens.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "resgen.h"

namespace {

constexpr int FloorSize = 256;  // the texture repeats every 200 units; it must tile seamlessly
constexpr double Pi = 3.14159265358979323846;

uint8_t U8(double v) { return uint8_t(std::clamp(std::lround(v), 0L, 255L)); }
RGB Mix(RGB a, RGB b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {U8(a.r + (b.r - a.r) * t), U8(a.g + (b.g - a.g) * t), U8(a.b + (b.b - a.b) * t)};
}
RGB Shade(RGB c, double f) { return {U8(c.r * f), U8(c.g * f), U8(c.b * f)}; }
double Smooth(double e0, double e1, double x) {
  double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Noise over the whole picture that wraps at its edges: `period` lattice cells across FloorSize.
double N(int x, int y, int period, uint32_t seed) {
  return TileNoise(x * double(period) / FloorSize, y * double(period) / FloorSize, period, seed);
}
// Several octaves, from `period` up, each half as strong: in [0, 1).
double Fbm(int x, int y, int period, int octaves, uint32_t seed) {
  double sum = 0, amp = 1, norm = 0;
  for (int o = 0; o < octaves; ++o, period *= 2, amp *= 0.5) {
    sum += amp * N(x, y, period, seed + 17u * o);
    norm += amp;
  }
  return sum / norm;
}
// A hash for per-tile and per-plank variation.
double Rand(int a, int b, uint32_t seed) { return TileNoise(a, b, 1 << 20, seed); }

// ---- floors

struct MarbleLook { RGB base, vein; int kx, ky; double turb, sharp; };

Picture Marble(const MarbleLook& m, uint32_t seed) {
  Picture p(FloorSize, FloorSize);
  for (int y = 0; y < FloorSize; ++y)
    for (int x = 0; x < FloorSize; ++x) {
      double t = Fbm(x, y, 4, 4, seed);
      double phase = 2 * Pi * (m.kx * x + m.ky * y) / double(FloorSize) + m.turb * t;
      double vein = std::pow(1 - std::fabs(std::sin(phase)), m.sharp);
      double cloud = Fbm(x, y, 8, 3, seed + 99) - 0.5;
      RGB c = Mix(m.base, m.vein, vein);
      p.at(x, y) = Shade(c, 1.0 + 0.12 * cloud);
    }
  return p;
}

// Irregular slabs: rows of blocks, every other row shifted by half a block, joints in grout colour.
Picture Slabs(RGB stone, RGB grout, int bw, int bh, double roughness, uint32_t seed) {
  Picture p(FloorSize, FloorSize);
  for (int y = 0; y < FloorSize; ++y)
    for (int x = 0; x < FloorSize; ++x) {
      int row = y / bh;
      int sx = (x + (row % 2) * (bw / 2)) % FloorSize;
      int col = sx / bw;
      int lx = sx % bw, ly = y % bh;
      double tint = 0.85 + 0.3 * Rand(col, row, seed);
      double grain = Fbm(x, y, 16, 4, seed + 1) - 0.5;
      RGB c = Shade(stone, tint + roughness * grain);
      int edge = std::min(std::min(lx, bw - 1 - lx), std::min(ly, bh - 1 - ly));
      if (edge < 2) c = Shade(grout, 0.9 + 0.2 * Fbm(x, y, 32, 2, seed + 2));
      p.at(x, y) = c;
    }
  return p;
}

Picture Stone(RGB a, RGB b, uint32_t seed) {
  Picture p(FloorSize, FloorSize);
  for (int y = 0; y < FloorSize; ++y)
    for (int x = 0; x < FloorSize; ++x) {
      double n = Fbm(x, y, 4, 5, seed);
      double speck = N(x, y, 64, seed + 5) > 0.8 ? 0.85 : 1.0;
      p.at(x, y) = Shade(Mix(a, b, Smooth(0.3, 0.7, n)), speck);
    }
  return p;
}

// Square tiles of `cell` pixels (cell divides FloorSize), `pick` chooses each tile's colour.
template <class F>
Picture Tiles(int cell, int grout, RGB groutColor, double glaze, uint32_t seed, F pick) {
  Picture p(FloorSize, FloorSize);
  for (int y = 0; y < FloorSize; ++y)
    for (int x = 0; x < FloorSize; ++x) {
      int tx = x / cell, ty = y / cell, lx = x % cell, ly = y % cell;
      bool joint = lx < grout || ly < grout;
      if (joint) {
        p.at(x, y) = Shade(groutColor, 0.9 + 0.2 * N(x, y, 32, seed));
        continue;
      }
      RGB c = pick(tx, ty);
      double n = Fbm(x, y, 16, 3, seed + 3) - 0.5;
      // a faint highlight near the upper-left edge of each tile
      double bevel = (lx < grout + 3 || ly < grout + 3) ? 1.06 : 1.0;
      p.at(x, y) = Shade(c, (1.0 + glaze * n) * bevel);
    }
  return p;
}

Picture Concrete(RGB base, bool seams, uint32_t seed) {
  Picture p(FloorSize, FloorSize);
  for (int y = 0; y < FloorSize; ++y)
    for (int x = 0; x < FloorSize; ++x) {
      double n = Fbm(x, y, 8, 5, seed) - 0.5;
      double pore = N(x, y, 128, seed + 7) > 0.88 ? 0.75 : 1.0;
      double f = 1.0 + 0.25 * n;
      if (seams && (x % 128 < 2 || y % 128 < 2)) f *= 0.7;
      p.at(x, y) = Shade(base, f * pore);
    }
  return p;
}

// Anisotropic value noise that wraps at px cells across and py cells down the picture.
double Hash2(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 0x27d4eb2du ^ (uint32_t(y) * 0x165667b1u) ^ (seed * 0x9e3779b9u);
  h ^= h >> 15;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  return (h & 0xFFFFFF) / double(0x1000000);
}
double Stretched(int x, int y, int px, int py, uint32_t seed) {
  double fx = x * double(px) / FloorSize, fy = y * double(py) / FloorSize;
  int x0 = int(fx), y0 = int(fy);
  double tx = fx - x0, ty = fy - y0;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  auto h = [&](int a, int b) { return Hash2(a % px, b % py, seed); };
  double top = h(x0, y0) + (h(x0 + 1, y0) - h(x0, y0)) * tx;
  double bot = h(x0, y0 + 1) + (h(x0 + 1, y0 + 1) - h(x0, y0 + 1)) * tx;
  return top + (bot - top) * ty;
}

// Planks along X, `plankH` high, each row with its own joint offset; grain streaks along the plank.
Picture Wood(RGB light, RGB dark, int plankH, int plankL, uint32_t seed) {
  Picture p(FloorSize, FloorSize);
  for (int y = 0; y < FloorSize; ++y)
    for (int x = 0; x < FloorSize; ++x) {
      int row = y / plankH;
      int offset = int(Rand(row, 0, seed) * 4) * (plankL / 4);
      int sx = (x + offset) % FloorSize;
      int plank = sx / plankL;
      int ly = y % plankH, lx = sx % plankL;
      double grain = Stretched(x, y, 4, 64, seed + row) * 0.6 + Stretched(x, y, 16, 128, seed + 3) * 0.4;
      double rings = 0.5 + 0.5 * std::sin(2 * Pi * (grain * 6 + Rand(row, plank, seed + 1)));
      double tint = 0.88 + 0.24 * Rand(plank, row, seed + 2);
      RGB c = Shade(Mix(light, dark, 0.25 + 0.5 * rings), tint);
      if (ly == 0 || lx == 0) c = Shade(dark, 0.55);
      p.at(x, y) = c;
    }
  return p;
}

Picture Floor(int i) {
  const uint32_t s = 1000 + 37u * uint32_t(i);
  switch (i) {
    case 0: return Marble({{236, 234, 228}, {120, 120, 128}, 1, 2, 7.0, 6}, s);   // white Carrara
    case 1: return Marble({{150, 158, 170}, {235, 238, 242}, 2, 1, 6.0, 8}, s);   // blue-grey
    case 2: return Marble({{222, 186, 176}, {150, 92, 88}, 1, 1, 8.0, 5}, s);     // rose
    case 3: return Marble({{40, 96, 70}, {200, 230, 210}, 2, 3, 7.5, 10}, s);     // green
    case 4: return Marble({{28, 28, 32}, {210, 205, 200}, 1, 2, 9.0, 14}, s);     // black with white veins
    case 5: return Marble({{222, 204, 170}, {160, 128, 90}, 3, 1, 6.5, 6}, s);    // beige travertine
    case 6: return Stone({120, 116, 108}, {170, 164, 150}, s);                    // granite grey
    case 7: return Slabs({70, 74, 82}, {40, 40, 44}, 128, 64, 0.35, s);           // slate slabs
    case 8: return Slabs({196, 170, 126}, {120, 110, 96}, 64, 32, 0.3, s);        // sandstone blocks
    case 9: return Tiles(64, 3, {170, 170, 170}, 0.06, s, [](int, int) { return RGB{240, 240, 236}; });
    case 10: return Tiles(32, 2, {90, 90, 90}, 0.06, s, [](int tx, int ty) {
               return (tx + ty) % 2 ? RGB{30, 30, 34} : RGB{236, 236, 232};  // chequer
             });
    case 11: return Tiles(128, 4, {200, 190, 170}, 0.2, s, [s](int tx, int ty) {
               return Shade(RGB{186, 92, 56}, 0.85 + 0.3 * Rand(tx, ty, s));  // terracotta
             });
    case 12: return Tiles(16, 1, {220, 220, 220}, 0.08, s, [s](int tx, int ty) {
               return Shade(RGB{60, 110, 190}, 0.7 + 0.5 * Rand(tx, ty, s + 9));  // blue mosaic
             });
    case 13: return Tiles(128, 2, {60, 60, 60}, 0.25, s, [](int, int) { return RGB{150, 150, 146}; });
    case 14: return Concrete({168, 166, 160}, false, s);
    case 15: return Concrete({140, 140, 142}, true, s);
    case 16: return Wood({196, 150, 96}, {130, 88, 48}, 32, 128, s);    // oak
    case 17: return Wood({120, 80, 52}, {64, 38, 22}, 32, 256, s);      // walnut
    case 18: return Wood({226, 196, 140}, {180, 140, 84}, 64, 128, s);  // pine
    default: return Wood({170, 92, 62}, {110, 52, 34}, 16, 64, s);      // cherry parquet
  }
}

struct FloorRegistrar {
  FloorRegistrar() {
    for (int i = 0; i < 20; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "floor%02d.jpg", i);
      RegisterResource(name, [i] { return EncodeJpeg(Floor(i), 90); });
    }
  }
} floorRegistrar;

// ---- display back, shadows, glows, halo

Bytes Titanium() {
  // Brushed metal: fine streaks along X, a slight blue cast.
  Picture p(FloorSize, FloorSize);
  for (int y = 0; y < FloorSize; ++y)
    for (int x = 0; x < FloorSize; ++x) {
      double n = Stretched(x, y, 2, 128, 51) * 0.6 + Stretched(x, y, 8, 256, 52) * 0.4;
      double cloud = Fbm(x, y, 4, 2, 53);
      p.at(x, y) = Shade(RGB{168, 174, 182}, 0.8 + 0.25 * n + 0.1 * cloud);
    }
  return EncodeJpeg(p, 90);
}

constexpr int SoftSize = 128;

// Distance from the middle, 0 in the centre and 1 at the middle of each edge: round or square.
double SoftDistance(int x, int y, bool square) {
  double dx = (x + 0.5 - SoftSize / 2.0) / (SoftSize / 2.0), dy = (y + 0.5 - SoftSize / 2.0) / (SoftSize / 2.0);
  if (!square) return std::sqrt(dx * dx + dy * dy);
  return std::pow(std::pow(std::fabs(dx), 6) + std::pow(std::fabs(dy), 6), 1.0 / 6);
}

// Shadows are multiplied into the floor: white (no change) at the edges, dark in the middle.
Bytes Shadow(bool square) {
  Picture p(SoftSize, SoftSize);
  for (int y = 0; y < SoftSize; ++y)
    for (int x = 0; x < SoftSize; ++x) {
      double v = 50 + 205 * Smooth(0.1, 0.85, SoftDistance(x, y, square));
      p.at(x, y) = {U8(v), U8(v), U8(v)};
    }
  return EncodeJpeg(p, 95);
}

// Glows are added: black (no change) at the edges, bright in the middle.
Bytes Glow(bool square) {
  Picture p(SoftSize, SoftSize);
  for (int y = 0; y < SoftSize; ++y)
    for (int x = 0; x < SoftSize; ++x) {
      double v = 255 * (1 - Smooth(0.0, 0.85, SoftDistance(x, y, square)));
      p.at(x, y) = {U8(v), U8(v), U8(v)};
    }
  return EncodeJpeg(p, 95);
}

Bytes Halo() {
  // A bright ring with a soft inner glow, black outside.
  Picture p(SoftSize, SoftSize);
  for (int y = 0; y < SoftSize; ++y)
    for (int x = 0; x < SoftSize; ++x) {
      double d = SoftDistance(x, y, false);
      double ring = std::exp(-std::pow((d - 0.62) / 0.09, 2));
      double inner = 0.35 * (1 - Smooth(0.0, 0.65, d));
      double v = 255 * std::min(1.0, ring + inner) * (1 - Smooth(0.8, 0.9, d));
      p.at(x, y) = {U8(v), U8(v * 0.97), U8(v * 0.9)};
    }
  return EncodeJpeg(p, 95);
}

RegisterResource rTitanium("titanium.jpg", Titanium);
RegisterResource rShadowC("shadowc.jpg", [] { return Shadow(false); });
RegisterResource rShadowR("shadowr.jpg", [] { return Shadow(true); });
RegisterResource rGlowC("glowc.jpg", [] { return Glow(false); });
RegisterResource rGlowR("glowr.jpg", [] { return Glow(true); });
RegisterResource rHalo("halo.jpg", Halo);

// ---- default display screens: 1320 x 760, a 20-pixel frame round a 1280 x 720 picture area

constexpr int ScreenW = 1320, ScreenH = 760, Border = 20;

Picture Screen(RGB top, RGB bottom) {
  Picture p(ScreenW, ScreenH);
  for (int y = 0; y < ScreenH; ++y)
    for (int x = 0; x < ScreenW; ++x) {
      bool frame = x < Border || x >= ScreenW - Border || y < Border || y >= ScreenH - Border;
      p.at(x, y) = frame ? RGB{38, 38, 44} : Mix(top, bottom, double(y - Border) / (ScreenH - 2 * Border));
    }
  return p;
}

Bytes DisplayBlank() { return EncodeBmp24(Screen({18, 22, 34}, {6, 8, 14})); }

Bytes DisplayPicture() {
  // A picture symbol: a framed landscape with a sun and two hills.
  Picture p = Screen({200, 210, 222}, {160, 172, 188});
  const int cx = ScreenW / 2, cy = ScreenH / 2, hw = 220, hh = 160;
  for (int y = cy - hh - 12; y < cy + hh + 12; ++y)
    for (int x = cx - hw - 12; x < cx + hw + 12; ++x) {
      bool inside = std::abs(x - cx) < hw && std::abs(y - cy) < hh;
      if (!inside) { p.at(x, y) = {70, 76, 90}; continue; }
      double u = double(x - (cx - hw)) / (2 * hw), v = double(y - (cy - hh)) / (2 * hh);  // v down
      RGB c = Mix(RGB{120, 170, 230}, RGB{200, 225, 245}, v);
      double sx = u - 0.75, sy = v - 0.28;
      if (sx * sx + sy * sy * 2 < 0.006) c = {250, 220, 80};
      double hill1 = 0.62 + 0.18 * std::cos((u - 0.3) * 5);
      double hill2 = 0.78 + 0.12 * std::cos((u - 0.8) * 6);
      if (v > hill1) c = {70, 140, 80};
      if (v > hill2) c = {50, 110, 60};
      p.at(x, y) = c;
    }
  return EncodeBmp24(p);
}

Bytes DisplayVideo() {
  // A play symbol: a white triangle in a ring on a dark screen.
  Picture p = Screen({26, 30, 44}, {10, 12, 20});
  const double cx = ScreenW / 2.0, cy = ScreenH / 2.0, r = 170;
  for (int y = 0; y < ScreenH; ++y)
    for (int x = 0; x < ScreenW; ++x) {
      double dx = x - cx, dy = y - cy, d = std::sqrt(dx * dx + dy * dy);
      if (std::fabs(d - r) < 10) p.at(x, y) = {220, 224, 232};
      // triangle pointing right, centred a little right of the middle
      double tx = dx + 25;
      if (tx > -60 && tx < 100 && std::fabs(dy) < (100 - tx) * 0.62) p.at(x, y) = {235, 238, 244};
    }
  return EncodeBmp24(p);
}

RegisterResource rBlank("displayblank.bmp", DisplayBlank);
RegisterResource rPicture("displaypicture.bmp", DisplayPicture);
RegisterResource rVideo("displayvideo.bmp", DisplayVideo);

}  // namespace
