#pragma once
// The 3D view as the engine sees it: its size in device pixels, projection and bitmap font.
#include <string>

struct TGlFont {
  std::string Family = "DejaVu Sans";  // stands in for the view panel's Arial
  int PixelHeight = 12;
};

struct TGlView {
  int Width = 1;
  int Height = 1;      // never 0
  bool RC = false;     // a rendering context exists
  bool DC = false;     // the view's window exists
  double FovY = 35.0;
  double ZNear = 0.5;
  double ZFar = 20000.0;
  TGlFont Font;
};

extern TGlView GlView;  // window thread only
