// Every picture the scene asks for is embedded, found by the name it is asked for, and decodes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/gl/texture_files.h"
#include "platform/message_box.h"
#include "resources/resources.h"
#include "tests/support/gl_context.h"

namespace {

std::string FloorName(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "floor%02d.jpg", i);
  return name;
}

TImage DecodeResource(const std::string& name, bool bmp) {
  TImage img;
  TResource r = FindResource(name);
  EXPECT_TRUE(r) << name;
  if (!r) return img;
  EXPECT_EQ(bmp ? DecodeBmp(r.Data, r.Size, img) : DecodeJpeg(r.Data, r.Size, img), TImageFault::None) << name;
  return img;
}

// Mean brightness of the pixel at (x, y) of a decoded picture.
double Grey(const TImage& img, int x, int y) {
  const uint8_t* p = &img.Pixels[(size_t(y) * img.Width + x) * img.Channels];
  return (p[0] + p[1] + p[2]) / 3.0;
}

TEST(Resources, EveryNameTheSceneAsksForDecodesToItsSize) {
  struct Case { std::string name; bool bmp; int w, h; };
  std::vector<Case> cases;
  for (int i = 0; i < 20; ++i) cases.push_back({FloorName(i), false, 256, 256});
  cases.push_back({"titanium.jpg", false, 256, 256});
  for (const char* n : {"halo.jpg", "shadowc.jpg", "shadowr.jpg", "glowc.jpg", "glowr.jpg"})
    cases.push_back({n, false, 128, 128});
  // The display pictures are asked for by resource name, type BMP.
  for (const char* n : {"displayblank", "DISPLAYPICTURE", "DisplayVideo"}) cases.push_back({n, true, 1320, 760});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The loaders look up the name up to its first dot; case does not matter.
    std::string upper = TextureResourceName(c.name);
    for (char& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(FindResource(upper));
    TImage img = DecodeResource(c.name, c.bmp);
    EXPECT_EQ(img.Width, c.w);
    EXPECT_EQ(img.Height, c.h);
    if (c.bmp) {
      TResource r = FindResource(c.name);
      ASSERT_GE(r.Size, 30u);
      EXPECT_EQ(r.Data[28], 24);  // 24 bits per pixel
    }
  }
}

TEST(Resources, SceneLoadsEveryTextureWithoutAMessage) {
  THeadlessGl gl(8, 8);
  ASSERT_TRUE(gl.Ok()) << gl.Error();
  RecordedMessageBoxes().Take();
  std::vector<GLuint> textures;
  for (int i = 0; i < 20; ++i) {
    GLuint t = 0;
    EXPECT_TRUE(JpgResourceTexture(FloorName(i), t, true)) << i;
    textures.push_back(t);
  }
  for (const char* n : {"halo.jpg", "shadowc.jpg", "glowc.jpg", "shadowr.jpg", "glowr.jpg", "titanium.jpg"}) {
    GLuint t = 0;
    EXPECT_TRUE(LoadTexture(n, t, true)) << n;
    textures.push_back(t);
  }
  EXPECT_EQ(RecordedMessageBoxes().Take().size(), 0u);
  glDeleteTextures(GLsizei(textures.size()), textures.data());
}

// Shadows are multiplied in: white edges change nothing. Glows are added: black edges add nothing.
TEST(Resources, ShadowsAndGlowsFadeToNeutralAtTheirEdges) {
  struct Case { const char* name; bool darkMiddle; };
  for (const Case c : {Case{"shadowc.jpg", true}, Case{"shadowr.jpg", true}, Case{"glowc.jpg", false},
                       Case{"glowr.jpg", false}, Case{"halo.jpg", false}}) {
    SCOPED_TRACE(c.name);
    TImage img = DecodeResource(c.name, false);
    ASSERT_EQ(img.Width, 128);
    const int last = img.Width - 1;
    const double neutral = c.darkMiddle ? 255 : 0;
    for (int i = 0; i <= last; i += 9)
      for (auto [x, y] : {std::pair{i, 0}, std::pair{i, last}, std::pair{0, i}, std::pair{last, i}})
        EXPECT_NEAR(Grey(img, x, y), neutral, 4) << x << "," << y;
    const double middle = Grey(img, 64, 64);
    if (c.darkMiddle) EXPECT_LT(middle, 90);
    else if (std::string(c.name) != "halo.jpg") EXPECT_GT(middle, 220);
  }
}

// The floor textures repeat every 200 units: their opposite edges must meet without a seam.
TEST(Resources, FloorTexturesTileSeamlessly) {
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(FloorName(i));
    TImage img = DecodeResource(FloorName(i), false);
    ASSERT_EQ(img.Width, 256);
    const int n = img.Width;
    // Every pattern repeats at 128 pixels too (tiles, planks, noise lattices), so the line between
    // pixels 127 and 128 is an ordinary inner line; the wrap from 255 to 0 must look like it.
    double across = 0, inner = 0, down = 0, innerV = 0;
    for (int k = 0; k < n; ++k) {
      across += std::abs(Grey(img, n - 1, k) - Grey(img, 0, k));
      inner += std::abs(Grey(img, n / 2 - 1, k) - Grey(img, n / 2, k));
      down += std::abs(Grey(img, k, n - 1) - Grey(img, k, 0));
      innerV += std::abs(Grey(img, k, n / 2 - 1) - Grey(img, k, n / 2));
    }
    EXPECT_LT(across / n, 1.5 * inner / n + 6);
    EXPECT_LT(down / n, 1.5 * innerV / n + 6);
  }
}

TEST(Resources, GenerationIsDeterministicAcrossNames) {
  // The same name gives the same bytes whatever case it is asked in.
  TResource a = FindResource("floor07.jpg"), b = FindResource("FLOOR07");
  ASSERT_TRUE(a);
  EXPECT_EQ(a.Data, b.Data);
  EXPECT_EQ(a.Size, b.Size);
}

}  // namespace
