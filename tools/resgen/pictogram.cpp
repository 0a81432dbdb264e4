/*
 * Builds shapes as signed distance closures and rasterizes them onto a float RGBA canvas. Shape
 * makers capture their parameters, and the combinators wrap closures in new closures, so nothing
 * is evaluated until Fill or FillGradient samples each pixel centre. Coverage comes from the
 * distance there, and Paint blends it over the pixel. Text turns a stroke font into segment shapes
 * and fills their union, and Rgba turns the floats into bytes.
 */
#include "pictogram.h"

#include <algorithm>
#include <cmath>
#include <map>

Col Mix(Col a, Col b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Col Scale(Col a, float k) { return {a.r * k, a.g * k, a.b * k}; }

namespace {
float Len(float x, float y) { return std::sqrt(x * x + y * y); }
}  // namespace

Sdf Circle(float cx, float cy, float r) {
  return [=](float x, float y) { return Len(x - cx, y - cy) - r; };
}

// With rx equal to ry this is exactly Circle, since (Len/r - 1) * r = Len - r.
Sdf Ellipse(float cx, float cy, float rx, float ry) {
  // Close enough to a distance for a one-pixel edge.
  return [=](float x, float y) { return (Len((x - cx) / rx, (y - cy) / ry) - 1.0f) * std::min(rx, ry); };
}

Sdf Box(float cx, float cy, float hw, float hh, float radius) {
  return [=](float x, float y) {
    // The half sizes shrink by radius and the corner is rounded back out. Example with centre 0,
    // hw 10, hh 5, radius 0: at (12, 0), qx = 2 and qy = -5, giving 2; at (0, 0), qx = -10 and qy
    // = -5, giving -5.
    float qx = std::fabs(x - cx) - (hw - radius), qy = std::fabs(y - cy) - (hh - radius);
    return Len(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}

Sdf Seg(float ax, float ay, float bx, float by, float halfWidth) {
  return [=](float x, float y) {
    float px = x - ax, py = y - ay, ex = bx - ax, ey = by - ay;
    float ee = ex * ex + ey * ey;
    // t is the projection of the point onto the segment, clamped to its ends. A zero-length
    // segment becomes a disc round a.
    float t = ee > 0 ? std::clamp((px * ex + py * ey) / ee, 0.0f, 1.0f) : 0.0f;
    return Len(px - ex * t, py - ey * t) - halfWidth;
  };
}

Sdf Ring(float cx, float cy, float r, float halfWidth) {
  return [=](float x, float y) { return std::fabs(Len(x - cx, y - cy) - r) - halfWidth; };
}

Sdf Poly(std::vector<Pt> v) {
  return [v](float x, float y) {
    float d = (x - v[0].x) * (x - v[0].x) + (y - v[0].y) * (y - v[0].y);
    float s = 1.0f;
    const size_t n = v.size();
    // j trails i and starts at the last vertex, so the closing edge is included. v must not be
    // empty, since v[0] is read.
    for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
      float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
      float wx = x - v[i].x, wy = y - v[i].y;
      float t = std::clamp((wx * ex + wy * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
      float bx = wx - ex * t, by = wy - ey * t;
      d = std::min(d, bx * bx + by * by);
      // Each edge crossing the horizontal line through the point, with the point on the matching
      // side, flips s. This leaves s at -1 inside.
      bool c1 = y >= v[i].y, c2 = y < v[j].y, c3 = ex * wy > ey * wx;
      if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
  };
}

Sdf Arc(float cx, float cy, float r, float a0, float a1, float halfWidth) {
  // The arc is approximated by 24 straight strokes whose union is taken with min. For a0 = 0 and
  // a1 = 90, each stroke spans 3.75 degrees.
  const int n = 24;
  std::vector<Sdf> parts;
  for (int i = 0; i < n; ++i) {
    float t0 = (a0 + (a1 - a0) * i / n) * float(M_PI) / 180.0f;
    float t1 = (a0 + (a1 - a0) * (i + 1) / n) * float(M_PI) / 180.0f;
    parts.push_back(Seg(cx + r * std::cos(t0), cy + r * std::sin(t0), cx + r * std::cos(t1), cy + r * std::sin(t1),
                        halfWidth));
  }
  return [parts](float x, float y) {
    float d = 1e9f;
    for (const Sdf& p : parts) d = std::min(d, p(x, y));
    return d;
  };
}

Sdf Union(Sdf a, Sdf b) {
  return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
Sdf Subtract(Sdf a, Sdf b) {
  // This is inside a and outside b: -b is negative only outside b.
  return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
Sdf Intersect(Sdf a, Sdf b) {
  return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
Sdf Grow(Sdf a, float by) {
  // A negative value of by shrinks the shape.
  return [=](float x, float y) { return a(x, y) - by; };
}

// Every pixel starts transparent black.
Canvas::Canvas(int w, int h) : W(w), H(h), px(size_t(w) * h * 4, 0.0f) {}

void Canvas::Paint(int x, int y, Col c, float a) {
  float* p = &px[(size_t(y) * W + x) * 4];
  // Straight-alpha "over" blend, with colour divided by the new alpha because stored colour is not
  // premultiplied. On an empty pixel with a = 0.5, outA = 0.5 and the colour becomes exactly c.
  const float outA = a + p[3] * (1.0f - a);
  // This only happens when both alphas are zero, and returning here avoids dividing by zero.
  if (outA <= 0.0f) return;
  p[0] = (c.r * a + p[0] * p[3] * (1.0f - a)) / outA;
  p[1] = (c.g * a + p[1] * p[3] * (1.0f - a)) / outA;
  p[2] = (c.b * a + p[2] * p[3] * (1.0f - a)) / outA;
  p[3] = outA;
}

void Canvas::Fill(const Sdf& shape, Col c, float alpha) {
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      // A distance of -0.5 or less gives full coverage and +0.5 or more gives none. An edge
      // passing through the pixel centre gives half.
      float cov = std::clamp(0.5f - shape(x + 0.5f, y + 0.5f), 0.0f, 1.0f) * alpha;
      if (cov > 0.0f) Paint(x, y, c, cov);
    }
}

void Canvas::FillGradient(const Sdf& shape, Col top, Col bottom, float y0, float y1) {
  for (int y = 0; y < H; ++y) {
    // With y0 = 0 and y1 = 10, row 4 samples at 4.5, so t is 0.45.
    const Col c = Mix(top, bottom, std::clamp((y + 0.5f - y0) / (y1 - y0), 0.0f, 1.0f));
    for (int x = 0; x < W; ++x) {
      float cov = std::clamp(0.5f - shape(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
      if (cov > 0.0f) Paint(x, y, c, cov);
    }
  }
}

namespace {
// Strokes on a grid 4 wide and 6 high, (0, 0) at the top left; -1 starts a new stroke.
const std::map<char, std::vector<int>>& Glyphs() {
  static const std::map<char, std::vector<int>> g = {
      {'0', {0, 0, 4, 0, 4, 6, 0, 6, 0, 0}},
      {'1', {1, 1, 2, 0, 2, 6, -1, 1, 6, 3, 6}},
      {'2', {0, 0, 4, 0, 4, 3, 0, 3, 0, 6, 4, 6}},
      {'3', {0, 0, 4, 0, 4, 6, 0, 6, -1, 1, 3, 4, 3}},
      {'4', {0, 0, 0, 3, 4, 3, -1, 3, 0, 3, 6}},
      {'5', {4, 0, 0, 0, 0, 3, 4, 3, 4, 6, 0, 6}},
      {'6', {4, 0, 0, 0, 0, 6, 4, 6, 4, 3, 0, 3}},
      {'7', {0, 0, 4, 0, 1, 6}},
      {'8', {0, 0, 4, 0, 4, 6, 0, 6, 0, 0, -1, 0, 3, 4, 3}},
      {'9', {4, 3, 0, 3, 0, 0, 4, 0, 4, 6, 0, 6}},
      {'A', {0, 6, 2, 0, 4, 6, -1, 1, 4, 3, 4}},
      {'D', {0, 0, 3, 0, 4, 1, 4, 5, 3, 6, 0, 6, 0, 0}},
      {'H', {0, 0, 0, 6, -1, 4, 0, 4, 6, -1, 0, 3, 4, 3}},
      {'I', {1, 0, 3, 0, -1, 2, 0, 2, 6, -1, 1, 6, 3, 6}},
      {'L', {0, 0, 0, 6, 4, 6}},
      {'P', {0, 6, 0, 0, 4, 0, 4, 3, 0, 3}},
      {'S', {4, 1, 3, 0, 1, 0, 0, 1, 0, 2, 1, 3, 3, 3, 4, 4, 4, 5, 3, 6, 1, 6, 0, 5}},
      {'W', {0, 0, 1, 6, 2, 2, 3, 6, 4, 0}},
  };
  return g;
}
}  // namespace

void Canvas::Text(const std::string& s, float cx, float cy, float cell, float halfWidth, Col c) {
  // Glyphs are 4 cells wide, so the advance leaves a gap of 1.5 cells.
  const float advance = cell * 5.5f;
  // For "12" with cell 2, the advance is 11 and the width is 11 + 8 = 19.
  const float width = advance * (s.size() - 1) + cell * 4;
  // Three cells up centres the 6-high grid on cy.
  float left = cx - width / 2, top = cy - cell * 3;
  std::vector<Sdf> strokes;
  for (size_t k = 0; k < s.size(); ++k) {
    auto it = Glyphs().find(s[k]);
    // An unknown character draws nothing but still keeps its advance slot.
    if (it == Glyphs().end()) continue;
    const std::vector<int>& v = it->second;
    const float ox = left + advance * k;
    bool start = true;
    float px0 = 0, py0 = 0;
    // Coordinates come in pairs. A -1 makes the next point start a new polyline without a joining
    // segment.
    for (size_t i = 0; i < v.size();) {
      if (v[i] == -1) {
        start = true;
        ++i;
        continue;
      }
      float x = ox + v[i] * cell, y = top + v[i + 1] * cell;
      if (!start) strokes.push_back(Seg(px0, py0, x, y, halfWidth));
      px0 = x;
      py0 = y;
      start = false;
      i += 2;
    }
  }
  // All strokes are filled as one union, so pixels where strokes overlap are blended once rather
  // than once per stroke.
  Fill([strokes](float x, float y) {
    float d = 1e9f;
    for (const Sdf& p : strokes) d = std::min(d, p(x, y));
    return d;
  }, c);
}

std::vector<uint8_t> Canvas::Rgba() const {
  std::vector<uint8_t> out(px.size());
  // Values are clamped to [0, 1], then scaled and rounded, so 0.5 gives 127.5, which rounds to
  // 128.
  for (size_t i = 0; i < px.size(); ++i) out[i] = uint8_t(std::lround(std::clamp(px[i], 0.0f, 1.0f) * 255.0f));
  // Fully transparent pixels carry no colour, so equal pictures give equal bytes.
  for (size_t i = 0; i < out.size(); i += 4)
    if (out[i + 3] == 0) out[i] = out[i + 1] = out[i + 2] = 0;
  return out;
}
