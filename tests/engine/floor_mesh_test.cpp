// The floor's faces drawn coarse away from the eye give the picture of the full fine grid: the
// default project (one floor and its lamp, as New makes it) at the main window's 1440 x 900 with its
// lights, from the start camera and from near, far, above and below, against the same scene drawn
// with every cell fine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "engine/gl/gl.h"
#include "engine/gl/lights.h"
#include "engine/model/floor_mesh.h"
#include "engine/model/work.h"
#include "engine/view/camera.h"
#include "tests/support/gl_context.h"
#include "tests/support/shell_gl_state.h"

namespace {

constexpr int kW = 1440, kH = 900;

struct TView {
  const char* Name;
  TVertex Eye, Target, Up;
  bool Sun = false;  // the camera light shines from afar, from above and behind the eye
};

struct TDiff {
  int Peak = 0;        // largest difference of one channel, 0..255
  size_t Over = 0;     // pixels with a channel differing by more than Tolerance
  size_t Covered = 0;  // pixels of the fine picture not left at the clear colour
};

class FloorMeshPicture : public testing::Test {
 protected:
  static constexpr int Tolerance = 4;
  THeadlessGl gl{kW, kH};
  std::unique_ptr<cWork> work;
  PFloor floor = nullptr;

  void SetUp() override {
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    ShellGlState(kW, kH);
    work = std::make_unique<cWork>();
    work->Init();
    work->InitProject();
    work->SetWinWidth(kW);
    work->SetWinHeight(kH);
    work->CreateFloor(false, TVertex{0, 0, 0}, 1800, 1200, 0, 0, "", "", 0);
    work->CreateLight(false, true, 6, TVertex{0, 0, 0}, 250.0, 0.6f, 0, 0);
    work->UnHideAll();
    work->FloorList->First();
    floor = static_cast<PFloor>(work->FloorList->Current());
    ASSERT_NE(floor, nullptr);
    ASSERT_NE(floor->Mesh, nullptr);
  }
  void TearDown() override { work.reset(); }

  std::vector<THeadlessGl::Pixel> Render(const TView& v, double fineRange) {
    floor->Mesh->FineRange = fineRange;
    const TVertex dir{v.Target.X - v.Eye.X, v.Target.Y - v.Eye.Y, v.Target.Z - v.Eye.Z};
    LightSetPosition(0, v.Eye);
    LightSetSpotDir(0, dir);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(v.Eye.X, v.Eye.Y, v.Eye.Z, v.Target.X, v.Target.Y, v.Target.Z, v.Up.X, v.Up.Y, v.Up.Z);
    LightsApply();
    LightApplySpotDir(0);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, v.Sun ? 180.0f : 35.0f);
    if (v.Sun) {
      const GLfloat sun[4] = {0.3f, -0.5f, 1.0f, 0.0f};
      glPushMatrix();
      glLoadIdentity();
      glLightfv(GL_LIGHT0, GL_POSITION, sun);
      glPopMatrix();
    }
    work->Draw();
    glFinish();
    return gl.ReadPixels();
  }

  TDiff Compare(const TView& v) {
    const auto fine = Render(v, std::numeric_limits<double>::infinity());
    const auto mixed = Render(v, FloorFineRange);
    glClear(GL_COLOR_BUFFER_BIT);
    const THeadlessGl::Pixel clear = gl.At(0, 0);
    TDiff d;
    for (size_t i = 0; i < fine.size(); ++i) {
      const auto& a = fine[i];
      const auto& b = mixed[i];
      const int peak = std::max({std::abs(a.R - b.R), std::abs(a.G - b.G), std::abs(a.B - b.B)});
      d.Peak = std::max(d.Peak, peak);
      if (peak > Tolerance) ++d.Over;
      if (a.R != clear.R || a.G != clear.G || a.B != clear.B) ++d.Covered;
    }
    return d;
  }
};

TEST_F(FloorMeshPicture, CoarseCellsAwayFromTheEyeLookTheSame) {
  cCamera cam("");
  TCamDef start;  // the main window's start camera
  start.Src = TVertex{0, -1500, 500};
  start.AngV = -15.0;
  start.Dist = 300.0;
  cam.Init(start, start);
  const TVertex z{0, 0, 1};
  const TView views[] = {
      {"start camera", cam.Src, cam.Dst, z},
      {"straight down from 300 above", {300, 200, 300}, {300, 200, 0}, {0, 1, 0}},
      {"straight down from 700 above", {300, 200, 700}, {300, 200, 0}, {0, 1, 0}},
      {"straight down from 1400 above", {300, 200, 1400}, {300, 200, 0}, {0, 1, 0}},
      {"straight down from 1700 above", {300, 200, 1700}, {300, 200, 0}, {0, 1, 0}},
      {"steep from 1000 above", {-600, -900, 1000}, {0, 0, 0}, z},
      {"low and near the lamp", {-200, -350, 60}, {0, 0, 0}, z},
      {"grazing from afar", {0, -1500, 60}, {0, 0, 0}, z},
      {"near the corner", {850, 560, 40}, {0, 0, 0}, z},
      {"from below", {100, -900, -300}, {0, 0, 0}, z},
  };
  for (const TView& v : views) {
    SCOPED_TRACE(v.Name);
    const TDiff d = Compare(v);
    EXPECT_GT(d.Covered, size_t(kW) * kH / 20) << "the floor fills a good part of the view";
    EXPECT_LE(d.Peak, 8);
    EXPECT_LE(d.Over, size_t(kW) * kH / 2000) << "at most 0.05 % of the pixels differ by more than " << Tolerance;
  }
}

// A floor whose sides are no multiple of the coarse cell, raised, seen from above and below.
TEST_F(FloorMeshPicture, ARaisedFloorOfAnOddSizeLooksTheSame) {
  work->DeleteFloor(floor);
  ASSERT_TRUE(FloorResultOk(work->CreateFloor(false, TVertex{35, -20, 200}, 1230, 870, 3, 2, "", "", 0)));
  work->FloorList->First();
  floor = static_cast<PFloor>(work->FloorList->Current());
  const TVertex z{0, 0, 1};
  const TView views[] = {
      {"above, near its edge", {600, -500, 260}, {0, 0, 200}, z},
      {"above, far", {-900, -1400, 900}, {0, 0, 200}, z},
      {"below, near", {-200, 100, 120}, {0, 300, 190}, z},
      {"below, far", {800, -1200, 30}, {0, 0, 190}, z},
      {"above, in sunlight", {-900, -1400, 900}, {0, 0, 200}, z, true},
  };
  for (const TView& v : views) {
    SCOPED_TRACE(v.Name);
    const TDiff d = Compare(v);
    EXPECT_GT(d.Covered, size_t(kW) * kH / 20) << "the floor fills a good part of the view";
    EXPECT_LE(d.Peak, 8);
    EXPECT_LE(d.Over, size_t(kW) * kH / 2000) << "at most 0.05 % of the pixels differ by more than " << Tolerance;
  }
}

}  // namespace
