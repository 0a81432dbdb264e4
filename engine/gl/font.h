#pragma once
// Bitmap-font text: one display list per glyph, drawn at the current raster position.
// Window thread only, with the rendering context current.
#include <string>
#include <string_view>
#include <vector>

#include "engine/gl/glview.h"

// First of the 255 display lists reserved for the font, 0 while no font is built.
// Code c (32..255) is drawn by list FontListBase - 32 + c.
extern unsigned FontListBase;

// Finds Font.Family through fontconfig, rasterises the Windows-1252 glyphs with FreeType at
// Font.PixelHeight pixels per em and compiles each into its display list. A font already built is
// freed first. False, with no lists left reserved, when the family is not installed or cannot be read.
bool BuildFont(const TGlFont& Font);
// Frees the font's lists; harmless when none are built.
void KillFont();

// UTF-8 text to the bytes the glyph lists are called with (Windows-1252). Control characters
// (below 0x20, 0x7F, 0x80..0x9F), characters outside Windows-1252 and malformed UTF-8 are dropped,
// so no byte without a glyph ever reaches glCallLists.
std::string TextToFontBytes(std::string_view Utf8);

// Text at the raster position (X, Y) / (X, Y, Z), in the colour current when it is called.
// An invalid raster position (outside the view) draws nothing. No font built: draws nothing.
void GlPrint(int X, int Y, std::string_view Text);
void GlPrint3D(std::string_view Text, double X, double Y, double Z);

// Width in pixels that GlPrint moves the raster position by for Text (the sum of its glyphs'
// advances); 0 while no font is built.
int GlTextWidth(std::string_view Text);

// Many texts drawn at once from a glyph atlas as textured quads. Each text lands on the pixels that
// GlPrint3D would give it at the moment of Add (the same raster position rules, glyph bits, depth
// and colour), so a frame can collect its labels and draw them together with one state change.
class TTextBatch {
 public:
  // Takes the current modelview and projection matrices and the viewport for the texts to come.
  void Begin();
  // Text at (X, Y, Z) in colour Rgb; nothing when the point lies outside the view volume (as an
  // invalid raster position draws nothing) or no font is built.
  void Add(std::string_view Text, double X, double Y, double Z, const float Rgb[3]);
  // Draws the texts added since Begin, depth tested and without lighting, then empties the batch.
  // Leaves the state as it found it.
  void Flush();
  bool Empty() const { return Verts.empty(); }

 private:
  float Mvp[16] = {};
  int Vp[4] = {};
  float DepthNear = 0, DepthFar = 1;
  std::vector<float> Verts;  // per corner: x, y, z, s, t, r, g, b
};
