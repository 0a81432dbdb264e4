// The scene's frame as a user sees it: floors, shadows and glows, the placement pin, the logo.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/gl/font.h"
#include "tests/engine/work_fixture.h"

namespace {

using Px = THeadlessGl::Pixel;

int Luma(const Px& p) { return p.R + p.G + p.B; }

class WorkDrawTest : public WorkFixture {
 protected:
  // Draws the scene from above, centred on the origin, 2000 units across.
  void DrawFromAbove(double span = 2000) {
    Clear();
    TopView(0, 0, span);
    work->Draw();
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
  void TearDown() override {
    if (HasFailure()) SavePicture(testing::UnitTest::GetInstance()->current_test_info()->name());
    WorkFixture::TearDown();
  }
};

TEST_F(WorkDrawTest, FloorTopShowsItsTextureUntintedAndItsSidesTheColour) {
  // The same floor in red and in blue: the top is the texture alone.
  PFloor f = MakeFloor({0, 0, 0}, 1800, 1200, 0, 0 /* red */);
  DrawFromAbove();
  const auto red = gl.MeanAround(kW / 2, kH / 2, 20);
  std::vector<Px> redPixels = gl.ReadPixels();
  ASSERT_GT(red.Luma(), 150) << "the top is lit";
  const Px outside = gl.At(3, 3);  // beyond the floor's 1800 x 1200: the clear colour
  EXPECT_LT(Luma(outside), 10);

  work->CreateFloor(true, {0, 0, 0}, 1800, 1200, 0, 2 /* blue */, "", "", f->Id);
  DrawFromAbove();
  const auto blue = gl.MeanAround(kW / 2, kH / 2, 20);
  EXPECT_NEAR(red.R, blue.R, 2);
  EXPECT_NEAR(red.G, blue.G, 2);
  EXPECT_NEAR(red.B, blue.B, 2);

  // Textured: the top is not one flat colour.
  int lo = 765, hi = 0;
  for (int x = 40; x < 160; ++x) {
    lo = std::min(lo, Luma(gl.At(x, kH / 2)));
    hi = std::max(hi, Luma(gl.At(x, kH / 2)));
  }
  EXPECT_GT(hi - lo, 6) << "the texture shows";

  // Another texture gives another top.
  work->CreateFloor(true, {0, 0, 0}, 1800, 1200, 16, 2, "", "", f->Id);
  DrawFromAbove();
  const auto wood = gl.MeanAround(kW / 2, kH / 2, 20);
  EXPECT_GT(std::abs(wood.R - blue.R) + std::abs(wood.G - blue.G) + std::abs(wood.B - blue.B), 6);

  // The side facing the viewer is in the floor's colour (blue now).
  Clear();
  FrontView(0, 0, 0);
  work->Draw();
  // The front edge of the slab is the lowest drawn row; find it in the middle column.
  int edgeRow = -1;
  for (int y = 0; y < kH && edgeRow < 0; ++y)
    if (Luma(gl.At(kW / 2, y)) > 30) edgeRow = y;
  ASSERT_GE(edgeRow, 0) << "the slab is seen";
  const Px side = gl.At(kW / 2, edgeRow);
  EXPECT_GT(side.B, side.R + 40) << "side " << int(side.R) << "," << int(side.G) << "," << int(side.B);
  EXPECT_GT(side.B, side.G + 40);
}

TEST_F(WorkDrawTest, SelectedFloorGlowsWithItsColour) {
  PFloor f = MakeFloor({0, 0, 0}, 1800, 1800, 9, 0 /* red */);
  DrawFromAbove();
  const auto plain = gl.MeanAround(kW / 2, kH / 2, 20);
  f->IsSelected = true;
  DrawFromAbove();
  const auto selected = gl.MeanAround(kW / 2, kH / 2, 20);
  EXPECT_GT(selected.R, plain.R + 20);
  EXPECT_GT(selected.R - plain.R, 2 * (selected.B - plain.B)) << "the glow is red";
  // The emission does not stay behind for the next floor.
  f->IsSelected = false;
  DrawFromAbove();
  const auto again = gl.MeanAround(kW / 2, kH / 2, 20);
  EXPECT_NEAR(again.R, plain.R, 1);
}

TEST_F(WorkDrawTest, ShadowIsDarkerThanTheFloorAndGlowBrighter) {
  PFloor f = MakeFloor({0, 0, 0}, 1800, 1800, 14);
  PObj dev = AddObject(KndDevice, {0, 0, 0}, 50, 1, f->Id, 1 /* green */);
  ASSERT_TRUE(dev->Shadow);
  EXPECT_EQ(dev->Shadow->Shape, ShadowSquare);
  EXPECT_NEAR(dev->Shadow->FAlpha, 0.45, 1e-12);
  EXPECT_NEAR(dev->Shadow->FScale, 200, 1e-9);

  work->NoShadow = true;
  DrawFromAbove();
  const auto bare = gl.MeanAround(kW / 2, kH / 2, 3);
  const auto aside = gl.MeanAround(kW / 2 + 50, kH / 2, 3);  // 500 units away

  work->NoShadow = false;
  DrawFromAbove();
  const auto shadowed = gl.MeanAround(kW / 2, kH / 2, 3);
  EXPECT_LT(shadowed.Luma(), bare.Luma() * 0.8) << "shadow darkens the floor under the device";
  const auto asideNow = gl.MeanAround(kW / 2 + 50, kH / 2, 3);
  EXPECT_NEAR(asideNow.Luma(), aside.Luma(), 3) << "but not the floor around it";

  // Selected: the shadow gives way to a glow in the device's colour.
  dev->IsSelected = true;
  work->UpdateShadow(dev);
  EXPECT_NEAR(dev->Shadow->FScale, 200, 1e-9);  // standing on the floor: glow scale 1
  DrawFromAbove();
  const auto glowing = gl.MeanAround(kW / 2, kH / 2, 3);
  EXPECT_GT(glowing.G, bare.G + 15) << "the glow brightens the floor in green";
  EXPECT_GT(glowing.G - bare.G, glowing.R - bare.R);

  // With all lights off a selected device still glows.
  work->NoShadow = true;
  DrawFromAbove();
  EXPECT_GT(gl.MeanAround(kW / 2, kH / 2, 3).G, bare.G + 15);
}

TEST_F(WorkDrawTest, ShadowRulesByKindAndHeight) {
  struct Case {
    TKnd kind;
    double d;
    double alpha, scale, glow;
  } const cases[] = {
      {KndDevice, 0, 0.45, 1.0, 1.0},  {KndDevice, 50, 0.225, 0.75, 1.5}, {KndDevice, 100, 0, 0.5, 2.0},
      {KndDevice, -20, 0.45, 1.0, 1.0}, {KndNode, 25, 0.075, 0.875, 1.5}, {KndNode, 50, 0, 0.75, 2.0},
      {KndLight, 50, 0.275, 1.5, 1.5},  {KndLight, 200, 0, 1.0, 3.0},     {KndDisplay, 10, 0.2, 0.95, 1.2},
      {KndDisplay, 80, 0, 0.75, 2.6},   {KndFloor, 10, 0, 0.5, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.kind) << " at " << c.d);
    EXPECT_NEAR(cWork::ShadowAlpha(c.kind, c.d), c.alpha, 1e-12);
    EXPECT_NEAR(cWork::ShadowScale(c.kind, c.d), c.scale, 1e-12);
    EXPECT_NEAR(cWork::GlowScale(c.kind, c.d), c.glow, 1e-12);
  }
}

TEST_F(WorkDrawTest, WhoCastsAShadowAndWhoGlows) {
  PFloor f = MakeFloor({0, 0, 0}, 1800, 1800, 14);
  // Each object alone in the scene, at the middle of the view.
  struct Case {
    TKnd kind;
    bool selected, lightOn, concealed;
    int expect;  // -1 darker, 0 unchanged, +1 brighter
  } const cases[] = {
      {KndNode, false, false, false, -1}, {KndNode, true, false, false, +1}, {KndNode, false, false, true, 0},
      {KndLight, false, true, false, -1}, {KndLight, false, false, false, 0}, {KndLight, true, true, false, -1},
      {KndDisplay, true, false, false, -1},
  };
  DrawFromAbove(400);
  const auto bare = gl.MeanAround(kW / 2, kH / 2, 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " selected " << c.selected);
    work->DestroyProject();
    work->InitProject();
    f = MakeFloor({0, 0, 0}, 1800, 1800, 14);
    // A node's centre is one radius above the floor; lights and displays stand on it.
    const bool node = c.kind == KndNode;
    const double rad = node ? NodeSize : LightSize;
    PObj o = AddObject(c.kind, {0, 0, node ? rad : 0.0}, rad, 5, f->Id, 1);
    ASSERT_TRUE(o->Shadow);
    if (o->Lig) {
      o->Lig->Active = c.lightOn;
      work->UpdateShadow(o);
    }
    if (c.concealed) {
      o->Mai->Concealable = true;
      work->SetShowNodes(false);
    }
    o->IsSelected = c.selected;
    work->UpdateShadow(o);
    DrawFromAbove(400);
    const double delta = gl.MeanAround(kW / 2, kH / 2, 2).Luma() - bare.Luma();
    if (c.expect < 0) EXPECT_LT(delta, -10);
    if (c.expect == 0) EXPECT_NEAR(delta, 0, 3);
    if (c.expect > 0) EXPECT_GT(delta, 10);
  }
}

TEST_F(WorkDrawTest, DeviceInTheAirOverNoFloorHasNoShadow) {
  MakeFloor({0, 0, 0}, 500, 500);
  PObj o = AddObject(KndDevice, {3000, 0, 100}, 50, 1, 0);
  EXPECT_FALSE(o->Shadow);
  // Moving over the floor later does not make one.
  o->Pos = {0, 0, 10};
  work->UpdateShadow(o);
  EXPECT_FALSE(o->Shadow);
  DrawFromAbove();
}

TEST_F(WorkDrawTest, PickPinShowsOnlyWhilePointing) {
  // No floor: the pin over the black background.
  auto pinPixels = [&] {
    Clear();
    TopView(0, 0, 400);
    work->Draw();
    // The pin's base is bright green; look around the middle.
    int n = 0;
    for (int y = kH / 2 - 20; y <= kH / 2 + 20; ++y)
      for (int x = kW / 2 - 20; x <= kW / 2 + 20; ++x) {
        const Px p = gl.At(x, y);
        n += p.G > 60 && p.G > p.R;
      }
    return n;
  };
  const int none = pinPixels();
  work->Act = ActPickPos;
  work->PickInfo.Active = true;
  work->PickInfo.Position = {0, 0, 0};
  EXPECT_GT(pinPixels(), none);
  work->PickInfo.Pause = true;
  EXPECT_EQ(pinPixels(), none);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A Targa of w x h: 32 bits, top-left origin, one colour with one alpha.
std::string WriteTga(const std::string& name, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  const std::string path = (std::filesystem::path(testing::TempDir()) / name).string();
  std::vector<uint8_t> bytes(18, 0);
  bytes[2] = 2;
  bytes[12] = uint8_t(w);
  bytes[13] = uint8_t(w >> 8);
  bytes[14] = uint8_t(h);
  bytes[15] = uint8_t(h >> 8);
  bytes[16] = 32;
  bytes[17] = 0x28;  // 8 alpha bits, top-left origin
  for (int i = 0; i < w * h; ++i) {
    bytes.push_back(b);
    bytes.push_back(g);
    bytes.push_back(r);
    bytes.push_back(a);
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

TEST_F(WorkDrawTest, LogoSitsFiftyByFiftyInTheTopRightCorner) {
  work->LoadLogoFile(WriteTga("logo_red.tga", 8, 8, 255, 0, 0, 255));
  ASSERT_NE(work->LogoTex, 0u);
  Clear();
  TopView(0, 0, 2000);
  work->DrawInfo();
  ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  // The square spans x = kW-60 .. kW-10 and y = kH-60 .. kH-10.
  const Px centre = gl.At(kW - 35, kH - 35);
  EXPECT_GT(centre.R, 200);
  EXPECT_LT(centre.G, 40);
  EXPECT_GT(gl.At(kW - 58, kH - 58).R, 200);
  EXPECT_GT(gl.At(kW - 12, kH - 12).R, 200);
  EXPECT_LT(gl.At(kW - 62, kH - 35).R, 20);
  EXPECT_LT(gl.At(kW - 8, kH - 35).R, 20);
  EXPECT_LT(gl.At(kW - 35, kH - 62).R, 20);
  EXPECT_LT(gl.At(kW - 35, kH - 8).R, 20);
  // The state the frame relies on is back.
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));

  // Transparent parts of the picture are not drawn.
  work->LoadLogoFile(WriteTga("logo_clear.tga", 8, 8, 255, 0, 0, 100));
  Clear();
  work->DrawInfo();
  EXPECT_LT(gl.At(kW - 35, kH - 35).R, 20);
}

TEST_F(WorkDrawTest, AFailedLogoLoadRemovesTheLogoShownBefore) {
  const std::string good = WriteTga("logo_ok.tga", 4, 4, 0, 255, 0, 255);
  const std::string broken = (std::filesystem::path(testing::TempDir()) / "logo_broken.tga").string();
  std::ofstream(broken, std::ios::binary) << "not a targa";
  const std::string png = (std::filesystem::path(testing::TempDir()) / "logo.png").string();
  std::ofstream(png, std::ios::binary) << "\x89PNG";
  for (const std::string& bad : {broken, png, std::string("/no/such/logo.tga"), std::string()}) {
    SCOPED_TRACE(bad);
    work->LoadLogoFile(good);
    const uint32_t before = work->LogoTex;
    ASSERT_NE(before, 0u);
    work->LoadLogoFile(bad);
    EXPECT_EQ(work->LogoTex, 0u);
    EXPECT_FALSE(glIsTexture(before)) << "the previous logo is freed first";
    Clear();
    work->DrawInfo();
    EXPECT_LT(gl.At(kW - 35, kH - 35).G, 20);
  }
  RecordedMessageBoxes().Take();  // the Targa loader has told the user about the broken file
}

TEST_F(WorkDrawTest, ALogoIsReadFromTheProjectFolderAndNamedAsTheProjectGivesIt) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "logo_project" / "img";
  std::filesystem::create_directories(folder);
  work->Shell.MediaPath = [&](const std::string& p) { return (folder / p).string(); };
  WriteTga("logo_project/img/ok.tga", 4, 4, 0, 255, 0, 255);
  work->LoadLogoFile("ok.tga");
  EXPECT_NE(work->LogoTex, 0u);
  std::ofstream(folder / "truncated.tga", std::ios::binary).write("\0\0\2\0\0\0\0\0\0\0\0\0\4\0\4\0\40\0xyz", 21);
  std::ofstream(folder / "broken.jpg", std::ios::binary) << "\xff\xd8 not a picture";
  const std::pair<const char*, const char*> cases[] = {
      {"truncated.tga", "Couldn't read file \"truncated.tga\"."},
      {"broken.jpg", "Couldn't load JPG - \"broken.jpg\""},
  };
  RecordedMessageBoxes().Take();
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    work->LoadLogoFile(name);
    EXPECT_EQ(work->LogoTex, 0u);
    const auto boxes = RecordedMessageBoxes().Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, text);
  }
}

TEST_F(WorkDrawTest, FloorLabelAndLeaderLineFollowNameAndDescription) {
  ASSERT_TRUE(BuildFont(TGlFont{}));
  // Seen from above, the label corner (+X +Y) sits at the middle of the view.
  PFloor f = MakeFloor({-500, -500, 0}, 1000, 1000, 14, 5 /* yellow */);
  auto labelPixels = [&] {
    Clear();
    TopView(0, 0, 2000);
    work->Draw();
    int n = 0;
    for (int y = kH / 2; y < kH / 2 + 40; ++y)
      for (int x = kW / 2 + 2; x < kW / 2 + 60; ++x) {
        const Px p = gl.At(x, y);
        n += p.R > 150 && p.G > 150 && p.B < 100;  // yellow text outside the floor
      }
    return n;
  };
  const int bare = labelPixels();
  EXPECT_EQ(bare, 0);
  work->CreateFloor(true, f->Center, 1000, 1000, 14, 5, "", "Lower line", f->Id);
  EXPECT_GT(labelPixels(), 10);
  work->CreateFloor(true, f->Center, 1000, 1000, 14, 5, "Floor 1", "", f->Id);
  EXPECT_GT(labelPixels(), 10);
  KillFont();
}

}  // namespace
