#include "engine/gl/font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/gl/gl.h"

unsigned FontListBase = 0;

namespace {

// Advance of each code's glyph in pixels, as compiled into its list.
int FontAdvance[256] = {};

// Each glyph's bits in the atlas texture (alpha 255 where its bitmap has a bit), with the same
// origin and advance as its list.
struct TAtlasGlyph {
  int X = 0, Y = 0, W = 0, H = 0;  // texels, Y counted from the atlas's first row (bottom)
  int Left = 0, Top = 0;
};
TAtlasGlyph AtlasGlyph[256] = {};
GLuint AtlasTex = 0;
int AtlasW = 0, AtlasH = 0;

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
void CompileGlyph(GLuint list, unsigned code, FT_GlyphSlot slot, std::vector<std::vector<GLubyte>>& rows) {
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
  // The same bits for the atlas, bottom row first, one byte per pixel.
  rows.assign(static_cast<size_t>(h), std::vector<GLubyte>(static_cast<size_t>(w), 0));
  for (int row = 0; row < h; ++row)
    for (int x = 0; x < w; ++x)
      if ((bits[static_cast<size_t>(row) * stride + (x >> 3)] >> (7 - (x & 7))) & 1) rows[row][x] = 255;
  AtlasGlyph[code].W = w;
  AtlasGlyph[code].H = h;
  AtlasGlyph[code].Left = slot->bitmap_left;
  AtlasGlyph[code].Top = slot->bitmap_top;
  const float advance = static_cast<float>((slot->advance.x + 32) >> 6);
  FontAdvance[code] = static_cast<int>(advance);
  glNewList(list, GL_COMPILE);
  glBitmap(w, h, static_cast<float>(-slot->bitmap_left), static_cast<float>(h - slot->bitmap_top),
           advance, 0.0f, w > 0 && h > 0 ? bits.data() : nullptr);
  glEndList();
}

// Packs the glyphs' bits into rows of one alpha texture, a texel of space around each.
void BuildAtlas(const std::vector<std::vector<GLubyte>> (&glyphRows)[256]) {
  constexpr int kWidth = 512;
  int x = 1, y = 1, rowH = 0;
  for (unsigned code = kFirstCode; code <= 0xFF; ++code) {
    TAtlasGlyph& g = AtlasGlyph[code];
    if (g.W <= 0 || g.H <= 0) continue;
    if (x + g.W + 1 > kWidth) {
      x = 1;
      y += rowH + 1;
      rowH = 0;
    }
    g.X = x;
    g.Y = y;
    x += g.W + 1;
    rowH = std::max(rowH, g.H);
  }
  int h = 1;
  while (h < y + rowH + 1) h *= 2;
  std::vector<GLubyte> texels(static_cast<size_t>(kWidth) * h, 0);
  for (unsigned code = kFirstCode; code <= 0xFF; ++code) {
    const TAtlasGlyph& g = AtlasGlyph[code];
    for (int row = 0; row < g.H && row < static_cast<int>(glyphRows[code].size()); ++row)
      std::copy(glyphRows[code][row].begin(), glyphRows[code][row].end(),
                texels.begin() + static_cast<ptrdiff_t>(g.Y + row) * kWidth + g.X);
  }
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glGenTextures(1, &AtlasTex);
  glBindTexture(GL_TEXTURE_2D, AtlasTex);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, kWidth, h, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels.data());
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  AtlasW = kWidth;
  AtlasH = h;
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
    std::vector<std::vector<GLubyte>> glyphRows[256];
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
      CompileGlyph(list, code, face->glyph, glyphRows[code]);
    }
    BuildAtlas(glyphRows);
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
  for (TAtlasGlyph& g : AtlasGlyph) g = TAtlasGlyph{};
  if (AtlasTex != 0) glDeleteTextures(1, &AtlasTex);
  AtlasTex = 0;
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

void TTextBatch::Begin() {
  Verts.clear();
  float mv[16], p[16], range[2];
  glGetFloatv(GL_MODELVIEW_MATRIX, mv);
  glGetFloatv(GL_PROJECTION_MATRIX, p);
  glGetIntegerv(GL_VIEWPORT, Vp);
  glGetFloatv(GL_DEPTH_RANGE, range);
  DepthNear = range[0];
  DepthFar = range[1];
  // Column-major, as OpenGL keeps them: Mvp = P * MV, the one matrix a raster position goes through.
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += p[k * 4 + r] * mv[c * 4 + k];
      Mvp[c * 4 + r] = sum;
    }
}

void TTextBatch::Add(std::string_view Text, double X, double Y, double Z, const float Rgb[3]) {
  if (FontListBase == 0 || AtlasTex == 0) return;
  const float v[4] = {static_cast<float>(X), static_cast<float>(Y), static_cast<float>(Z), 1.0f};
  float clip[4];
  for (int r = 0; r < 4; ++r)
    clip[r] = Mvp[r] * v[0] + Mvp[4 + r] * v[1] + Mvp[8 + r] * v[2] + Mvp[12 + r] * v[3];
  const float w = clip[3];
  // A raster position outside the view volume is invalid: the text is not drawn.
  for (int k = 0; k < 3; ++k)
    if (!(clip[k] >= -w && clip[k] <= w)) return;
  const std::string bytes = TextToFontBytes(Text);
  if (bytes.empty()) return;
  const float sx = Vp[2] * 0.5f, sy = Vp[3] * 0.5f;
  float rx = clip[0] / w * sx + (Vp[0] + sx);
  const float ry = clip[1] / w * sy + (Vp[1] + sy);
  const float rz = clip[2] / w * ((DepthFar - DepthNear) * 0.5f) + (DepthNear + DepthFar) * 0.5f;
  // A bitmap's lower left corner goes to floor(raster position - origin), nudged as OpenGL does.
  constexpr float kEps = 0.0001f;
  for (char c : bytes) {
    const auto code = static_cast<unsigned char>(c);
    const TAtlasGlyph& g = AtlasGlyph[code];
    if (g.W > 0 && g.H > 0) {
      const float x0 = std::floor(rx + kEps + static_cast<float>(g.Left));
      const float y0 = std::floor(ry + kEps - static_cast<float>(g.H - g.Top));
      const float x1 = x0 + static_cast<float>(g.W), y1 = y0 + static_cast<float>(g.H);
      const float s0 = static_cast<float>(g.X) / AtlasW, s1 = static_cast<float>(g.X + g.W) / AtlasW;
      const float t0 = static_cast<float>(g.Y) / AtlasH, t1 = static_cast<float>(g.Y + g.H) / AtlasH;
      const float corners[4][4] = {{x0, y0, s0, t0}, {x1, y0, s1, t0}, {x1, y1, s1, t1}, {x0, y1, s0, t1}};
      for (const auto& k : corners) Verts.insert(Verts.end(), {k[0], k[1], -rz, k[2], k[3], Rgb[0], Rgb[1], Rgb[2]});
    }
    rx += static_cast<float>(FontAdvance[code]);
  }
}

void TTextBatch::Flush() {
  if (Verts.empty() || AtlasTex == 0) {
    Verts.clear();
    return;
  }
  glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT | GL_TRANSFORM_BIT);
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, AtlasTex);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_ALPHA_TEST);
  glAlphaFunc(GL_GREATER, 0.5f);
  // Window coordinates: x and y in pixels, -z the window depth.
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(Vp[0], Vp[0] + Vp[2], Vp[1], Vp[1] + Vp[3], 0, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDepthRange(0, 1);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  const GLsizei stride = 8 * sizeof(float);
  glVertexPointer(3, GL_FLOAT, stride, Verts.data());
  glTexCoordPointer(2, GL_FLOAT, stride, Verts.data() + 3);
  glColorPointer(3, GL_FLOAT, stride, Verts.data() + 5);
  glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(Verts.size() / 8));
  glDepthRange(DepthNear, DepthFar);
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glPopClientAttrib();
  glPopAttrib();
  Verts.clear();
}
