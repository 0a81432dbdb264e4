// Pictures of the main window: the device texture background and the question mark.
#include <algorithm>
#include <cmath>

#include "resgen.h"

namespace {

Bytes CubeBase() {
  // Brushed grey metal with a darker frame: the background of every device texture.
  Picture p(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) {
      double n = TileNoise(x / 64.0, y / 2.0, 4, 11) * 0.6 + TileNoise(x / 8.0, y / 8.0, 32, 12) * 0.4;
      int edge = std::min(std::min(x, 255 - x), std::min(y, 255 - y));
      double v = 150 + 40 * n;
      if (edge < 6) v = 70 + edge * 8;
      uint8_t g = uint8_t(std::clamp(v, 0.0, 255.0));
      p.at(x, y) = {g, g, uint8_t(std::min(255, g + 6))};
    }
  return EncodeBmp24(p);
}

Bytes Question() {
  // A white question mark on blue: a device whose type is unknown.
  Picture p(200, 200);
  const double cx = 100, cy = 72, r = 38, w = 13;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      double dx = x - cx, dy = y - cy;
      double d = std::sqrt(dx * dx + dy * dy);
      double ang = std::atan2(dy, dx) * 180 / M_PI;  // 0 = right, 90 = down
      bool ink = false;
      // the hook: an arc from the left round the top to below the right side
      if (std::fabs(d - r) < w && !(ang > 95 && ang < 180)) ink = true;
      // the stem down from the hook's end
      if (x >= cx - w && x <= cx + w && y >= cy + r - w && y <= 140) ink = true;
      // the dot
      double ddx = x - cx, ddy = y - 165;
      if (ddx * ddx + ddy * ddy < 15 * 15) ink = true;
      p.at(x, y) = ink ? RGB{245, 245, 245} : RGB{40, 70, uint8_t(150 + (y * 60) / 200)};
    }
  return EncodeBmp24(p);
}

RegisterResource r1("cubebase.bmp", CubeBase);
RegisterResource r2("question.bmp", Question);

}  // namespace
