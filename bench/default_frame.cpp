// The frame of the default project (as New makes it: one floor of 1800 x 1200 and a lamp above its
// middle, seen from the start camera) at 1440 x 900, as the main window draws it: camera, lights,
// ground grid and marker, picking pass, the scene, the overlay and the logo. llvmpipe runs with two
// renderer threads unless LP_NUM_THREADS says otherwise. In one run it measures
//   - the default frame,
//   - its parts: the ground grid and marker, the scene (floor and lamp), the overlay,
//   - the fill limit: one textured quad covering the floor's pixels with the floor's texture,
//     unlit, after the same clear; and the same quad with the floor's anisotropic filtering,
// and prints the frame against the fill limit. The frame loop asks for 50 frames per second:
// 20 ms a frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "bench/bench_support.h"
#include "engine/gl/font.h"
#include "engine/gl/gl.h"
#include "engine/gl/glview.h"
#include "engine/gl/lights.h"
#include "engine/model/floor_mesh.h"
#include "engine/model/work.h"
#include "engine/view/camera.h"
#include "engine/view/land.h"
#include "engine/view/selection.h"
#include "tests/support/gl_context.h"
#include "tests/support/shell_gl_state.h"

namespace {

constexpr int kW = 1440, kH = 900;

TGlView View;

void BuildScene() {
  View.Width = kW;
  View.Height = kH;
  ShellGlState(kW, kH);
  BuildFont(View.Font);
  Selection = new cSelection();
  Selection->Init();
  Camera = new cCamera("");
  TCamDef start;
  start.Src = TVertex{0, -1500, 500};
  start.AngV = -15.0;
  start.Dist = 300.0;
  TCamDef fixed;
  fixed.Dist = 300.0;
  Camera->Init(start, fixed);
  Land = new cLand();
  Land->Create();
  Land->SetWinWidth(kW);
  Land->SetWinHeight(kH);
  Work = new cWork();
  Work->Init();
  Work->InitProject();
  Work->SetWinWidth(kW);
  Work->SetWinHeight(kH);
  // What New makes: one floor and one lamp above its middle.
  Work->CreateFloor(false, TVertex{0, 0, 0}, 1800, 1200, 0, 0, "Floor 1", "", 0);
  Work->CreateLight(false, true, 6, TVertex{0, 0, 0}, 250.0, 0.6f, 0, 0);
  Work->UnHideAll();
  Selection->MouseMove(kW / 2, kH / 2);
}

void BeginFrame() {
  {
    std::lock_guard<std::recursive_mutex> pose(Camera->PoseLock);
    LightSetPosition(0, Camera->Src);
    LightSetSpotDir(0, Camera->Dir);
  }
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  Camera->GlLocate();
  LightsApply();
  LightApplySpotDir(0);
}

void DefaultFrame() {
  Land->Update();
  BeginFrame();
  Land->Draw();
  Camera->Draw();
  Selection->Draw(View);
  Work->Draw();
  Land->DrawInfo();
  Work->DrawInfo();
  glFinish();
}

void BM_DefaultFrame(benchmark::State& state) {
  for (auto _ : state) DefaultFrame();
}

void BM_GroundOnly(benchmark::State& state) {
  for (auto _ : state) {
    BeginFrame();
    Land->Draw();
    glFinish();
  }
}

void BM_SceneOnly(benchmark::State& state) {
  for (auto _ : state) {
    BeginFrame();
    Work->Draw();
    glFinish();
  }
}

void BM_OverlayOnly(benchmark::State& state) {
  for (auto _ : state) {
    BeginFrame();
    Land->DrawInfo();
    glFinish();
  }
}

// The floor's top as one textured quad, unlit: what filling its pixels costs at the least; with
// the anisotropy the floor's top is drawn with (range(0) > 0).
void BM_FillLimit(benchmark::State& state) {
  Work->FloorList->First();
  const auto* floor = static_cast<PFloor>(Work->FloorList->Current());
  const double x0 = floor->Center.X - floor->Width / 2.0, x1 = x0 + floor->Width;
  const double y0 = floor->Center.Y - floor->Height / 2.0, y1 = y0 + floor->Height;
  const double z = floor->Center.Z, t = 0.05 / FloorGrid;
  const float aniso = state.range(0) > 0 && floor->Mesh ? floor->Mesh->Anisotropy : 0.0f;
  for (auto _ : state) {
    BeginFrame();
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, Work->FloorTex[floor->TextureId]);
    if (aniso > 1.0f) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, aniso);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex3d(x0, y0, z);
    glTexCoord2d((x1 - x0) * t, 0);
    glVertex3d(x1, y0, z);
    glTexCoord2d((x1 - x0) * t, (y1 - y0) * t);
    glVertex3d(x1, y1, z);
    glTexCoord2d(0, (y1 - y0) * t);
    glVertex3d(x0, y1, z);
    glEnd();
    if (aniso > 1.0f) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glFinish();
  }
}

BENCHMARK(BM_DefaultFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroundOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OverlayOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillLimit)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillLimit)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("LP_NUM_THREADS", "2", 0);  // the machine the frame loop's 50 fps is asked of
  benchmark::Initialize(&argc, argv);
  THeadlessGl gl(kW, kH);
  if (!gl.Ok()) {
    std::fprintf(stderr, "no headless OpenGL context: %s\n", gl.Error().c_str());
    return 1;
  }
  BuildScene();
  DefaultFrame();
  DefaultFrame();  // texture uploads and the driver's first state compilation are paid once
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double frame = reporter.Ms["BM_DefaultFrame"], fill = reporter.Ms["BM_FillLimit/0"];
  std::printf("anisotropic filtering of the floor's pixels: %.1f ms\n", reporter.Ms["BM_FillLimit/1"] - fill);
  std::printf("default frame: %.1f ms (%s threads; the frame loop asks for 20 ms)\n", frame,
              std::getenv("LP_NUM_THREADS"));
  if (frame > 0 && fill > 0) std::printf("default frame / fill limit: %.2f\n", frame / fill);
  benchmark::Shutdown();
  delete Work;
  Work = nullptr;
  delete Land;
  Land = nullptr;
  delete Camera;
  Camera = nullptr;
  delete Selection;
  Selection = nullptr;
  KillFont();
  return 0;
}
