/*
 * Runs the texture helpers in a 64 x 64 headless GL context that each test builds afresh. The draw
 * test hands each builder a small picture, stretches it over the whole framebuffer and compares
 * the pixel at the centre of each texel's cell with the picture. Other tests read back what a
 * builder leaves behind: environment mode, filters, wrap, mip levels, binding and unpack
 * alignment. The rest cover an RGBA round trip, a texture made without pixels, the billboard
 * matrix, reading a version text, and turning a padded BGR bitmap into packed RGB.
 */
#include "engine/gl/textures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/gl/texture_files.h"
#include "tests/support/gl_context.h"

namespace {

class TexturesTest : public ::testing::Test {
 protected:
  static constexpr int Size = 64;
  THeadlessGl gl{Size, Size};

  void SetUp() override { ASSERT_TRUE(gl.Ok()) << gl.Error(); }

  // Draws the bound texture over the whole framebuffer: texture row 0 at the bottom.
  void DrawTexturedQuad() {
    glViewport(0, 0, Size, Size);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0); glVertex2f(-1, -1);
    glTexCoord2f(1, 0); glVertex2f(1, -1);
    glTexCoord2f(1, 1); glVertex2f(1, 1);
    glTexCoord2f(0, 1); glVertex2f(-1, 1);
    glEnd();
    glDisable(GL_TEXTURE_2D);
  }

  // Every texel of a W x H picture shows in the middle of its cell of the framebuffer.
  void ExpectTexels(int w, int h, const std::vector<uint8_t>& rgb) {
    for (int ty = 0; ty < h; ++ty)
      for (int tx = 0; tx < w; ++tx) {
        // This is the centre of a cell. With Size 64 and w 4, tx 0 gives 64 / 8 = 8 and tx 3 gives
        // 7 * 64 / 8 = 56. With w 2, the two texels sit at 16 and 48. Sampling the middle keeps
        // the reading away from the seam between texels.
        const int px = (2 * tx + 1) * Size / (2 * w), py = (2 * ty + 1) * Size / (2 * h);
        const auto p = gl.At(px, py);
        const uint8_t* t = &rgb[(size_t(ty) * w + tx) * 3];
        SCOPED_TRACE(testing::Message() << "texel " << tx << "," << ty);
        // The 24 of slack covers rounding. A wrong texel misses by 255 in at least one channel,
        // since every palette value is 0 or 255.
        EXPECT_NEAR(p.R, t[0], 24);
        EXPECT_NEAR(p.G, t[1], 24);
        EXPECT_NEAR(p.B, t[2], 24);
      }
  }

  static std::vector<uint8_t> Checker(int w, int h) {
    // Distinct, far-apart colours so a shifted row or swapped channel shows.
    const uint8_t palette[][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0},
                                  {0, 255, 255}, {255, 0, 255}, {255, 255, 255}, {0, 0, 0}};
    std::vector<uint8_t> v;
    // Each texel takes entry (3 i + row) % 8. Neighbours step three entries apart, and adding the
    // row keeps rows from repeating. For w = 4, row 0 takes entries 0, 3, 6, 1 and row 1 takes 5,
    // 0, 3, 6.
    for (int i = 0; i < w * h; ++i) v.insert(v.end(), palette[(i * 3 + i / w) % 8], palette[(i * 3 + i / w) % 8] + 3);
    return v;
  }

  static GLint TexEnvMode() {
    GLint mode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
    return mode;
  }
  static GLint TexParam(GLenum p) {
    GLint v = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, p, &v);
    return v;
  }
  static GLint LevelWidth() {
    // Starting at -1 tells a query that wrote nothing apart from a width of 0, which means level 0
    // has no image.
    GLint v = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &v);
    return v;
  }
};

// The three builders on packed RGB: 4 x 4, and 2 x 4 whose 6-byte rows break a 4-byte unpack alignment.
TEST_F(TexturesTest, BuiltTexturesShowTheirTexelsOnAQuad) {
  struct Case { const char* name; int w, h; };
  // The 2 x 4 picture has 6-byte rows. With GL_UNPACK_ALIGNMENT at 4, GL would skip two bytes
  // after each row. So this case passes only if a builder reads the rows packed and then sets the
  // alignment back to 4.
  for (const Case c : {Case{"4x4", 4, 4}, Case{"2x4", 2, 4}}) {
    const auto rgb = Checker(c.w, c.h);
    for (int builder = 0; builder < 3; ++builder) {
      SCOPED_TRACE(testing::Message() << c.name << " builder " << builder);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
      GLuint tex = builder == 0   ? TextureFromBuffer(c.w, c.h, GL_RGB, rgb.data())
                   : builder == 1 ? TextureFromBufferSub(c.w, c.h, rgb.data())
                                  : CreateTexture(c.w, c.h, GL_RGB, rgb.data());
      ASSERT_NE(tex, 0u);
      GLint bound = 0, align = 0;
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
      EXPECT_EQ(GLuint(bound), tex);  // left bound
      glGetIntegerv(GL_UNPACK_ALIGNMENT, &align);
      EXPECT_EQ(align, 4);  // the fixed state is back
      // Magnification only: keep the texture's own values on screen.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      // This is set here because the builders leave different modes, as the next test shows.
      // MODULATE with the white quad colour shows each texel's colour as it is.
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
      DrawTexturedQuad();
      ExpectTexels(c.w, c.h, rgb);
      glDeleteTextures(1, &tex);
    }
  }
  // A GL error stays recorded until it is read, so this one check catches an error from any
  // builder in any case.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TexturesTest, RgbaTextureKeepsAlpha) {
  // The four alphas are 255, 128, 0 and 77, so a format that drops alpha or forces it opaque fails
  // the comparison.
  const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 9, 9, 9, 77};
  GLuint tex = TextureFromBuffer(2, 2, GL_RGBA, rgba.data());
  std::vector<uint8_t> back(16);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, back.data());
  EXPECT_EQ(back, rgba);
  glDeleteTextures(1, &tex);
}

TEST_F(TexturesTest, BuildersSetTheirEnvironmentModeAndParameters) {
  const auto rgb = Checker(4, 4);
  GLuint a = TextureFromBuffer(4, 4, GL_RGB, rgb.data());
  EXPECT_EQ(TexEnvMode(), GL_DECAL);
  EXPECT_EQ(TexParam(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(TexParam(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  EXPECT_EQ(TexParam(GL_TEXTURE_WRAP_S), GL_REPEAT);
  EXPECT_EQ(TexParam(GL_TEXTURE_WRAP_T), GL_REPEAT);
  GLint mip = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 2, GL_TEXTURE_WIDTH, &mip);
  EXPECT_EQ(mip, 1);  // 4, 2, 1: the whole chain

  GLuint b = CreateTexture(4, 4, GL_RGB, rgb.data());
  EXPECT_EQ(TexEnvMode(), GL_MODULATE);
  EXPECT_EQ(TexParam(GL_TEXTURE_MIN_FILTER), GL_LINEAR);

  GLuint c = TextureFromBuffer(4, 4, GL_RGB, rgb.data());
  GLuint d = TextureFromBufferSub(4, 4, rgb.data());
  // The environment mode belongs to the texture unit, not to a texture, so after c and d it holds
  // what the last builder set. The min filter and width are read from d, which is still bound.
  EXPECT_EQ(TexEnvMode(), GL_MODULATE);  // the last builder decides for what follows
  EXPECT_EQ(TexParam(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
  EXPECT_EQ(LevelWidth(), 4);
  GLuint all[] = {a, b, c, d};
  glDeleteTextures(4, all);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TexturesTest, SubTextureWithoutPixelsHasNoImage) {
  // The texture is 1320 x 760 with no pixel pointer. The name exists and has parameters, but level
  // 0 reports width 0 until an image is given.
  GLuint tex = TextureFromBufferSub(1320, 760, nullptr);
  EXPECT_NE(tex, 0u);
  EXPECT_TRUE(glIsTexture(tex));
  EXPECT_EQ(LevelWidth(), 0);
  EXPECT_EQ(TexParam(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
  // The caller defines the image later.
  std::vector<uint8_t> px(1320 * 760 * 3, 200);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, 1320, 760, 0, GL_RGB, GL_UNSIGNED_BYTE, px.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  EXPECT_EQ(LevelWidth(), 1320);
  glDeleteTextures(1, &tex);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TexturesTest, BillboardKeepsPositionAndDropsRotation) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(5, -7, 11);
  glRotated(33, 1, 2, 3);
  glScaled(2, 2, 2);
  BillboardMatrix();
  double m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  // The matrix is column-major, so elements 12 to 14 hold the translation (5, -7, 11). The upper 3
  // x 3 must be identity, which means both the rotation and the scale of 2 are gone.
  const double want[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, -7, 11, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], want[i], 1e-9) << i;
}

TEST(GlVersion, FirstThreeCharactersDecide) {
  struct Case { const char* text; bool want; };
  const Case cases[] = {
      {"2.1 Mesa 23.2.1", false}, {"3.3 (Core Profile) Mesa", true}, {"4.6 (Compatibility Profile) Mesa 24", true},
      {"3,0", true},              {"3.0", true},                     {"1.4", false},
      {"OpenGL ES 3.2", false},   {"", false},                       {nullptr, false},
      {"10.", true},              {"2", false},                      {"3", true},
  };
  // The cases fix the answer for a comma separator, a two-digit major, texts shorter than three
  // characters, a leading word, the empty text and null.
  for (const Case& c : cases) EXPECT_EQ(GlVersionTextAtLeast3(c.text), c.want) << (c.text ? c.text : "(null)");
}

TEST_F(TexturesTest, VersionOfTheContextAgreesWithItsNumbers) {
  GLint major = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  // Asking for GL_MAJOR_VERSION in an older context raises GL_INVALID_ENUM. Reading it here also
  // clears that error before the comparison.
  if (glGetError() != GL_NO_ERROR) major = 2;  // before 3.0 the query does not exist
  EXPECT_EQ(GlVersionAtLeast3(), major >= 3);
}

TEST(BitmapToRGB, RowsBottomUpAsRedGreenBlue) {
  // 3 x 2, top row first, BGR, rows padded to 12 bytes as a bitmap holds them.
  const uint8_t rows[2 * 12] = {
      1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE,            // top row
      10, 11, 12, 13, 14, 15, 16, 17, 18, 0xEE, 0xEE, 0xEE};  // bottom row
  // The fields are width 3, height 2, the rows and a stride of 12: nine bytes of pixels plus three
  // padding bytes that must not reach the output.
  TBgrPicture pic{3, 2, rows, 12};
  // The buffer holds one byte beforehand, so the exact 18-byte match shows it is replaced, not
  // appended to.
  std::vector<uint8_t> buf{42};
  ASSERT_TRUE(BitmapToRGBBuffer(&pic, buf));
  // The bottom row comes first and each BGR triple is reversed, so bytes 10, 11, 12 become 12, 11,
  // 10.
  const std::vector<uint8_t> want = {12, 11, 10, 15, 14, 13, 18, 17, 16, 3, 2, 1, 6, 5, 4, 9, 8, 7};
  EXPECT_EQ(buf, want);  // 18 bytes, first three the bottom-left pixel
}

TEST(BitmapToRGB, NoOrInconsistentBitmapGivesFalseAndNoBuffer) {
  const uint8_t rows[12] = {};
  // The bad pictures are: no rows, zero width, negative height, and a stride of 8, below the 9
  // bytes that three pixels need.
  const TBgrPicture bad[] = {{3, 1, nullptr, 12}, {0, 1, rows, 12}, {3, -1, rows, 12}, {3, 1, rows, 8}};
  std::vector<uint8_t> buf{1, 2, 3};
  EXPECT_FALSE(BitmapToRGBBuffer(nullptr, buf));
  // A failure leaves the buffer empty, even when no picture is given at all.
  EXPECT_TRUE(buf.empty());
  for (const auto& b : bad) {
    buf = {1};
    EXPECT_FALSE(BitmapToRGBBuffer(&b, buf));
    EXPECT_TRUE(buf.empty());
  }
}

}  // namespace
