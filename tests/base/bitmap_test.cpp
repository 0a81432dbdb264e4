#include <gtest/gtest.h>

#include "base/bitmap.h"

namespace {

TBitmap24 Filled(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  TBitmap24 bmp(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = bmp.Pixel(x, y);
      p[0] = b, p[1] = g, p[2] = r;
    }
  return bmp;
}

bool AllPixels(const TBitmap24& bmp, uint8_t b, uint8_t g, uint8_t r) {
  for (int y = 0; y < bmp.Height; ++y)
    for (int x = 0; x < bmp.Width; ++x) {
      const uint8_t* p = bmp.Pixel(x, y);
      if (p[0] != b || p[1] != g || p[2] != r) return false;
    }
  return true;
}

// 200 x 200 to 64 x 64 steps 199 x 65536 / 64 = 203776 in both directions: with blue = column and
// green = row in the source, each target pixel shows where it sampled.
TEST(UtilBitmap, DownscaleSamplesAtFixedPointSteps) {
  TBitmap24 src(200, 200);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 200; ++x) {
      uint8_t* p = src.Pixel(x, y);
      p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = 77;
    }
  TBitmap24 dst;
  ResizeBitmapBilinear(src, dst, 64, 64);
  ASSERT_EQ(dst.Width, 64);
  ASSERT_EQ(dst.Height, 64);
  ASSERT_TRUE(dst.Valid());
  for (int i = 0; i < 64; ++i) {
    int expected = (i * 203776) >> 16;
    EXPECT_EQ(dst.Pixel(i, 5)[0], expected) << "column " << i;
    EXPECT_EQ(dst.Pixel(7, i)[1], expected) << "row " << i;
    EXPECT_EQ(dst.Pixel(i, i)[2], 77);
  }
  EXPECT_EQ(dst.Pixel(63, 0)[0], 195);  // 63 x 203776 / 65536 = 195.875
}

TEST(UtilBitmap, UniformColourStaysUniform) {
  TBitmap24 src = Filled(37, 23, 255, 0, 128), dst;
  for (auto [w, h] : {std::pair{10, 10}, {100, 7}, {37, 50}, {1, 1}}) {
    ResizeBitmapBilinear(src, dst, w, h);
    EXPECT_EQ(dst.Width, w);
    EXPECT_EQ(dst.Height, h);
    EXPECT_TRUE(AllPixels(dst, 255, 0, 128)) << w << "x" << h;
  }
}

// One-pixel-wide or -high sources have no right or lower neighbour; strong enlargement rounds the
// last positions onto the last column. Nothing may be read outside the source (ASan checks).
TEST(UtilBitmap, ThinSourcesAndStrongEnlargement) {
  struct { int sw, sh, dw, dh; } cases[] = {
      {1, 1, 5, 3}, {1, 9, 4, 20}, {9, 1, 20, 4}, {2, 1, 2000, 1}, {1, 2, 1, 2000}, {3, 3, 1000, 999},
  };
  for (auto c : cases) {
    TBitmap24 src = Filled(c.sw, c.sh, 10, 20, 30), dst;
    ResizeBitmapBilinear(src, dst, c.dw, c.dh);
    ASSERT_TRUE(dst.Valid());
    EXPECT_EQ(dst.Width, c.dw);
    EXPECT_EQ(dst.Height, c.dh);
    EXPECT_TRUE(AllPixels(dst, 10, 20, 30)) << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh;
  }
}

TEST(UtilBitmap, EqualSizeCopiesAndEmptySizes) {
  TBitmap24 src = Filled(4, 3, 1, 2, 3);
  src.Pixel(3, 2)[0] = 200;
  TBitmap24 dst = Filled(9, 9, 0, 0, 0);
  ResizeBitmapBilinear(src, dst, 4, 3);
  EXPECT_EQ(dst.Pixels, src.Pixels);

  ResizeBitmapBilinear(src, dst, 0, 5);
  EXPECT_EQ(dst.Width, 0);
  EXPECT_TRUE(dst.Pixels.empty());
  ResizeBitmapBilinear(src, dst, -3, -3);
  EXPECT_TRUE(dst.Valid());
  EXPECT_TRUE(dst.Pixels.empty());

  // No source pixels (empty or malformed): a black target of the asked size.
  TBitmap24 empty, broken(10, 10);
  broken.Pixels.resize(5);
  for (const TBitmap24* s : {&empty, &broken}) {
    ResizeBitmapBilinear(*s, dst, 6, 2);
    ASSERT_TRUE(dst.Valid());
    EXPECT_EQ(dst.Width, 6);
    EXPECT_TRUE(AllPixels(dst, 0, 0, 0));
  }

  // Resizing a bitmap into itself.
  TBitmap24 self = Filled(8, 8, 9, 9, 9);
  ResizeBitmapBilinear(self, self, 3, 2);
  EXPECT_EQ(self.Width, 3);
  EXPECT_TRUE(AllPixels(self, 9, 9, 9));
}

}  // namespace
