// One frame of a large scene: 20 floors carrying 500 devices and 100 nodes each (12,000 objects).
// In one run it measures
//   - the full frame: the picking layer's pass (mouse ray against every shape, events) plus the
//     scene's Draw (floors, shadows, bodies, labels, the translucent pass),
//   - the same display lists called bare (floors and object bodies, one matrix each), the floor of
//     what any frame of this scene costs the GL,
//   - the picking pass alone,
// and prints the ratios full / bare and picking / full.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/gl/font.h"
#include "engine/gl/gl.h"
#include "engine/gl/glview.h"
#include "engine/model/work.h"
#include "engine/view/selection.h"
#include "tests/support/gl_context.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr int kFloors = 20;
constexpr int kDevicesPerFloor = 500;
constexpr int kNodesPerFloor = 100;
constexpr int kFloorSide = 2000;

cWork* Scene = nullptr;
cSelection* Layer = nullptr;
TGlView View;
struct TBare {
  uint32_t DL;
  TVertex Pos;
};
std::vector<TBare> BareLists;

void FrameSetup() {
  glViewport(0, 0, kW, kH);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_NORMALIZE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(35, double(kW) / kH, 0.5, WorldLimit);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(-3000, -9000, 6000, 5000, 4000, 0, 0, 0, 1);
  const float pos[4] = {0, 0, 1, 0};
  glLightfv(GL_LIGHT0, GL_POSITION, pos);
}

void BuildScene() {
  Layer = new cSelection();
  Selection = Layer;
  Layer->Init();
  View.Width = kW;
  View.Height = kH;
  Scene = new cWork();
  Scene->Init();
  Scene->InitProject();
  Scene->SetWinWidth(kW);
  Scene->SetWinHeight(kH);
  BuildFont(TGlFont{});
  Scene->ObjIndex.Reserve(kFloors * (kDevicesPerFloor + kNodesPerFloor));
  for (int i = 0; i < kFloors; ++i) {
    const TVertex c{double(i % 5) * 2500.0, double(i / 5) * 2500.0, double(i % 3) * 200.0};
    Scene->CreateFloor(false, c, kFloorSide, kFloorSide, i % FloorTexCount, i % 7, "Floor " + std::to_string(i + 1),
                       "", 0);
    // Devices on a 25 x 20 grid over the floor, nodes on a 10 x 10 grid above them.
    for (int k = 0; k < kDevicesPerFloor; ++k) {
      const TVertex p{c.X - 960 + (k % 25) * 80.0, c.Y - 950 + (k / 25) * 100.0, c.Z};
      Scene->CreateDevice(false, p, k % 7, DeviceSize, "D" + std::to_string(k), "", uint32_t(k % 12), 0, 0, 0);
    }
    for (int k = 0; k < kNodesPerFloor; ++k) {
      const TVertex p{c.X - 900 + (k % 10) * 200.0, c.Y - 900 + (k / 10) * 200.0, c.Z + 160};
      Scene->CreateNode(false, p, k % 7, NodeSize, "", false, 0, 0);
    }
  }
  Scene->UnHideAll();
  for (Scene->FloorList->First(); !Scene->FloorList->Eof(); Scene->FloorList->Next())
    BareLists.push_back({static_cast<PFloor>(Scene->FloorList->Current())->ObjDL, {}});
  for (Scene->ObjList->First(); !Scene->ObjList->Eof(); Scene->ObjList->Next()) {
    auto* o = static_cast<PObj>(Scene->ObjList->Current());
    BareLists.push_back({o->ObjDL, o->Pos});
  }
  // The pointer rests in the middle of the view, over the scene.
  Layer->MouseMove(kW / 2, kH / 2);
  // The first frame pays for texture uploads and the driver's state compilation once.
  FrameSetup();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  Layer->Draw(View);
  Scene->Draw();
  glFinish();
}

void BM_FullFrame(benchmark::State& state) {
  FrameSetup();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Layer->Draw(View);
    Scene->Draw();
    glFinish();
  }
  state.counters["objects"] = kFloors * (kDevicesPerFloor + kNodesPerFloor);
}

void BM_BareLists(benchmark::State& state) {
  FrameSetup();
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (const TBare& b : BareLists) {
      glPushMatrix();
      glTranslated(b.Pos.X, b.Pos.Y, b.Pos.Z);
      glCallList(b.DL);
      glPopMatrix();
    }
    glFinish();
  }
  state.counters["lists"] = double(BareLists.size());
}

void BM_PickingOnly(benchmark::State& state) {
  FrameSetup();
  for (auto _ : state) {
    Layer->Draw(View);
    benchmark::DoNotOptimize(Layer->LastPointed);
  }
  state.counters["shapes"] = Layer->Count();
}

BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickingOnly)->Unit(benchmark::kMillisecond);

// Keeps the real time per iteration of each benchmark for the ratios.
class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> Ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) Ms[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  THeadlessGl gl(kW, kH);
  if (!gl.Ok()) {
    std::fprintf(stderr, "no headless OpenGL context: %s\n", gl.Error().c_str());
    return 1;
  }
  BuildScene();
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double full = reporter.Ms["BM_FullFrame"], bare = reporter.Ms["BM_BareLists"],
               pick = reporter.Ms["BM_PickingOnly"];
  if (full > 0 && bare > 0)
    std::printf("full frame / bare lists: %.2f\npicking / full frame: %.3f\n", full / bare, pick / full);
  benchmark::Shutdown();
  KillFont();
  delete Scene;
  Scene = nullptr;
  Selection = nullptr;
  delete Layer;
  return 0;
}
