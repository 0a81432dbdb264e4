#include "engine/gl/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/gl/gl.h"

unsigned FontListBase = 0;

namespace {

// Advance of each code's glyph in pixels, as compiled into its list.
int FontAdvance[256] = {};

constexpr int kListCount = 255;  // lists for the codes 32..286; only 32..255 can be called
constexpr int kFirstCode = 32;

// Unicode code points of the Windows-1252 bytes 0x80..0x9F; 0 where the code page leaves a hole.
constexpr char32_t kHigh1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The code point a printable Windows-1252 byte stands for, 0 for bytes that draw nothing.
char32_t CodePointOf(unsigned byte) {
  if (byte < 0x20 || byte == 0x7F) return 0;
  if (byte >= 0x80 && byte < 0xA0) return kHigh1252[byte - 0x80];
  return byte;
}

// The Windows-1252 byte of a code point, or -1 when it has none with a glyph.
int ByteOf(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<int>(cp);
  if (cp >= 0xA0 && cp <= 0xFF) return static_cast<int>(cp);
  if (cp < 0xA0) return -1;  // C0 and C1 controls, DEL
  for (int i = 0; i < 32; ++i)
    if (kHigh1252[i] == cp) return 0x80 + i;
  return -1;
}

// Decodes one UTF-8 sequence at s[i]; advances i past it (one byte when malformed) and returns
// the code point, or -1 for a malformed sequence.
long DecodeUtf8(std::string_view s, size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  int len;
  char32_t cp;
  char32_t min;
  if (b0 < 0x80) { ++i; return b0; }
  if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; min = 0x80; }
  else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; min = 0x800; }
  else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; min = 0x10000; }
  else { ++i; return -1; }
  if (s.size() - i < static_cast<size_t>(len)) { ++i; return -1; }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) { ++i; return -1; }
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) { ++i; return -1; }
  i += len;
  return static_cast<long>(cp);
}

// The path of the font file of the family, only when that family itself is installed: a
// substitute would change every label's size without anyone noticing.
std::string FindFontFile(const std::string& family) {
  std::string path;
  if (family.empty()) return path;
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return path;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_MEDIUM);  // weight 500 of the original
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  if (match && result == FcResultMatch) {
    bool sameFamily = false;
    FcChar8* name = nullptr;
    for (int n = 0; FcPatternGetString(match, FC_FAMILY, n, &name) == FcResultMatch; ++n)
      if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0)
        sameFamily = true;
    FcChar8* file = nullptr;
    if (sameFamily && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      path = reinterpret_cast<const char*>(file);
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  return path;
}

// Compiles the glyph of the loaded slot as one glBitmap that also moves the raster position
// by the advance. The bitmap is stored bottom row first, one bit per pixel, rows byte-aligned.
void CompileGlyph(GLuint list, unsigned code, FT_GlyphSlot slot) {
  const FT_Bitmap& bm = slot->bitmap;
  const int w = static_cast<int>(bm.width);
  const int h = static_cast<int>(bm.rows);
  const int stride = (w + 7) / 8;
  std::vector<GLubyte> bits(static_cast<size_t>(stride) * h);
  for (int row = 0; row < h; ++row) {
    const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
    GLubyte* dst = bits.data() + static_cast<size_t>(h - 1 - row) * stride;
    for (int x = 0; x < w; ++x) {
      bool on;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
        on = (src[x >> 3] >> (7 - (x & 7))) & 1;
      else
        on = src[x] >= 128;  // grey bitmaps (embedded strikes): threshold
      if (on) dst[x >> 3] |= static_cast<GLubyte>(0x80 >> (x & 7));
    }
  }
  const float advance = static_cast<float>((slot->advance.x + 32) >> 6);
  FontAdvance[code] = static_cast<int>(advance);
  glNewList(list, GL_COMPILE);
  glBitmap(w, h, static_cast<float>(-slot->bitmap_left), static_cast<float>(h - slot->bitmap_top),
           advance, 0.0f, w > 0 && h > 0 ? bits.data() : nullptr);
  glEndList();
}

void Print(std::string_view text) {
  const std::string bytes = TextToFontBytes(text);
  if (bytes.empty()) return;
  glPushAttrib(GL_LIST_BIT);
  glListBase(FontListBase - kFirstCode);
  glCallLists(static_cast<GLsizei>(bytes.size()), GL_UNSIGNED_BYTE, bytes.data());
  glPopAttrib();
}

}  // namespace

std::string TextToFontBytes(std::string_view Utf8) {
  std::string out;
  out.reserve(Utf8.size());
  size_t i = 0;
  while (i < Utf8.size()) {
    const long cp = DecodeUtf8(Utf8, i);
    if (cp < 0) continue;
    const int byte = ByteOf(static_cast<char32_t>(cp));
    if (byte >= 0) out.push_back(static_cast<char>(byte));
  }
  return out;
}

bool BuildFont(const TGlFont& Font) {
  KillFont();
  for (int& a : FontAdvance) a = 0;
  if (Font.PixelHeight < 1 || Font.PixelHeight > 512) return false;
  const std::string file = FindFontFile(Font.Family);
  if (file.empty()) return false;

  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return false;
  FT_Face face = nullptr;
  bool ok = FT_New_Face(library, file.c_str(), 0, &face) == 0 &&
            FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(Font.PixelHeight)) == 0;
  GLuint base = 0;
  if (ok) {
    base = glGenLists(kListCount);
    ok = base != 0;
  }
  if (ok) {
    // Bitmaps are copied into the lists with the unpack state of the moment: make it plain.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    for (unsigned code = kFirstCode; code <= 0xFF; ++code) {
      const char32_t cp = CodePointOf(code);
      const GLuint list = base + (code - kFirstCode);
      if (cp == 0) continue;  // holes of the code page: never called
      const FT_UInt index = FT_Get_Char_Index(face, cp);
      if (index == 0 || FT_Load_Glyph(face, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
        glNewList(list, GL_COMPILE);  // no glyph in this font: draws nothing
        glEndList();
        continue;
      }
      CompileGlyph(list, code, face->glyph);
    }
    glPopClientAttrib();
    FontListBase = base;
  }
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  return ok;
}

void KillFont() {
  if (FontListBase == 0) return;
  for (int& a : FontAdvance) a = 0;
  glDeleteLists(FontListBase, kListCount);
  FontListBase = 0;
}

void GlPrint(int X, int Y, std::string_view Text) {
  if (FontListBase == 0) return;
  glRasterPos2i(X, Y);
  Print(Text);
}

void GlPrint3D(std::string_view Text, double X, double Y, double Z) {
  if (FontListBase == 0) return;
  glRasterPos3d(X, Y, Z);
  Print(Text);
}

int GlTextWidth(std::string_view Text) {
  if (FontListBase == 0) return 0;
  int w = 0;
  for (char c : TextToFontBytes(Text)) w += FontAdvance[static_cast<unsigned char>(c)];
  return w;
}
