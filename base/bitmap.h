#pragma once
// A plain 24-bit bitmap and bilinear resizing, shared by the engine's displays and the shell.
#include <cstddef>
#include <cstdint>
#include <vector>

// Tightly packed rows of blue, green, red bytes, top row first.
struct TBitmap24 {
  int Width = 0;
  int Height = 0;
  std::vector<uint8_t> Pixels;

  TBitmap24() = default;
  // A black bitmap of the given size (negative sizes count as 0).
  TBitmap24(int width, int height);
  // True when the sizes are non-negative and Pixels holds exactly Width x Height pixels.
  bool Valid() const;
  size_t RowBytes() const { return static_cast<size_t>(Width) * 3; }
  uint8_t* Pixel(int x, int y) { return Pixels.data() + static_cast<size_t>(y) * RowBytes() + static_cast<size_t>(x) * 3; }
  const uint8_t* Pixel(int x, int y) const {
    return Pixels.data() + static_cast<size_t>(y) * RowBytes() + static_cast<size_t>(x) * 3;
  }
};

// Windows-style MulDiv: a * b / c rounded to nearest, halves away from zero; c == 0 gives 0.
int64_t MulDivRound(int64_t a, int64_t b, int64_t c);

// Dst becomes Width x Height (negative counts as 0): a copy of Src when the sizes are equal, otherwise
// Src resampled bilinearly in 16.16 fixed point. An empty or malformed Src gives a black Dst.
void ResizeBitmapBilinear(const TBitmap24& src, TBitmap24& dst, int width, int height);
