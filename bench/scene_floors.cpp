// Frame time of a scene of 20 large floors (the scene's Draw: floors, labels, polygon offset)
// against the bare calls of the same floors' display lists, measured in the same run on the same
// headless context.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/gl/font.h"
#include "engine/gl/gl.h"
#include "engine/model/work.h"
#include "bench/bench_support.h"
#include "tests/support/gl_context.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr int kFloors = 20;
constexpr int kFloorSide = 2000;  // 200 x 200 cells on top and bottom

cWork* Scene = nullptr;
std::vector<uint32_t> FloorLists;

void BuildScene() {
  Scene = new cWork();
  Scene->Init();
  Scene->InitProject();
  Scene->SetWinWidth(kW);
  Scene->SetWinHeight(kH);
  BuildFont(TGlFont{});
  for (int i = 0; i < kFloors; ++i) {
    const TVertex c{double(i % 5) * 2500.0, double(i / 5) * 2500.0, double(i % 3) * 200.0};
    Scene->CreateFloor(false, c, kFloorSide, kFloorSide, i % FloorTexCount, i % 7, "Floor " + std::to_string(i + 1),
                       "Level " + std::to_string(i % 3), 0);
  }
  for (Scene->FloorList->First(); !Scene->FloorList->Eof(); Scene->FloorList->Next())
    FloorLists.push_back(static_cast<PFloor>(Scene->FloorList->Current())->ObjDL);
  // The first frame pays once for texture uploads and the driver's state compilation (over a
  // second on llvmpipe); neither measurement should carry it.
  BenchFrameSetup(kW, kH);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  Scene->Draw();
  glFinish();
}

void BM_SceneFrame20Floors(benchmark::State& state) {
  BenchFrameSetup(kW, kH);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Scene->Draw();
    glFinish();
  }
  state.counters["floors"] = kFloors;
}

void BM_BareFloorLists20(benchmark::State& state) {
  BenchFrameSetup(kW, kH);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (uint32_t dl : FloorLists) {
      glPushMatrix();
      glCallList(dl);
      glPopMatrix();
    }
    glFinish();
  }
  state.counters["floors"] = kFloors;
}

BENCHMARK(BM_SceneFrame20Floors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareFloorLists20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  THeadlessGl gl(kW, kH);
  if (!gl.Ok()) {
    std::fprintf(stderr, "no headless OpenGL context: %s\n", gl.Error().c_str());
    return 1;
  }
  BuildScene();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  KillFont();
  delete Scene;
  Scene = nullptr;
  return 0;
}
