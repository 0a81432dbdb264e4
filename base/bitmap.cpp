/*
 * Bitmap sizing and bilinear resizing in 16.16 fixed point. The constructor clamps sizes and
 * allocates black pixels, and Valid checks that the pixel buffer still matches the sizes. The
 * resize maps each output pixel to a source position through a fixed step and blends four
 * neighbours with integer weights.
 */
#include "base/bitmap.h"

#include <algorithm>

TBitmap24::TBitmap24(int width, int height)
    : Width(std::max(width, 0)), Height(std::max(height, 0)),
      Pixels(static_cast<size_t>(Width) * static_cast<size_t>(Height) * 3, 0) {}

bool TBitmap24::Valid() const {
  return Width >= 0 && Height >= 0 && Pixels.size() == static_cast<size_t>(Width) * static_cast<size_t>(Height) * 3;
}

int64_t MulDivRound(int64_t a, int64_t b, int64_t c) {
  // A zero divisor gives 0 instead of dividing by zero.
  if (c == 0) return 0;
  int64_t p = a * b;
  bool neg = (p < 0) != (c < 0);
  int64_t ap = p < 0 ? -p : p, ac = c < 0 ? -c : c;
  // Adding half the divisor rounds halves away from zero: 5 * 1 / 2 gives 3, and -5 * 1 / 2 gives
  // -3.
  int64_t q = (ap + ac / 2) / ac;
  return neg ? -q : q;
}

void ResizeBitmapBilinear(const TBitmap24& src, TBitmap24& dst, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  // When both are the same object, the source is copied first, because writing dst would otherwise
  // change the pixels still being read.
  if (&src == &dst) {
    if (src.Width == width && src.Height == height) return;
    TBitmap24 copy = src;
    ResizeBitmapBilinear(copy, dst, width, height);
    return;
  }
  if (src.Valid() && src.Width == width && src.Height == height) {
    dst = src;
    return;
  }
  TBitmap24 out(width, height);
  if (width == 0 || height == 0 || !src.Valid() || src.Width == 0 || src.Height == 0) {
    dst = std::move(out);
    return;
  }
  // Width 3 to 5: xstep is 131072 / 5, rounded to 26214, and x = 4 lands at 104856, that is column
  // 1 plus about 0.6.
  const int64_t xstep = MulDivRound(src.Width - 1, 65536, width);
  const int64_t ystep = MulDivRound(src.Height - 1, 65536, height);
  const int lastCol = src.Width - 1, lastRow = src.Height - 1;
  for (int y = 0; y < height; ++y) {
    int64_t sy = y * ystep;
    // Strong enlargement can round a position onto (or past) the last row: clamp, never read outside.
    int r1 = static_cast<int>(std::min<int64_t>(sy >> 16, lastRow));
    int r2 = std::min(r1 + 1, lastRow);
    int64_t f = sy & 0xFFFF;
    // w1 and w2 add to 65537, one more than a whole, so the clamp below keeps each sum within a
    // byte.
    int64_t w1 = 65536 - f, w2 = f + 1;
    const uint8_t* row1 = src.Pixel(0, r1);
    const uint8_t* row2 = src.Pixel(0, r2);
    uint8_t* o = out.Pixel(0, y);
    for (int x = 0; x < width; ++x, o += 3) {
      int64_t sx = x * xstep;
      int i = static_cast<int>(std::min<int64_t>(sx >> 16, lastCol));
      int i2 = std::min(i + 1, lastCol);
      int64_t g = sx & 0xFFFF;
      // Each row weight is split horizontally by subtraction, so b11 + b12 always equals w1 and
      // rounding loses no weight.
      int64_t b12 = MulDivRound(g, w1, 65536), b11 = w1 - b12;
      int64_t b22 = MulDivRound(g, w2, 65536), b21 = w2 - b22;
      const uint8_t *p11 = row1 + i * 3, *p12 = row1 + i2 * 3, *p21 = row2 + i * 3, *p22 = row2 + i2 * 3;
      for (int c = 0; c < 3; ++c) {
        int64_t sum = p11[c] * b11 + p12[c] * b12 + p21[c] * b21 + p22[c] * b22;
        o[c] = static_cast<uint8_t>(std::min<int64_t>(sum >> 16, 255));
      }
    }
  }
  dst = std::move(out);
}
