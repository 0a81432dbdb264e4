// One drag step of 500 selected devices. A floor carries 1,000 devices on a 50 x 20 grid, each
// with 20 ports (faces 1..4, the middle row of sockets) and five wires to its right and five to
// its upper neighbour (9,650 wires). The lower ten rows, 500 devices, are selected with their port
// selectors on (10,000 port spheres) and dragged.
// In one run it measures
//   - one drag step through the scene's pointer handler: every selected device moves, its ports'
//     connection points and picking spheres follow, its wires are re-routed, its floor, shape and
//     shadow are refreshed,
//   - re-routing the same wires alone (each once), the part of the step that wires cost at least,
// and prints the ratio drag step / re-routing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/gl/gl.h"
#include "engine/model/work.h"
#include "engine/view/selection.h"
#include "bench/bench_support.h"
#include "tests/support/gl_context.h"

namespace {

constexpr int kColumns = 50, kRows = 20, kSelectedRows = 10;
constexpr int kWiresPerNeighbour = 5;

cWork* Scene = nullptr;
cSelection* Layer = nullptr;
std::vector<PWire> DraggedWires;  // every wire with an end on a selected device, once
TVertex DragPoint;
int StepCount = 0;

constexpr uint8_t MidSocket(int j) { return static_cast<uint8_t>(10 + j); }

void BuildScene() {
  Layer = new cSelection();
  Selection = Layer;
  Layer->Init();
  Scene = new cWork();
  Scene->Init();
  Scene->InitProject();
  Scene->CreateFloor(false, {0, 0, 0}, 8000, 4000, 0, 6, "Hall", "", 0);
  std::vector<PObj> devices;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      const TVertex p{-3900 + c * 150.0, -1900 + r * 150.0, 0};
      PObj d = Scene->CreateDevice(false, p, (r + c) % 7, DeviceSize, "", "", 0, 0, 0, 0);
      for (int q = 0; q < 20; ++q) Scene->AddPort(d, static_cast<uint8_t>(1 + q / 5), MidSocket(q % 5), "", false, false);
      Scene->UpdateSockets(d);
      Scene->UpdateConnPoints(d, false);
      devices.push_back(d);
    }
  }
  auto at = [&](int r, int c) { return devices[static_cast<size_t>(r * kColumns + c)]; };
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      for (int j = 0; j < kWiresPerNeighbour; ++j) {
        if (c + 1 < kColumns)
          Scene->CreateWire(false, Scene->FindPortByFacePos(at(r, c), 3, MidSocket(j)),
                            Scene->FindPortByFacePos(at(r, c + 1), 4, MidSocket(j)), j, 0, false, 0);
        if (r + 1 < kRows)
          Scene->CreateWire(false, Scene->FindPortByFacePos(at(r, c), 1, MidSocket(j)),
                            Scene->FindPortByFacePos(at(r + 1, c), 2, MidSocket(j)), j, 1, false, 0);
      }
    }
  }
  Scene->UnHideAll();

  std::unordered_set<PWire> seen;
  for (int r = 0; r < kSelectedRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      PObj d = at(r, c);
      d->IsSelected = true;
      Scene->SelListAdd(d);
      d->Mai->SelectPort = true;
      Scene->ShowPortSelector(true, d);
      cList& ports = d->Mai->PortList;
      for (ports.First(); !ports.Eof(); ports.Next()) {
        auto* p = static_cast<PPort>(ports.Current());
        if (p->Wire && seen.insert(p->Wire).second) DraggedWires.push_back(p->Wire);
      }
    }
  }

  // The drag starts as the pointer handler sees it: armed by a held button, then moving on the
  // auxiliary plane.
  Scene->Act = ActMoveObj;
  DragPoint = Scene->SelList.back()->Pos;
  Scene->PointedObject(&Scene->AuxPlane, KndAux, DragPoint, 0, mbLeft, true);
  Scene->PointedObject(&Scene->AuxPlane, KndAux, DragPoint, 0, mbLeft, true);
}

void BM_DragStep(benchmark::State& state) {
  for (auto _ : state) {
    // Back and forth by 10 units, so every step moves.
    ++StepCount;
    const TVertex p{DragPoint.X + (StepCount % 2 ? 10.0 : 0.0), DragPoint.Y, DragPoint.Z};
    Scene->PointedObject(&Scene->AuxPlane, KndAux, p, 0, mbLeft, true);
  }
  state.counters["devices"] = double(Scene->SelList.size());
  state.counters["wires"] = double(DraggedWires.size());
}

void BM_RerouteOnly(benchmark::State& state) {
  for (auto _ : state)
    for (PWire w : DraggedWires) Scene->RouteWire(w);
  state.counters["wires"] = double(DraggedWires.size());
}

BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RerouteOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  THeadlessGl gl(64, 64);
  if (!gl.Ok()) {
    std::fprintf(stderr, "no headless OpenGL context: %s\n", gl.Error().c_str());
    return 1;
  }
  BuildScene();
  if (!Scene->TrackInfo.Active) {
    std::fprintf(stderr, "the drag did not start\n");
    return 1;
  }
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double drag = reporter.Ms["BM_DragStep"], route = reporter.Ms["BM_RerouteOnly"];
  if (drag > 0 && route > 0) std::printf("drag step / re-routing alone: %.2f\n", drag / route);
  benchmark::Shutdown();
  delete Scene;
  Scene = nullptr;
  Selection = nullptr;
  delete Layer;
  return 0;
}
