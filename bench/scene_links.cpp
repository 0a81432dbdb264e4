// Links of a large scene: 10,000 nodes on a 100 x 100 grid, each linked to its right and its upper
// neighbour (19,800 links in the five line styles).
// In one run it measures
//   - the scene's link pass (every link in its colour and style, both ends looked up by id)
//     against the same end points as bare line strips with the same blending and smoothing,
//   - deleting 1,000 selected nodes, which drops their 1,990 links, against deleting 1,000 nodes
//     of a scene without links (the object deletion alone),
// and prints the ratios link pass / bare lines and delete with links / without.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "engine/gl/gl.h"
#include "engine/model/work.h"
#include "engine/view/selection.h"
#include "bench/bench_support.h"
#include "tests/support/gl_context.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr int kSide = 100;
constexpr int kSelectedRows = 10;  // 1,000 nodes

cWork* Scene = nullptr;
cSelection* Layer = nullptr;
std::vector<TVertex> BareEnds;  // pairs

void NewScene(bool linked) {
  delete Scene;
  Scene = new cWork();
  Scene->Init();
  Scene->InitProject();
  Scene->CreateFloor(false, {5000, 5000, 0}, 12000, 12000, 0, 6, "Hall", "", 0);
  std::vector<PObj> nodes;
  nodes.reserve(kSide * kSide);
  for (int r = 0; r < kSide; ++r)
    for (int c = 0; c < kSide; ++c)
      nodes.push_back(Scene->CreateNode(false, {c * 100.0, r * 100.0, 20}, (r + c) % 7, NodeSize, "", false, 0, 0));
  if (linked) {
    auto at = [&](int r, int c) { return nodes[static_cast<size_t>(r * kSide + c)]; };
    for (int r = 0; r < kSide; ++r)
      for (int c = 0; c < kSide; ++c) {
        if (c + 1 < kSide) Scene->CreateLink(false, at(r, c)->Id, at(r, c + 1)->Id, c % 7, c % 5, 0);
        if (r + 1 < kSide) Scene->CreateLink(false, at(r, c)->Id, at(r + 1, c)->Id, r % 7, r % 5, 0);
      }
  }
  for (int i = 0; i < kSelectedRows * kSide; ++i) {
    nodes[static_cast<size_t>(i)]->IsSelected = true;
    Scene->SelListAdd(nodes[static_cast<size_t>(i)]);
  }
}

void BM_LinkPass(benchmark::State& state) {
  NewScene(true);
  BareEnds.clear();
  for (Scene->LinkList->First(); !Scene->LinkList->Eof(); Scene->LinkList->Next()) {
    auto* l = static_cast<PLink>(Scene->LinkList->Current());
    BareEnds.push_back(Scene->FindObjectById(l->ObjId1)->Pos);
    BareEnds.push_back(Scene->FindObjectById(l->ObjId2)->Pos);
  }
  BenchFrameSetup(kW, kH);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Scene->DrawLinks();
    glFinish();
  }
  state.counters["links"] = double(BareEnds.size() / 2);
}

void BM_BareLines(benchmark::State& state) {
  BenchFrameSetup(kW, kH);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_LINE_SMOOTH);
    glColor3f(0, 1, 0);
    for (size_t i = 0; i + 1 < BareEnds.size(); i += 2) {
      glBegin(GL_LINE_STRIP);
      glVertex3d(BareEnds[i].X, BareEnds[i].Y, BareEnds[i].Z);
      glVertex3d(BareEnds[i + 1].X, BareEnds[i + 1].Y, BareEnds[i + 1].Z);
      glEnd();
    }
    glDisable(GL_LINE_SMOOTH);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glFinish();
  }
}

void DeleteSelected(benchmark::State& state, bool linked) {
  for (auto _ : state) {
    state.PauseTiming();
    NewScene(linked);
    const int links = Scene->LinkList->Count();
    state.ResumeTiming();
    Scene->DeleteObj(nullptr);
    state.PauseTiming();
    state.counters["links dropped"] = double(links - Scene->LinkList->Count());
    state.ResumeTiming();
  }
}

void BM_DeleteLinked(benchmark::State& state) { DeleteSelected(state, true); }
void BM_DeleteUnlinked(benchmark::State& state) { DeleteSelected(state, false); }

BENCHMARK(BM_LinkPass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteLinked)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DeleteUnlinked)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  THeadlessGl gl(kW, kH);
  if (!gl.Ok()) {
    std::fprintf(stderr, "no headless OpenGL context: %s\n", gl.Error().c_str());
    return 1;
  }
  Layer = new cSelection();
  Selection = Layer;
  Layer->Init();
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto ratio = [&](const char* what, const char* a, const char* b) {
    const double x = reporter.Ms[a], y = reporter.Ms[b];
    if (x > 0 && y > 0) std::printf("%s: %.2f\n", what, x / y);
  };
  ratio("link pass / bare lines", "BM_LinkPass", "BM_BareLines");
  ratio("delete 1,000 linked nodes / delete 1,000 unlinked nodes", "BM_DeleteLinked/iterations:5",
        "BM_DeleteUnlinked/iterations:5");
  benchmark::Shutdown();
  delete Scene;
  Scene = nullptr;
  Selection = nullptr;
  delete Layer;
  return 0;
}
