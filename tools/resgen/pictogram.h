#pragma once
// A small anti-aliased vector canvas for the device-type pictograms: shapes are signed distance
// functions (negative inside), painted one over another with straight alpha.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Col {
  float r, g, b;
};
Col Mix(Col a, Col b, float t);
Col Scale(Col a, float k);

struct Pt {
  float x, y;
};

using Sdf = std::function<float(float x, float y)>;

Sdf Circle(float cx, float cy, float r);
Sdf Ellipse(float cx, float cy, float rx, float ry);
Sdf Box(float cx, float cy, float hw, float hh, float radius = 0);
Sdf Seg(float ax, float ay, float bx, float by, float halfWidth);
Sdf Ring(float cx, float cy, float r, float halfWidth);
Sdf Poly(std::vector<Pt> pts);
// Arc of a circle as a stroke, from angle a0 to a1 in degrees (0 = +x, 90 = down).
Sdf Arc(float cx, float cy, float r, float a0, float a1, float halfWidth);
Sdf Union(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);
Sdf Intersect(Sdf a, Sdf b);
Sdf Grow(Sdf a, float by);

class Canvas {
 public:
  Canvas(int w, int h);
  void Fill(const Sdf& shape, Col c, float alpha = 1.0f);
  // Vertical gradient from `top` at y0 to `bottom` at y1.
  void FillGradient(const Sdf& shape, Col top, Col bottom, float y0, float y1);
  // Text from a small stroke font (digits and a few capitals), centred on (cx, cy).
  void Text(const std::string& s, float cx, float cy, float cell, float halfWidth, Col c);
  std::vector<uint8_t> Rgba() const;
  int Width() const { return W; }
  int Height() const { return H; }

 private:
  void Paint(int x, int y, Col c, float a);
  int W, H;
  std::vector<float> px;  // r, g, b, a per pixel
};
