#pragma once
// A headless OpenGL compatibility context (EGL surfaceless on Mesa) with a framebuffer to draw into,
// so engine tests render real pictures without an X server.
#include <cstdint>
#include <string>
#include <vector>

class THeadlessGl {
 public:
  // Creates the context and makes it current with a Width x Height RGBA framebuffer (depth 24,
  // stencil 8) bound. Ok() is false, with Error() saying why, when Mesa cannot give one.
  THeadlessGl(int width = 256, int height = 256);
  ~THeadlessGl();
  THeadlessGl(const THeadlessGl&) = delete;
  THeadlessGl& operator=(const THeadlessGl&) = delete;

  bool Ok() const { return FOk; }
  const std::string& Error() const { return FError; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  unsigned Framebuffer() const { return FFbo; }

  struct Pixel { uint8_t R, G, B, A; };
  // Reads the framebuffer; row 0 is the bottom row, as OpenGL counts.
  std::vector<Pixel> ReadPixels() const;
  Pixel At(int x, int y) const;  // x from the left, y from the bottom
  // Mean colour of the square of side 2r+1 around (x, y).
  struct TMean {
    double R = 0, G = 0, B = 0;
    double Luma() const { return R + G + B; }
  };
  TMean MeanAround(int x, int y, int r) const;
  // Writes the framebuffer as a PNG (top row first), for a person to look at.
  bool SavePng(const std::string& path) const;

 private:
  bool FOk = false;
  std::string FError;
  int FWidth, FHeight;
  void* FDisplay = nullptr;
  void* FContext = nullptr;
  unsigned FFbo = 0, FColor = 0, FDepth = 0;
};
