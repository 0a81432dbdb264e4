#pragma once
// Bitmap-font text: one display list per glyph, drawn at the current raster position.
// Window thread only, with the rendering context current.
#include <string>
#include <string_view>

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
