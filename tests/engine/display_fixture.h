#pragma once
// Displays on the headless GL context: pictures written by the test as ordinary JPEG files, a view
// from in front of a display turned by 180 degrees (its screen then faces the viewer), and the pixel
// a scene point lands on.
#include <turbojpeg.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/model/work_displays.h"
#include "base/support.h"
#include "engine/view/selection.h"
#include "tests/engine/work_fixture.h"

class DisplayFixture : public WorkFixture {
 protected:
  std::filesystem::path Dir;
  cSelection layer;

  void SetUp() override {
    Selection = &layer;
    layer.Init();
    ProjectModified.store(false);
    WorkFixture::SetUp();
    Dir = std::filesystem::temp_directory_path() /
          ("displays_" + std::to_string(::getpid()) + "_" +
           testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(Dir);
  }
  void TearDown() override {
    if (HasFailure()) SavePicture(testing::UnitTest::GetInstance()->current_test_info()->name());
    std::error_code ec;
    std::filesystem::remove_all(Dir, ec);
    WorkFixture::TearDown();
    Selection = nullptr;
    ProjectModified.store(false);
  }

  using TColourAt = std::function<std::array<uint8_t, 3>(int x, int y)>;  // top row first

  // An ordinary JPEG picture (as a camera or an image program writes it), top row first.
  std::string WriteJpeg(const std::string& name, int w, int h, const TColourAt& at) const {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const auto c = at(x, y);
        std::copy(c.begin(), c.end(), rgb.begin() + (size_t(y) * w + x) * 3);
      }
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    EXPECT_EQ(tjCompress2(tj, rgb.data(), w, 0, h, TJPF_RGB, &jpeg, &size, TJSAMP_444, 95, 0), 0);
    const std::string path = (Dir / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg), std::streamsize(size));
    tjFree(jpeg);
    tjDestroy(tj);
    return path;
  }
  std::string WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
    const std::string path = (Dir / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }

  // Quadrants red (top left), green (top right), blue (bottom left), yellow (bottom right).
  static std::array<uint8_t, 3> Quadrant(int x, int y, int w, int h) {
    const bool left = x < w / 2, top = y < h / 2;
    if (top) return left ? std::array<uint8_t, 3>{255, 0, 0} : std::array<uint8_t, 3>{0, 255, 0};
    return left ? std::array<uint8_t, 3>{0, 0, 255} : std::array<uint8_t, 3>{255, 255, 0};
  }

  // A display at the origin turned by 180 degrees, seen from in front at its screen's middle height.
  void FrontOfDisplay() {
    FrontView(0, 0, DisplayPoleHeight + DisplayHeight / 2);
  }
  // The point of a display at the origin turned by 180 degrees: (u, v) across its screen as the
  // viewer sees it, from (0, 0) bottom left to (1, 1) top right.
  static TVertex ScreenPoint(double u, double v) {
    return {-DisplayWidth / 2 + u * DisplayWidth, -DisplayDepth / 2 - 0.01, DisplayPoleHeight + v * DisplayHeight};
  }
  // Where a scene point lands in the framebuffer (x from the left, y from the bottom).
  static std::array<int, 2> PixelOf(const TVertex& p) {
    GLdouble mv[16], pr[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    GLdouble wx = 0, wy = 0, wz = 0;
    gluProject(p.X, p.Y, p.Z, mv, pr, vp, &wx, &wy, &wz);
    return {int(std::lround(wx)), int(std::lround(wy))};
  }
  THeadlessGl::TMean MeanAt(const TVertex& p, int r = 1) const {
    const auto px = PixelOf(p);
    return gl.MeanAround(px[0], px[1], r);
  }
  void DrawOne(PObj o) {
    Clear();
    FrontOfDisplay();
    work->DrawObject(o);
    glFinish();
  }
  PObj MakeDisplay(TDisKnd kind, const std::string& still = "", const std::string& video = "", bool illum = true,
                   bool autoPlay = false, bool loop = false) {
    return work->CreateDisplay(false, {0, 0, 0}, 180.0, illum, autoPlay, loop, kind, "", "", video, still, 0, 0);
  }
  static bool IsTexture(uint32_t t) { return t != 0 && glIsTexture(t) == GL_TRUE; }
};
