// The off-screen recorder on a real GL context (Mesa) with the real FFmpeg: frames drawn into its
// framebuffer come out of the AVI file upright, at RenderRate, as MPEG-4 tagged XVID; failures and a
// cancelled dialog leave an existing file as it was and no temporary file behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include "base/support.h"
#include "engine/gl/gl.h"
#include "engine/gl/glview.h"
#include "tests/support/avi_probe.h"
#include "tests/support/gl_context.h"
#include "tests/video/vid_fixture.h"
#include "video/off_render.h"

using namespace vidtest;

namespace {

constexpr uint32_t Xvid = 0x44495658;  // "XVID" read as a little-endian number

bool HasEncoder(const std::string& name) {
  for (const TEncoderChoice& c : AvailableEncoders())
    if (c.Name == name) return true;
  return false;
}

class OffRenderTest : public testing::Test {
 protected:
  THeadlessGl gl{64, 48};
  TempDir dir{"off_render"};

  void SetUp() override {
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    RenderRate.store(50);
    GlView.DC = GlView.RC = true;
    GlView.Width = 64;
    GlView.Height = 48;
  }
  void TearDown() override {
    GlView.DC = GlView.RC = false;
    EXPECT_FALSE(cOffRender::AnyActive());
  }

  // The recorder's framebuffer after BindFrame: the top half red, the bottom half blue.
  static void DrawRedOverBlue(const cOffRender& r) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, r.Height() / 2, r.Width(), r.Height() - r.Height() / 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glScissor(0, 0, r.Width(), r.Height() / 2);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
  static void Record(cOffRender& r, int frames) {
    r.SetStart(true);
    for (int i = 0; i < frames; ++i) {
      r.BindFrame();
      DrawRedOverBlue(r);
      EXPECT_EQ(r.Capture(), i);
    }
  }
  // Files in the folder other than `keep`.
  std::set<std::string> Others(const std::set<std::string>& keep = {}) const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.Path))
      if (!keep.count(e.path().filename().string())) names.insert(e.path().filename().string());
    return names;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

}  // namespace

TEST_F(OffRenderTest, RecordsUprightMpeg4TaggedXvidAtRenderRate) {
  // Rows of 966 bytes (322 pixels) are no multiple of 4: the read-back must still be exact.
  struct Case {
    const char* Encoder;
    int W, H;
  } const cases[] = {{"libxvid", 320, 240}, {"mpeg4", 320, 240}, {"libxvid", 322, 242}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Encoder) + " " + std::to_string(c.W) + "x" + std::to_string(c.H));
    if (!HasEncoder(c.Encoder)) {
      std::printf("skipped: this FFmpeg has no %s\n", c.Encoder);
      continue;
    }
    const fs::path file = dir / "route.avi";
    std::ofstream(file) << "an older file";  // replaced only by a complete recording
    {
      cOffRender r(c.W, c.H);
      r.FileName = file.string();
      r.Options.Encoder = c.Encoder;
      ASSERT_EQ(r.Activate(), OffRenderActivated) << r.LastError();
      EXPECT_TRUE(r.Active());
      EXPECT_EQ(Read(file), "an older file");
      Record(r, 12);
      EXPECT_EQ(r.CurFrame(), 12);
      ASSERT_TRUE(r.Deactivate()) << r.LastError();
      EXPECT_FALSE(r.Active());
    }
    const TAviProbe p = ProbeAvi(file.string());
    ASSERT_TRUE(p.Ok) << p.Error;
    EXPECT_EQ(p.Format, "avi");
    EXPECT_EQ(p.Streams, 1);
    EXPECT_EQ(p.Codec, "mpeg4");
    EXPECT_EQ(p.Tag, Xvid);
    EXPECT_EQ(p.RateNum, 50);
    EXPECT_EQ(p.RateDen, 1);
    EXPECT_EQ(p.Width, c.W);
    EXPECT_EQ(p.Height, c.H);
    EXPECT_EQ(p.Packets, 12);
    EXPECT_EQ(p.Decoded, 12);
    EXPECT_EQ(p.KeyFrames, (std::vector<int>{0, 10}));
    ASSERT_EQ(p.First.size(), size_t(c.W) * c.H * 3);
    const TRgbMean top = MeanOf(p.First, c.W, c.W / 2, c.H / 8, 3);
    const TRgbMean bottom = MeanOf(p.First, c.W, c.W / 2, c.H - c.H / 8, 3);
    EXPECT_GT(top.R, 200);
    EXPECT_LT(top.B, 60);
    EXPECT_GT(bottom.B, 200);
    EXPECT_LT(bottom.R, 60);
    // A skewed read-back would shear the boundary: it stays level from the left edge to the right.
    for (int x : {4, c.W - 6}) {
      const TRgbMean above = MeanOf(p.First, c.W, x, c.H / 2 - 5, 1), below = MeanOf(p.First, c.W, x, c.H / 2 + 5, 1);
      EXPECT_GT(above.R, 150) << x;
      EXPECT_LT(above.B, 80) << x;
      EXPECT_GT(below.B, 150) << x;
      EXPECT_LT(below.R, 80) << x;
    }
    EXPECT_EQ(Others({"route.avi"}), std::set<std::string>{});
  }
}

TEST_F(OffRenderTest, CaptureBeforeStartTakesNothing) {
  cOffRender r(320, 240);
  r.FileName = (dir / "a.avi").string();
  EXPECT_EQ(r.Capture(), CaptureNotTaken);  // not active
  ASSERT_EQ(r.Activate(), OffRenderActivated) << r.LastError();
  r.BindFrame();
  DrawRedOverBlue(r);
  EXPECT_EQ(r.Capture(), CaptureNotTaken);
  EXPECT_EQ(r.CurFrame(), 0);
  r.SetStart(true);
  EXPECT_EQ(r.Capture(), 0);
  EXPECT_TRUE(r.StopStart());
  EXPECT_FALSE(r.StopStart());  // a second stop finds nothing to end
  EXPECT_EQ(r.Capture(), CaptureNotTaken);
  ASSERT_TRUE(r.Deactivate());
  EXPECT_EQ(ProbeAvi(r.FileName).Packets, 1);
  EXPECT_FALSE(r.Deactivate());  // nothing to end any more
}

TEST_F(OffRenderTest, OneRecorderAtATimeAndASecondOneLeavesTheFirstAlone) {
  cOffRender first(320, 240);
  first.FileName = (dir / "first.avi").string();
  ASSERT_EQ(first.Activate(), OffRenderActivated) << first.LastError();
  first.SetStart(true);
  first.BindFrame();
  DrawRedOverBlue(first);
  EXPECT_EQ(first.Capture(), 0);
  {
    cOffRender second(320, 240);
    second.FileName = (dir / "second.avi").string();
    EXPECT_EQ(second.Activate(), OffRenderRefused);
    EXPECT_FALSE(second.Active());
    EXPECT_TRUE(cOffRender::AnyActive());
  }  // freeing the refused one must not end the running recording
  EXPECT_TRUE(first.Active());
  EXPECT_TRUE(cOffRender::AnyActive());
  for (int i = 1; i < 4; ++i) {
    first.BindFrame();
    DrawRedOverBlue(first);
    EXPECT_EQ(first.Capture(), i);
  }
  ASSERT_TRUE(first.Deactivate()) << first.LastError();
  const TAviProbe p = ProbeAvi(first.FileName);
  EXPECT_EQ(p.Packets, 4);
  ASSERT_FALSE(p.First.empty());
  EXPECT_GT(MeanOf(p.First, 320, 160, 20, 3).R, 200);
  EXPECT_EQ(Others({"first.avi"}), std::set<std::string>{});
}

TEST_F(OffRenderTest, TheDialogsChoicesReachTheFileAndItsCancelLeavesTheOldFile) {
  const fs::path file = dir / "video.avi";
  std::ofstream(file) << "keep me";
  {
    cOffRender r(320, 240);
    r.FileName = file.string();
    r.ShowDialog = true;
    r.AskOptions = [](TCompressOptions&) { return false; };
    EXPECT_EQ(r.Activate(), OffRenderCancelled);
    EXPECT_FALSE(r.Active());
  }
  {
    cOffRender r(320, 240);  // asked for a dialog, but there is none to show
    r.FileName = file.string();
    r.ShowDialog = true;
    EXPECT_EQ(r.Activate(), OffRenderCancelled);
  }
  EXPECT_EQ(Read(file), "keep me");
  EXPECT_EQ(Others({"video.avi"}), std::set<std::string>{});

  TCompressOptions shown;
  cOffRender r(320, 240);
  r.FileName = file.string();
  r.ShowDialog = true;
  r.AskOptions = [&shown](TCompressOptions& o) {
    shown = o;
    o.Encoder = "mpeg4";
    o.KeyFrameEvery = 4;
    o.DataRate = 500000;
    return true;
  };
  ASSERT_EQ(r.Activate(), OffRenderActivated) << r.LastError();
  EXPECT_EQ(shown.Encoder, XvidEncoder());
  EXPECT_EQ(shown.KeyFrameEvery, 10);
  EXPECT_EQ(shown.DataRate, 2000000);
  Record(r, 9);
  ASSERT_TRUE(r.Deactivate()) << r.LastError();
  const TAviProbe p = ProbeAvi(file.string());
  EXPECT_EQ(p.Tag, Xvid);
  EXPECT_EQ(p.Packets, 9);
  EXPECT_EQ(p.KeyFrames, (std::vector<int>{0, 4, 8}));
}

TEST_F(OffRenderTest, ActivateFailuresLeaveNoFileAndFreeTheSlot) {
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  const fs::path old = dir / "old.avi";
  std::ofstream(old) << "old";
  struct Case {
    const char* Name;
    std::string File;
    int W, H;
    const char* Encoder;
    int Result;
  } const cases[] = {
      {"missing folder", (dir / "nowhere" / "x.avi").string(), 320, 240, nullptr, OffRenderFileOpen},
      {"no file name", "", 320, 240, nullptr, OffRenderFileOpen},
      {"a folder in the way", dir.Path.string(), 320, 240, nullptr, OffRenderFileOpen},
      {"unknown encoder", old.string(), 320, 240, "nosuchcodec", OffRenderNoCompressor},
      {"odd width", old.string(), 321, 240, nullptr, OffRenderUnsupported},
      {"too small", old.string(), 8, 8, nullptr, OffRenderUnsupported},
      {"beyond the renderbuffer", old.string(), int(maxSize) + 2, 64, "mpeg4", OffRenderNoFramebuffer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    cOffRender r(c.W, c.H);
    r.FileName = c.File;
    if (c.Encoder) r.Options.Encoder = c.Encoder;
    const uint32_t window = gl.Framebuffer();
    r.WindowFramebuffer = [window] { return window; };
    const int result = r.Activate();
    // The encoder may already refuse a size past what MPEG-4 can carry.
    if (c.Result == OffRenderNoFramebuffer) EXPECT_TRUE(result == OffRenderNoFramebuffer || result == OffRenderUnsupported) << result;
    else EXPECT_EQ(result, c.Result);
    EXPECT_FALSE(r.LastError().empty());
    EXPECT_FALSE(r.Active());
    EXPECT_FALSE(cOffRender::AnyActive());
    EXPECT_EQ(Read(old), "old");
    EXPECT_EQ(Others({"old.avi"}), std::set<std::string>{});
    GLint bound = -1;  // the window's framebuffer stays, or is bound again, whatever failed
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(bound, GLint(window));
  }
}

// The encoding thread's side, also run under ThreadSanitizer.
using OffRenderThreads = OffRenderTest;

TEST_F(OffRenderThreads, FramesReachTheFileInTheirOrder) {
  // Each frame a grey of its own: a slot reused before its picture was encoded would show up as a
  // frame of the wrong grey.
  const int frames = 40;
  cOffRender r(320, 240);
  r.FileName = (dir / "order.avi").string();
  r.Options.Encoder = "mpeg4";
  r.Options.KeyFrameEvery = 1;
  ASSERT_EQ(r.Activate(), OffRenderActivated) << r.LastError();
  r.SetStart(true);
  for (int i = 0; i < frames; ++i) {
    r.BindFrame();
    const float grey = float(10 + 6 * i) / 255.0f;
    glClearColor(grey, grey, grey, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_EQ(r.Capture(), i);
  }
  ASSERT_TRUE(r.Deactivate()) << r.LastError();
  const TAviProbe p = ProbeAvi(r.FileName);
  ASSERT_EQ(p.CentreLuma.size(), size_t(frames));
  for (int i = 0; i < frames; ++i) {
    const double expected = 16 + (10 + 6 * i) * 219.0 / 255.0;  // limited-range luma of that grey
    EXPECT_NEAR(p.CentreLuma[i], expected, 2.5) << "frame " << i;
  }
}

TEST_F(OffRenderThreads, AFailedWriteStopsAndKeepsTheExistingFile) {
  const fs::path file = dir / "full.avi";
  std::ofstream(file) << "precious";
  cOffRender r(320, 240);
  r.FileName = file.string();
  r.Options.Encoder = "mpeg4";
  ASSERT_EQ(r.Activate(), OffRenderActivated) << r.LastError();
  // The disk fills up: no file of this process may grow past a few frames from now on.
  std::vector<std::string> temps;
  for (const auto& e : fs::directory_iterator(dir.Path))
    if (e.path() != file) temps.push_back(e.path().string());
  ASSERT_EQ(temps.size(), 1u);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = fs::file_size(temps[0]) + 60000;
  setrlimit(RLIMIT_FSIZE, &small);
  std::mt19937 noise(7);
  std::vector<uint8_t> pixels(320 * 240 * 3);
  r.SetStart(true);
  int result = 0;
  for (int i = 0; i < 100 && result >= 0; ++i) {
    for (auto& b : pixels) b = uint8_t(noise());
    r.BindFrame();
    glWindowPos2i(0, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glDrawPixels(320, 240, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    result = r.Capture();
  }
  EXPECT_EQ(result, CaptureWriteFailed);
  EXPECT_TRUE(r.Failed());
  EXPECT_FALSE(r.Deactivate());
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_NE(r.LastError().find("could not be written"), std::string::npos) << r.LastError();
  EXPECT_EQ(Read(file), "precious");
  EXPECT_EQ(Others({"full.avi"}), std::set<std::string>{});
}

TEST_F(OffRenderTest, TheWindowGetsItsFramebufferAndViewBack) {
  const uint32_t window = gl.Framebuffer();
  cOffRender r(320, 240);
  r.FileName = (dir / "v.avi").string();
  r.WindowFramebuffer = [window] { return window; };
  ASSERT_EQ(r.Activate(), OffRenderActivated) << r.LastError();
  GLint vp[4] = {};
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(vp[2], 320);
  EXPECT_EQ(vp[3], 240);
  // Something else binds the window's framebuffer between two frames (as the view does when it
  // paints): the next frame still goes into the recording, not into the window.
  glBindFramebuffer(GL_FRAMEBUFFER, window);
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  r.SetStart(true);
  r.BindFrame();
  DrawRedOverBlue(r);
  EXPECT_EQ(r.Capture(), 0);
  ASSERT_TRUE(r.Deactivate());
  glGetIntegerv(GL_VIEWPORT, vp);
  EXPECT_EQ(vp[2], 64);
  EXPECT_EQ(vp[3], 48);
  const THeadlessGl::Pixel p = gl.At(32, 40);  // the window still shows its green
  EXPECT_EQ(p.G, 255);
  EXPECT_EQ(p.R, 0);
  glClearColor(1, 1, 0, 1);  // and draws into its own framebuffer again
  glClear(GL_COLOR_BUFFER_BIT);
  EXPECT_EQ(gl.At(32, 40).R, 255);
  EXPECT_EQ(ProbeAvi(r.FileName).Packets, 1);
}

TEST_F(OffRenderTest, TheDefaultCodecIsThereAndEveryOfferedOneRecordsAPlayableXvidFile) {
  EXPECT_EQ(StrToFourCC("XVID"), Xvid);
  const std::vector<TEncoderChoice> choices = AvailableEncoders();
  ASSERT_FALSE(choices.empty());  // FFmpeg always has its own mpeg4 encoder
  EXPECT_EQ(choices.front().Name, XvidEncoder()) << "the dialog offers the default codec first";
  // The shell asks for another codec only when this says 0: a recorder left as made must then record.
  ASSERT_EQ(IsXvidInstalled(), 1);
  std::vector<std::string> encoders{""};  // the recorder's own choice
  for (const TEncoderChoice& c : choices) encoders.push_back(c.Name);
  for (const std::string& encoder : encoders) {
    SCOPED_TRACE(encoder.empty() ? "default" : encoder);
    cOffRender r(160, 120);
    r.FileName = (dir / "codec.avi").string();
    if (!encoder.empty()) r.Options.Encoder = encoder;
    ASSERT_EQ(r.Activate(), OffRenderActivated) << r.LastError();
    Record(r, 3);
    ASSERT_TRUE(r.Deactivate()) << r.LastError();
    const TAviProbe p = ProbeAvi(r.FileName);
    ASSERT_TRUE(p.Ok) << p.Error;
    EXPECT_EQ(p.Codec, "mpeg4");
    EXPECT_EQ(p.Tag, Xvid);
    EXPECT_EQ(p.Decoded, 3);
    ASSERT_EQ(p.First.size(), size_t(160 * 120 * 3));
    EXPECT_GT(MeanOf(p.First, 160, 80, 15, 3).R, 200);
    EXPECT_GT(MeanOf(p.First, 160, 80, 105, 3).B, 200);
  }
}
