// The floor's faces drawn coarse (and in blocks of coarse cells) away from the eye give the picture
// of the full fine grid: the default project (one floor and its lamp, as New makes it) at the main
// window's 1440 x 900 with its lights, from the start camera and from near, far, above and below,
// against the same scene drawn with every cell fine; and no pixel of the floor lets the background through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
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
  size_t Gaps = 0;     // pixels the fine picture covers that show the clear colour in the other
  size_t Spill = 0;    // the other way round: pixels just outside the floor's outline
  int PeakCovered = 0;  // Peak over the pixels both pictures cover opaquely (the corner guides are
                        // blended: where they tie in depth with the outline, either may show)
  int Blocks[4] = {};  // the last face's blocks of 2^k coarse cells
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
    floor->Mesh->SkipHiddenSides = !std::isinf(fineRange);  // the reference sends every side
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
    // VX_FLOOR_PNG=<folder>: every picture as a PNG there, to look at.
    if (const char* dir = std::getenv("VX_FLOOR_PNG")) gl.SavePng(std::string(dir) + "/" + v.Name + (std::isinf(fineRange) ? "-fine" : "-mixed") + ".png");
    return gl.ReadPixels();
  }

  // The floor covers a good part of the view and looks like the full fine grid there.
  void ExpectLikeTheFineGrid(const TView& v) {
    SCOPED_TRACE(v.Name);
    const TDiff d = Compare(v);
    EXPECT_GT(d.Covered, size_t(kW) * kH / 20) << "the floor fills a good part of the view";
    EXPECT_LE(d.Peak, 8);
    EXPECT_LE(d.Over, size_t(kW) * kH / 2000) << "at most 0.05 % of the pixels differ by more than " << Tolerance;
  }

  TDiff Compare(const TView& v) {
    const auto fine = Render(v, std::numeric_limits<double>::infinity());
    const auto mixed = Render(v, FloorFineRange);
    TDiff d;
    std::copy(std::begin(floor->Mesh->LastBlocks), std::end(floor->Mesh->LastBlocks), d.Blocks);
    glClear(GL_COLOR_BUFFER_BIT);
    const THeadlessGl::Pixel clear = gl.At(0, 0);
    auto isClear = [&](const THeadlessGl::Pixel& p) { return p.R == clear.R && p.G == clear.G && p.B == clear.B; };
    for (size_t i = 0; i < fine.size(); ++i) {
      const auto& a = fine[i];
      const auto& b = mixed[i];
      const int peak = std::max({std::abs(a.R - b.R), std::abs(a.G - b.G), std::abs(a.B - b.B)});
      d.Peak = std::max(d.Peak, peak);
      if (peak > Tolerance) ++d.Over;
      if (!isClear(a)) ++d.Covered;
      if (!isClear(a) && isClear(b)) ++d.Gaps;
      if (isClear(a) && !isClear(b)) ++d.Spill;
      if (!isClear(a) && !isClear(b) && a.A == 255 && b.A == 255) d.PeakCovered = std::max(d.PeakCovered, peak);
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
  for (const TView& v : views) ExpectLikeTheFineGrid(v);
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
  for (const TView& v : views) ExpectLikeTheFineGrid(v);
}

// A floor large enough for blocks of every size: near the eye fine cells, then coarse ones, then
// blocks of 2 x 2 to 8 x 8 coarse cells, all meeting one another. A lamp 60 units above it lights
// a few cells unevenly below it; the camera light makes a highlight. Against the full fine grid the
// light stays within the tolerance, and against a clear colour found nowhere on the floor no pixel
// the fine grid covers shows through, seen steeply, from afar and grazing the floor near and far.
TEST_F(FloorMeshPicture, BlocksOfCoarseCellsLookTheSameAndLeaveNoGap) {
  work->DeleteFloor(floor);
  ASSERT_TRUE(FloorResultOk(work->CreateFloor(false, TVertex{0, 0, 0}, 5000, 4000, 1, 3, "", "", 0)));
  work->FloorList->First();
  floor = static_cast<PFloor>(work->FloorList->Current());
  ASSERT_NE(floor->Mesh, nullptr);
  work->CreateLight(false, true, 2, TVertex{-900, 700, 0}, 60.0, 0.6f, 0, 0);
  glClearColor(1.0f, 0.0f, 1.0f, 0.0f);
  const TVertex z{0, 0, 1};
  const TView views[] = {
      {"steep over the lamp", {-1600, -300, 900}, {-900, 700, 0}, z},
      {"high and far", {-2500, -4500, 2600}, {300, 300, 0}, z},
      {"grazing, near", {-2300, -1900, 12}, {-1500, -1200, 0}, z},
      {"grazing, far", {-2600, -2100, 25}, {2400, 1900, 0}, z},
      {"grazing in sunlight", {2600, -2100, 30}, {-2000, 1800, 0}, z, true},
  };
  for (const TView& v : views) {
    SCOPED_TRACE(v.Name);
    const TDiff d = Compare(v);
    EXPECT_GT(d.Covered, size_t(kW) * kH / 20) << "the floor fills a good part of the view";
    EXPECT_GT(d.Blocks[1], 0) << "blocks of every size";
    EXPECT_GT(d.Blocks[2], 0);
    EXPECT_GT(d.Blocks[3], 0);
    EXPECT_LE(d.PeakCovered, 8);
    EXPECT_LE(d.Over, size_t(kW) * kH / 2000) << "at most 0.05 % of the pixels differ by more than " << Tolerance;
    EXPECT_EQ(d.Gaps, 0u) << "no gap between cells and blocks";
    // The outline is the ring's in both; the cells and blocks under it may round a pixel past it,
    // as the coarse cells there always did.
    EXPECT_LE(d.Spill, 4u);
    std::printf("%s: blocks of 2: %d, 4: %d, 8: %d; peak %d, %zu over, %zu spilt\n", v.Name, d.Blocks[1],
                d.Blocks[2], d.Blocks[3], d.PeakCovered, d.Over, d.Spill);
  }
}

}  // namespace
