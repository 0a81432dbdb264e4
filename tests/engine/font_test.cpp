#include "engine/gl/font.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/gl/gl.h"
#include "tests/support/gl_context.h"

namespace {

struct TBox {
  int Count = 0;
  int MinX = INT_MAX, MinY = INT_MAX, MaxX = INT_MIN, MaxY = INT_MIN;
};

class FontTest : public ::testing::Test {
 protected:
  static constexpr int W = 160, H = 64;
  THeadlessGl Gl{W, H};

  void SetUp() override {
    ASSERT_TRUE(Gl.Ok()) << Gl.Error();
    glViewport(0, 0, W, H);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, W, 0, H, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Clear();
    ASSERT_TRUE(BuildFont(TGlFont{}));
    ASSERT_NE(FontListBase, 0u);
  }
  void TearDown() override { KillFont(); }

  static void Clear() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // Where something was drawn; every lit pixel must be exactly the colour given.
  TBox Lit(THeadlessGl::Pixel colour) {
    TBox b;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const auto p = Gl.At(x, y);
        if (p.R == 0 && p.G == 0 && p.B == 0) continue;
        EXPECT_TRUE(p.R == colour.R && p.G == colour.G && p.B == colour.B)
            << "pixel " << x << "," << y << " is " << int(p.R) << "," << int(p.G) << "," << int(p.B);
        ++b.Count;
        b.MinX = std::min(b.MinX, x);
        b.MaxX = std::max(b.MaxX, x);
        b.MinY = std::min(b.MinY, y);
        b.MaxY = std::max(b.MaxY, y);
      }
    return b;
  }

  std::vector<THeadlessGl::Pixel> Render(const std::string& text) {
    Clear();
    glColor3f(1, 1, 1);
    GlPrint(10, 20, text);
    return Gl.ReadPixels();
  }
};

bool Same(const std::vector<THeadlessGl::Pixel>& a, const std::vector<THeadlessGl::Pixel>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].R != b[i].R || a[i].G != b[i].G || a[i].B != b[i].B) return false;
  return true;
}

TEST_F(FontTest, TextLandsAtTheRasterPositionInTheCurrentColour) {
  glColor3f(0, 1, 0);
  GlPrint(30, 20, "HELLO");
  glColor3f(1, 0, 0);  // too late: the colour was taken with the raster position
  const TBox b = Lit({0, 255, 0, 255});
  ASSERT_GT(b.Count, 20);
  // Capitals without descenders: nothing left of or below the raster position, and the first
  // glyph starts right at it.
  EXPECT_GE(b.MinX, 30);
  EXPECT_LE(b.MinX, 32);
  EXPECT_EQ(b.MinY, 20);
  // About one em high, five letters wide.
  EXPECT_GE(b.MaxY, 20 + 7);
  EXPECT_LE(b.MaxY, 20 + 12);
  EXPECT_GT(b.MaxX, 30 + 5 * 5);
  EXPECT_LT(b.MaxX, 30 + 5 * 12);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FontTest, ControlAndForeignCharactersDrawNothing) {
  const auto reference = Render("AB");
  const char* cases[] = {
      "A\tB",             // TAB
      "A\xC4\x81" "B",    // U+0101, not in Windows-1252
      "A\xE4\xB8\xAD" "B",  // U+4E2D
      "A\xF0\x9F\x98\x80" "B",  // emoji
      "A\x01\x1F\x7F" "B",  // C0 controls and DEL
      "A\xC2\x81\xC2\x9D" "B",  // C1 controls that fall on holes of the code page
      "A\xC3" "B",        // cut-off sequence
      "A\xFF\xFE" "B",    // bytes that are no UTF-8
      "\r\nAB\n",
  };
  for (const char* text : cases) EXPECT_TRUE(Same(Render(text), reference)) << "text: " << text;
}

TEST_F(FontTest, Latin1AndHighCodesDraw) {
  for (const char* text : {"\xC2\xB0", "\xC2\xB5", "\xE2\x82\xAC", "\xC3\xA9", "\xC3\xBF"}) {
    Clear();
    glColor3f(1, 1, 1);
    GlPrint(10, 20, text);
    EXPECT_GT(Lit({255, 255, 255, 255}).Count, 2) << "text: " << text;
  }
  // The degree sign sits high above the baseline.
  Clear();
  glColor3f(1, 1, 1);
  GlPrint(10, 20, "\xC2\xB0");
  EXPECT_GE(Lit({255, 255, 255, 255}).MinY, 24);
}

TEST(FontBytes, Windows1252Conversion) {
  struct Case {
    const char* Utf8;
    std::string Bytes;
  } cases[] = {
      {"Floor 1", "Floor 1"},
      {"25\xC2\xB0" "C", "25\xB0" "C"},
      {"5\xC2\xB5m", "5\xB5m"},
      {"\xE2\x82\xAC", "\x80"},
      {"\xC5\xB8", "\x9F"},  // Ÿ
      {"\xE2\x84\xA2", "\x99"},  // ™
      {"\xC3\xBF", "\xFF"},
      {"a\tb\r\n", "ab"},
      {"\xC4\x81", ""},
      {"\xC0\xAF", ""},          // overlong '/'
      {"\xED\xA0\x80", ""},      // surrogate
      {"\xF4\x90\x80\x80", ""},  // beyond U+10FFFF
      {"x\xE2\x82", "x"},        // cut off at the end
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToFontBytes(c.Utf8), c.Bytes) << "text: " << c.Utf8;
}

TEST_F(FontTest, Print3DProjectsThePoint) {
  glTranslated(10, 5, 0);
  glColor3f(0, 0, 1);
  GlPrint3D("HI", 20, 15, 50);  // lands at window (30, 20)
  const TBox b = Lit({0, 0, 255, 255});
  ASSERT_GT(b.Count, 5);
  EXPECT_GE(b.MinX, 30);
  EXPECT_LE(b.MinX, 32);
  EXPECT_EQ(b.MinY, 20);

  // Behind the far plane the raster position is invalid: nothing at all.
  Clear();
  GlPrint3D("HI", 20, 15, -500);
  EXPECT_EQ(Lit({0, 0, 255, 255}).Count, 0);
}

TEST_F(FontTest, ListBaseIsRestored) {
  glListBase(7);
  GlPrint(10, 20, "AB");
  GlPrint(10, 20, "");
  GlPrint3D("\t", 1, 1, 0);
  GLint base = 0;
  glGetIntegerv(GL_LIST_BASE, &base);
  EXPECT_EQ(base, 7);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(FontTest, KilledOrMissingFontDrawsNothing) {
  const unsigned base = FontListBase;
  KillFont();
  EXPECT_EQ(FontListBase, 0u);
  EXPECT_FALSE(glIsList(base + 'A' - 32));
  glColor3f(1, 1, 1);
  GlPrint(10, 20, "AB");
  EXPECT_EQ(Lit({255, 255, 255, 255}).Count, 0);

  for (const TGlFont& font : {TGlFont{"No Such Family Vx", 12}, TGlFont{"", 12}, TGlFont{"DejaVu Sans", 0}}) {
    EXPECT_FALSE(BuildFont(font)) << font.Family << " " << font.PixelHeight;
    EXPECT_EQ(FontListBase, 0u);
    GlPrint(10, 20, "AB");
    GlPrint3D("AB", 10, 20, 0);
    EXPECT_EQ(Lit({255, 255, 255, 255}).Count, 0);
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  // A rebuild after a failure draws again.
  ASSERT_TRUE(BuildFont(TGlFont{}));
  GlPrint(10, 20, "AB");
  EXPECT_GT(Lit({255, 255, 255, 255}).Count, 10);
}

TEST_F(FontTest, HeightFollowsTheFont) {
  auto capHeight = [&](int px) {
    KillFont();
    EXPECT_TRUE(BuildFont(TGlFont{"DejaVu Sans", px}));
    Clear();
    glColor3f(1, 1, 1);
    GlPrint(5, 5, "H");
    const TBox b = Lit({255, 255, 255, 255});
    return b.MaxY - b.MinY + 1;
  };
  const int small = capHeight(12), large = capHeight(36);
  EXPECT_GE(small, 7);
  EXPECT_LE(small, 10);
  EXPECT_GE(large, 24);
  EXPECT_LE(large, 28);
}

}  // namespace

// The batch gives every text the very pixels GlPrint3D gives it: perspective placements with
// fractional raster positions, descenders and Latin-1, points outside the view (nothing drawn),
// and depth against a quad half in front of the text.
TEST_F(FontTest, BatchDrawsTheSamePixelsAsPrint3D) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(40, double(W) / H, 1, 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(3, -40, 25, 0, 0, 0, 0, 0, 1);
  glEnable(GL_DEPTH_TEST);
  struct TText {
    const char* Text;
    double X, Y, Z;
    float Rgb[3];
  } texts[] = {
      {"Device 12", -22.3, 0.7, 3.1, {1, 0.5f, 0}},       {"gjpq \xC3\xA9\xC2\xB0", 1.37, -3.9, -6.2, {0, 1, 1}},
      {"far", 18.1, 60.4, 0.3, {1, 1, 1}},                {"off", 0, -60, 0, {1, 0, 0}},
      {"right edge", 30.8, 2.2, 1.0, {0.2f, 0.4f, 0.9f}}, {"", 0, 0, 0, {1, 1, 1}},
  };
  // An occluder in front of the middle of the view.
  auto occluder = [] {
    glColor3f(0.3f, 0.3f, 0.3f);
    glBegin(GL_QUADS);
    glVertex3d(-4, -12, -3);
    glVertex3d(4, -12, -3);
    glVertex3d(4, -12, 12);
    glVertex3d(-4, -12, 12);
    glEnd();
  };
  Clear();
  occluder();
  for (const TText& t : texts) {
    glColor3fv(t.Rgb);
    GlPrint3D(t.Text, t.X, t.Y, t.Z);
  }
  const auto reference = Gl.ReadPixels();
  int lit = 0;
  for (const auto& p : reference) lit += p.R != 0 || p.G != 0 || p.B != 0;
  ASSERT_GT(lit, 100);

  Clear();
  occluder();
  glColor3f(0.1f, 0.2f, 0.3f);
  TTextBatch batch;
  batch.Begin();
  for (const TText& t : texts) batch.Add(t.Text, t.X, t.Y, t.Z, t.Rgb);
  EXPECT_FALSE(batch.Empty());
  batch.Flush();
  EXPECT_TRUE(batch.Empty());
  EXPECT_TRUE(Same(Gl.ReadPixels(), reference));
  // State as found: the current colour, no texture, depth range and matrices untouched.
  float c[4];
  glGetFloatv(GL_CURRENT_COLOR, c);
  EXPECT_FLOAT_EQ(c[2], 0.3f);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  // Without a font nothing is added.
  KillFont();
  batch.Begin();
  batch.Add("AB", 0, 0, 0, texts[0].Rgb);
  EXPECT_TRUE(batch.Empty());
}
