#include "engine/view/land.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "base/support.h"
#include "engine/gl/font.h"
#include "engine/gl/gl.h"
#include "engine/gl/glview.h"
#include "engine/view/camera.h"
#include "engine/view/hrpc.h"
#include "platform/clock.h"
#include "tests/support/gl_context.h"

namespace {

constexpr TGlColor Green{0.2f, 1.0f, 0.2f, 1.0f};
constexpr TGlColor Red{1.0f, 0.2f, 0.2f, 1.0f};

// A tick clock the test steps by hand.
class ManualClock {
 public:
  explicit ManualClock(uint32_t start = 1000) : Now(start) {
    SetTickSource([this] { return Now; });
  }
  ~ManualClock() { SetTickSource({}); }
  uint32_t Now;
};

// ---- Texts ----

// A heading on a boundary falls into the lower sector, except 22.5: it wraps to 0, the first sector.
TEST(LandTexts, CompassNameAtSectorBoundaries) {
  const struct {
    double AngH;
    const char* Name;
  } cases[] = {
      {0.0, "N"},     {22.4, "N"},    {22.5, "NE"},  {22.6, "NE"},  {45.0, "NE"},  {67.5, "NE"},
      {67.6, "E"},    {90.0, "E"},    {112.5, "E"},  {112.6, "SE"}, {180.0, "S"},  {225.0, "SW"},
      {270.0, "W"},   {315.0, "NW"},  {337.5, "NW"}, {337.6, "N"},  {359.9, "N"},  {360.0, "N"},
      {-90.0, "W"},   {-22.4, "N"},   {-22.6, "NW"},  {450.0, "E"},  {-337.5, "N"},
  };
  for (const auto& c : cases) EXPECT_EQ(cLand::CompassName(c.AngH), c.Name) << "AngH " << c.AngH;
}

TEST(LandTexts, HeadingPitchAndPosition) {
  EXPECT_EQ(cLand::HeadingText(0.0), "0.0\xC2\xB0");
  EXPECT_EQ(cLand::HeadingText(123.44), "123.4\xC2\xB0");
  EXPECT_EQ(cLand::HeadingText(359.96), "0.0\xC2\xB0");
  EXPECT_EQ(cLand::PitchText(-15.0), "-15.0\xC2\xB0");
  EXPECT_EQ(cLand::PitchText(2.25), "2.3\xC2\xB0");
  EXPECT_EQ(cLand::CoordText('X', 1500.0), "X 1500.0");
  EXPECT_EQ(cLand::CoordText('Z', -0.05), "Z -0.1");
  // The degree sign survives the way to the font's 8-bit codes.
  EXPECT_EQ(TextToFontBytes(cLand::HeadingText(90.0)), "90.0\xB0");
}

TEST(LandTexts, FrameTimeInMillisecondsAboveOneElseMicroseconds) {
  const struct {
    float Ms;
    uint32_t Fps;
    const char* Text;
  } cases[] = {
      {1.0f, 50, "Frame time: 1000.0\xC2\xB5s (50 FPS)"},
      {1.25f, 49, "Frame time: 1.3ms (49 FPS)"},
      {16.66f, 60, "Frame time: 16.7ms (60 FPS)"},
      {0.25f, 0, "Frame time: 250.0\xC2\xB5s (0 FPS)"},
      {0.0f, 50, "Frame time: 0.0\xC2\xB5s (50 FPS)"},
  };
  for (const auto& c : cases) EXPECT_EQ(cLand::FrameTimeText(c.Ms, c.Fps), c.Text) << c.Ms;
  EXPECT_EQ(TextToFontBytes(cLand::FrameTimeText(0.5f, 50)), "Frame time: 500.0\xB5s (50 FPS)");
}

TEST(LandTexts, FrameTimeYellowBelowTheTargetRate) {
  const TGlColor below = cLand::FrameTimeColor(49, 50);
  EXPECT_EQ(below.R, 1.0f);
  EXPECT_EQ(below.G, 1.0f);
  EXPECT_EQ(below.B, 0.0f);
  for (uint32_t fps : {50u, 51u, 200u}) EXPECT_EQ(cLand::FrameTimeColor(fps, 50).B, 1.0f) << fps;
}

// ---- The message list ----

TEST(LandMessages, TrimmedEmptyIgnoredBlanksKept) {
  ManualClock clock(5000);
  cLand land;
  land.DisplayMsg("", Green);
  EXPECT_TRUE(land.Messages().empty());
  land.DisplayMsg("  Select a floor \t", TGlColor{0.2f, 1.0f, 0.2f, 0.3f});
  land.DisplayMsg("   ", Red);
  const auto m = land.Messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].Text, "Select a floor");
  EXPECT_EQ(m[0].Color.A, 1.0f);  // whatever alpha the caller passed
  EXPECT_EQ(m[0].Color.G, 1.0f);
  EXPECT_EQ(m[0].DeadTime, 15000u);
  EXPECT_EQ(m[1].Text, "");
}

TEST(LandMessages, FullStrengthTenSecondsThenNineStepsEveryThirdFrame) {
  ManualClock clock(1000);
  cLand land;
  land.DisplayMsg("Hello", Green);
  // Up to and including t + 10000 nothing fades, however many frames run.
  for (uint32_t t : {1000u, 6000u, 11000u}) {
    clock.Now = t;
    for (int i = 0; i < 30; ++i) land.Update();
    ASSERT_EQ(land.Messages().size(), 1u);
    EXPECT_EQ(land.Messages()[0].Color.A, 1.0f) << t;
  }
  clock.Now = 11001;
  ASSERT_EQ(land.FreeCnt() % 3, 0);  // the next fading frame is three frames away
  std::vector<float> alphas;
  int frames = 0;
  while (!land.Messages().empty() && frames < 100) {
    land.Update();
    ++frames;
    if (!land.Messages().empty()) alphas.push_back(land.Messages()[0].Color.A);
  }
  EXPECT_EQ(frames, 27);
  // Eight visible steps 0.9 .. 0.2, each held for three frames; the ninth removes it.
  ASSERT_EQ(alphas.size(), 26u);
  for (size_t i = 0; i < alphas.size(); ++i) {
    const float want = 1.0f - 0.1f * static_cast<float>((i + 1) / 3);
    EXPECT_NEAR(alphas[i], want, 1e-5) << "frame " << i + 1;
  }
}

TEST(LandMessages, OnlyExpiredMessagesFade) {
  ManualClock clock(0);
  cLand land;
  land.DisplayMsg("old", Green);
  clock.Now = 4000;
  land.DisplayMsg("new", Red);
  clock.Now = 10001;
  for (int i = 0; i < 3; ++i) land.Update();
  auto m = land.Messages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_NEAR(m[0].Color.A, 0.9f, 1e-5);
  EXPECT_EQ(m[1].Color.A, 1.0f);
  for (int i = 0; i < 27; ++i) land.Update();
  m = land.Messages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].Text, "new");
}

TEST(LandMessages, ClearMsgsFadesAtTheNextFadingFrameClearMsgsNowAtOnce) {
  ManualClock clock(500);
  cLand land;
  land.DisplayMsg("a", Green);
  land.DisplayMsg("b", Red);
  land.ClearMsgs();
  land.Update();
  land.Update();
  EXPECT_EQ(land.Messages()[0].Color.A, 1.0f);
  land.Update();  // third frame fades
  for (const auto& m : land.Messages()) EXPECT_NEAR(m.Color.A, 0.9f, 1e-5);
  for (int i = 0; i < 24; ++i) land.Update();
  EXPECT_TRUE(land.Messages().empty());

  land.DisplayMsg("c", Green);
  land.DisplayMsg("d", Green);
  land.ClearMsgsNow();
  EXPECT_TRUE(land.Messages().empty());
}

TEST(LandMessages, TimingHoldsAcrossTheTickCountWrap) {
  ManualClock clock(0xFFFFF000u);  // the deadline wraps past zero
  cLand land;
  land.DisplayMsg("wrap", Green);
  clock.Now = 0xFFFFF000u + 5000;  // small after the wrap, still within the ten seconds
  for (int i = 0; i < 30; ++i) land.Update();
  ASSERT_EQ(land.Messages().size(), 1u);
  EXPECT_EQ(land.Messages()[0].Color.A, 1.0f);
  clock.Now = 0xFFFFF000u + 10001;
  for (int i = 0; i < 27; ++i) land.Update();
  EXPECT_TRUE(land.Messages().empty());
}

TEST(LandMessages, AddsFromAnotherThreadWhileFramesRun) {
  ManualClock clock(0);
  cLand land;
  std::thread t([&] {
    for (int i = 0; i < 500; ++i) land.DisplayMsg("m" + std::to_string(i), Green);
  });
  for (int i = 0; i < 500; ++i) land.Update();
  t.join();
  EXPECT_EQ(land.Messages().size(), 500u);
}

// ---- Drawing ----

class LandDrawTest : public ::testing::Test {
 protected:
  static constexpr int W = 400, H = 240;
  THeadlessGl Gl{W, H};
  ManualClock Clock{2000};
  cCamera Cam{""};
  cCamera* SavedCamera = nullptr;

  void SetUp() override {
    ASSERT_TRUE(Gl.Ok()) << Gl.Error();
    ASSERT_TRUE(BuildFont(GlView.Font));
    glViewport(0, 0, W, H);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);  // as the main window sets it
    SavedCamera = Camera;
    Camera = &Cam;
    Cam.Src = TVertex{0, 0, 100};
    Cam.AngH = 0.0;
    Cam.AngV = 0.0;
  }
  void TearDown() override {
    Camera = SavedCamera;
    KillFont();
  }

  void Frame(cLand& land) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    land.Update();
    land.DrawInfo();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  // Pixels in [x0, x1) x [y0, y1) that match the predicate.
  template <class P>
  int Count(int x0, int y0, int x1, int y1, P pred) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (pred(Gl.At(x, y))) ++n;
    return n;
  }
  static bool IsRed(THeadlessGl::Pixel p) { return p.R > 150 && p.G < 100 && p.B < 100; }
  static bool IsGreen(THeadlessGl::Pixel p) { return p.G > 150 && p.R < 100 && p.B < 100; }
  static bool IsWhite(THeadlessGl::Pixel p) { return p.R > 150 && p.G > 150 && p.B > 150; }
  static bool IsYellow(THeadlessGl::Pixel p) { return p.R > 150 && p.G > 150 && p.B < 60; }
  static bool IsLit(THeadlessGl::Pixel p) { return p.R > 20 || p.G > 20 || p.B > 20; }
};

TEST_F(LandDrawTest, MessagesStackFromTheBottomLeftAndVanishAfterFading) {
  cLand land;
  land.SetWinWidth(W);
  land.SetWinHeight(H);
  land.SetShowPosition(false);
  land.DisplayMsg("OLDER MESSAGE", Green);
  land.DisplayMsg("NEWEST MESSAGE", Red);
  Frame(land);
  // The newest sits on the line at y 10, the older one on the line 15 pixels higher.
  EXPECT_GT(Count(8, 8, 140, 23, IsRed), 30);
  EXPECT_EQ(Count(0, 23, W, H, IsRed), 0);
  EXPECT_GT(Count(8, 23, 140, 38, IsGreen), 30);
  EXPECT_EQ(Count(0, 0, W, 23, IsGreen), 0);
  EXPECT_EQ(Count(0, 40, W, H, IsLit), 0);

  // Fading dims the text; after the last step nothing is drawn there.
  Clock.Now += cLand::MsgLifeMs + 1;
  while (land.FreeCnt() % 3 != 2) land.Update();
  Frame(land);
  int brightest = 0;
  for (int y = 8; y < 23; ++y)
    for (int x = 8; x < 140; ++x) brightest = std::max<int>(brightest, Gl.At(x, y).R);
  EXPECT_LT(brightest, 240);
  EXPECT_GT(brightest, 150);
  for (int i = 0; i < 30; ++i) Frame(land);
  EXPECT_TRUE(land.Messages().empty());
  EXPECT_EQ(Count(0, 0, W, H, IsLit), 0);
}

TEST_F(LandDrawTest, CompassAndPositionAlongTheTopWithTheNeedlePointingNorth) {
  cLand land;
  land.SetWinWidth(W);
  land.SetWinHeight(H);
  Frame(land);
  // Texts on the line at WinHeight - 13, from the compass name to the Z coordinate.
  EXPECT_GT(Count(15, H - 15, 30, H - 1, IsWhite), 5);
  EXPECT_GT(Count(50, H - 15, 95, H - 1, IsWhite), 10);
  EXPECT_GT(Count(290, H - 15, 360, H - 1, IsWhite), 10);
  // Heading 0: the red tip of the needle above its centre (25, H - 38), the blue end below.
  EXPECT_GT(Count(20, H - 38 + 8, 31, H - 38 + 19, IsRed), 5);
  EXPECT_EQ(Count(0, H - 38 - 20, 60, H - 38, IsRed), 0);
  EXPECT_GT(Count(20, H - 38 - 19, 31, H - 38 - 8, [](auto p) { return p.B > 150 && p.R < 100; }), 5);

  // Heading 90 (east): north lies to the left on the screen.
  Cam.AngH = 90.0;
  Frame(land);
  EXPECT_GT(Count(25 - 19, H - 44, 25 - 8, H - 32, IsRed), 5);
  EXPECT_EQ(Count(26, H - 60, 60, H - 16, IsRed), 0);

  land.SetShowPosition(false);
  Frame(land);
  EXPECT_EQ(Count(0, 0, W, H, IsLit), 0);
}

TEST_F(LandDrawTest, FrameTimeAtTheBottomRightYellowBelowTheTarget) {
  cLand land;
  land.SetWinWidth(W);
  land.SetWinHeight(H);
  land.SetShowPosition(false);
  land.SetShowFps(true);
  const THrpcState savedHrpc = Hrpc;
  const uint8_t savedRate = RenderRate.load();
  const uint32_t savedFps = MeasuredFps.load();
  Hrpc.HrpcAvailable = true;
  RenderRate = 50;

  // The largest time of each 12 frames is shown once the 12th frame is drawn.
  const float times[12] = {2, 3, 7.5f, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  for (float t : times) {
    Hrpc.HrpcElapsedMs = t;
    MeasuredFps = 49;
    Frame(land);
  }
  EXPECT_FLOAT_EQ(land.FrmTimeShw(), 7.5f);
  EXPECT_GT(Count(W - 182, 8, W, 23, IsYellow), 20);
  EXPECT_EQ(Count(0, 25, W, H, IsLit), 0);
  EXPECT_EQ(Count(0, 0, W - 182, H, IsLit), 0);

  MeasuredFps = 50;
  Frame(land);
  EXPECT_GT(Count(W - 182, 8, W, 23, IsWhite), 20);
  EXPECT_EQ(Count(W - 182, 8, W, 23, IsYellow), 0);

  // Every state of the counter fits the view, right-aligned at the margin: the whole text is drawn
  // (a text that starts outside the view is not drawn at all) and ends within the margin.
  for (float shown : {0.5f, 8.25f, 169.1f, 12345.6f}) {
    SCOPED_TRACE(shown);
    Hrpc.HrpcElapsedMs = shown;
    MeasuredFps = 100;
    while (land.FreeCnt() % cLand::FrmTimeWindow != cLand::FrmTimeWindow - 1) land.Update();
    Frame(land);
    const std::string text = cLand::FrameTimeText(land.FrmTimeShw(), 100);
    int right = -1, left = W;
    for (int y = 5; y < 25; ++y)
      for (int x = 0; x < W; ++x)
        if (IsLit(Gl.At(x, y))) {
          right = std::max(right, x);
          left = std::min(left, x);
        }
    ASSERT_GE(right, 0) << text;
    EXPECT_LT(right, W - cLand::FrameTimeMargin) << text;
    EXPECT_GE(right, W - cLand::FrameTimeMargin - 4) << text;
    EXPECT_NEAR(right - left, GlTextWidth(text), 4) << text;
  }

  Hrpc = savedHrpc;
  RenderRate = savedRate;
  MeasuredFps = savedFps;
}

TEST_F(LandDrawTest, DrawInfoLeavesTheSceneStateAsItFoundIt) {
  cLand land;
  land.SetWinWidth(W);
  land.SetWinHeight(H);
  land.DisplayMsg("state", Red);
  glEnable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1, 2, -3, 4, -5, 6);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslated(1, 2, 3);
  GLdouble proj[16], model[16];
  glGetDoublev(GL_PROJECTION_MATRIX, proj);
  glGetDoublev(GL_MODELVIEW_MATRIX, model);
  Frame(land);
  GLdouble proj2[16], model2[16];
  glGetDoublev(GL_PROJECTION_MATRIX, proj2);
  glGetDoublev(GL_MODELVIEW_MATRIX, model2);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(proj[i], proj2[i]);
    EXPECT_EQ(model[i], model2[i]);
  }
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  GLint mode = 0;
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(LandDrawTest, WireFrameSwitchesFrontFacesOnlyOnAChange) {
  cLand land;
  EXPECT_FALSE(land.WireFrame());
  GLint modes[2] = {0, 0};
  land.SetWireFrame(true);
  glGetIntegerv(GL_POLYGON_MODE, modes);
  EXPECT_EQ(modes[0], GL_LINE);
  EXPECT_EQ(modes[1], GL_FILL);  // back faces untouched
  // Setting the value it already has issues no call: a mode changed behind its back stays.
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  land.SetWireFrame(true);
  glGetIntegerv(GL_POLYGON_MODE, modes);
  EXPECT_EQ(modes[0], GL_FILL);
  glPolygonMode(GL_FRONT, GL_LINE);
  land.SetWireFrame(false);
  glGetIntegerv(GL_POLYGON_MODE, modes);
  EXPECT_EQ(modes[0], GL_FILL);
}

TEST_F(LandDrawTest, MarkerFollowsTheCameraOnTheGround) {
  cLand land;
  // A view straight down on the ground: one pixel per unit around the origin.
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-W / 2.0, W / 2.0, -H / 2.0, H / 2.0, -1000, 1000);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  auto draw = [&] {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    land.Draw();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  };
  auto brightGreen = [](THeadlessGl::Pixel p) { return p.G > 150; };
  Cam.Src = TVertex{100, 40, 100};  // h = 1: the marker at full size
  draw();
  const int cx = W / 2 + 100, cy = H / 2 + 40;
  EXPECT_GT(Count(cx - 3, cy - 3, cx + 4, cy + 4, brightGreen), 0);
  EXPECT_EQ(Count(W / 2 - 10, H / 2 - 10, W / 2 + 10, H / 2 + 10, brightGreen), 0);
  // Its arms reach 50 units; nothing of it beyond.
  EXPECT_EQ(Count(cx + 55, 0, W, H, [](auto p) { return p.R > 30; }), 0);
  EXPECT_GT(Count(cx + 20, cy - 2, cx + 45, cy + 3, [](auto p) { return p.R > 30; }), 0);

  // The grid is faint: its brightest line stays well below the marker's green.
  Cam.Src = TVertex{5000, 5000, 100};
  draw();
  int brightest = 0;
  for (const auto& p : Gl.ReadPixels()) brightest = std::max<int>(brightest, p.G);
  EXPECT_GT(brightest, 0);
  EXPECT_LT(brightest, 120);
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

}  // namespace
