// One frame of a large scene: 20 floors carrying 500 devices and 100 nodes each (12,000 objects),
// every device with 20 ports, and 10,000 wires between neighbouring devices.
// In one run it measures
//   - the full frame: the picking layer's pass (mouse ray against every shape, events) plus the
//     scene's Draw (floors, shadows, bodies, ports, wires, labels, the translucent pass),
//   - the fair bare pass: the same pixels (floors, shadows, bodies with their materials, ports,
//     wires, labels, the translucent pass) as the GL commands of one frame recorded once into a
//     display list and replayed, what the frame's own drawing costs the GL without any of the
//     scene's walking,
//   - a single batched draw of the same triangles: the frame's polygons and lines as OpenGL's
//     feedback gives them (window coordinates, lit colours, after clipping) drawn as one array of
//     triangles and one of lines, untextured, the cost of those primitives with no state change,
//   - plain boxes: 12,000 lit boxes of the objects' sizes in one display list, the floor of what
//     any frame of this many objects costs here,
//   - the picking pass alone,
//   - the scene's wire pass alone (every wire in its colour and line style) against the same
//     points as bare line strips with the same blending and smoothing,
// and prints the ratios full / bare, bare / single draw, full / plain boxes, picking / full and
// wire pass / bare wires.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/gl/font.h"
#include "engine/gl/gl.h"
#include "engine/gl/glview.h"
#include "engine/gl/vector.h"
#include "engine/model/work.h"
#include "engine/view/selection.h"
#include "bench/bench_support.h"
#include "tests/support/gl_context.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr int kFloors = 20;
constexpr int kDevicesPerFloor = 500;
constexpr int kNodesPerFloor = 100;
constexpr int kFloorSide = 2000;
constexpr int kPortsPerDevice = 20;  // faces 1..4, the middle row of five sockets each
constexpr int kWiresPerFloor = 500;  // 480 along the rows, 20 between the first two rows

cWork* Scene = nullptr;
cSelection* Layer = nullptr;
TGlView View;
uint32_t FairDL = 0;   // one frame's commands, recorded
uint32_t BoxesDL = 0;  // the plain boxes
// The frame's primitives in window coordinates: x, y, -depth, r, g, b, a per vertex.
std::vector<float> SingleTris, SingleLines;
std::vector<std::vector<TVertex>> BareWires;

// The middle-row socket j (0..4) of a face.
constexpr uint8_t MidSocket(int j) { return static_cast<uint8_t>(10 + j); }

PPort FindPort(PObj o, uint8_t face, uint8_t pos) { return Scene->FindPortByFacePos(o, face, pos); }

// The wires' points as plain line strips, in one colour, with the wire pass's blending and
// smoothing but no per-wire colour or stipple.
void DrawBareWires() {
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LINE_SMOOTH);
  glColor4f(0, 1, 0, 1);
  for (const auto& w : BareWires) {
    glBegin(GL_LINE_STRIP);
    for (const TVertex& v : w) glVertex3d(v.X, v.Y, v.Z);
    glEnd();
  }
  glDisable(GL_LINE_SMOOTH);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDisable(GL_BLEND);
  glEnable(GL_LIGHTING);
}

// A box of the object's extent: a device's cube stands on Pos, a node's is centred on it.
void Box(const TObj& o) {
  const double r = o.Rad;
  const double x0 = o.Pos.X - r, x1 = o.Pos.X + r, y0 = o.Pos.Y - r, y1 = o.Pos.Y + r;
  const double z0 = o.Kind == KndDevice ? o.Pos.Z : o.Pos.Z - r, z1 = z0 + 2 * r;
  glNormal3d(0, 0, 1);
  glVertex3d(x0, y0, z1); glVertex3d(x1, y0, z1); glVertex3d(x1, y1, z1); glVertex3d(x0, y1, z1);
  glNormal3d(0, 0, -1);
  glVertex3d(x0, y0, z0); glVertex3d(x0, y1, z0); glVertex3d(x1, y1, z0); glVertex3d(x1, y0, z0);
  glNormal3d(0, -1, 0);
  glVertex3d(x0, y0, z0); glVertex3d(x1, y0, z0); glVertex3d(x1, y0, z1); glVertex3d(x0, y0, z1);
  glNormal3d(0, 1, 0);
  glVertex3d(x0, y1, z0); glVertex3d(x0, y1, z1); glVertex3d(x1, y1, z1); glVertex3d(x1, y1, z0);
  glNormal3d(1, 0, 0);
  glVertex3d(x1, y0, z0); glVertex3d(x1, y1, z0); glVertex3d(x1, y1, z1); glVertex3d(x1, y0, z1);
  glNormal3d(-1, 0, 0);
  glVertex3d(x0, y0, z0); glVertex3d(x0, y0, z1); glVertex3d(x0, y1, z1); glVertex3d(x0, y1, z0);
}

void BuildBoxes() {
  BoxesDL = glGenLists(1);
  glNewList(BoxesDL, GL_COMPILE);
  const float diffuse[4] = {0.8f, 0.8f, 0.8f, 1}, ambient[4] = {0.3f, 0.3f, 0.3f, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glBegin(GL_QUADS);
  for (Scene->ObjList->First(); !Scene->ObjList->Eof(); Scene->ObjList->Next())
    Box(*static_cast<PObj>(Scene->ObjList->Current()));
  glEnd();
  glEndList();
}

// Records one frame's primitives through feedback; false when the buffer could not hold them.
bool CaptureFrame() {
  for (size_t size = size_t(1) << 24; size <= (size_t(1) << 28); size *= 2) {
    std::vector<float> buf(size);
    glFeedbackBuffer(static_cast<GLsizei>(size), GL_3D_COLOR, buf.data());
    glRenderMode(GL_FEEDBACK);
    BenchFrameSetup(kW, kH);
    Scene->Draw();
    const GLint n = glRenderMode(GL_RENDER);
    if (n < 0) continue;  // overflow: a larger buffer
    auto vertex = [&](std::vector<float>& out, GLint at) {
      out.insert(out.end(), {buf[at], buf[at + 1], -buf[at + 2], buf[at + 3], buf[at + 4], buf[at + 5], buf[at + 6]});
    };
    constexpr int kV = 7;
    for (GLint i = 0; i < n;) {
      const auto token = static_cast<GLint>(buf[i++]);
      if (token == GL_POLYGON_TOKEN) {
        const auto count = static_cast<GLint>(buf[i++]);
        for (GLint k = 1; k + 1 < count; ++k) {  // a fan of triangles
          vertex(SingleTris, i);
          vertex(SingleTris, i + k * kV);
          vertex(SingleTris, i + (k + 1) * kV);
        }
        i += count * kV;
      } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
        vertex(SingleLines, i);
        vertex(SingleLines, i + kV);
        i += 2 * kV;
      } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN || token == GL_DRAW_PIXEL_TOKEN ||
                 token == GL_COPY_PIXEL_TOKEN) {
        i += kV;
      } else if (token == GL_PASS_THROUGH_TOKEN) {
        i += 1;
      } else {
        return false;
      }
    }
    return true;
  }
  return false;
}

void DrawSingle() {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, kW, 0, kH, 0, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(3, GL_FLOAT, 7 * sizeof(float), SingleTris.data());
  glColorPointer(4, GL_FLOAT, 7 * sizeof(float), SingleTris.data() + 3);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(SingleTris.size() / 7));
  glVertexPointer(3, GL_FLOAT, 7 * sizeof(float), SingleLines.data());
  glColorPointer(4, GL_FLOAT, 7 * sizeof(float), SingleLines.data() + 3);
  glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(SingleLines.size() / 7));
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glEnable(GL_CULL_FACE);
  glEnable(GL_LIGHTING);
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
    std::vector<PObj> devices;
    for (int k = 0; k < kDevicesPerFloor; ++k) {
      const TVertex p{c.X - 960 + (k % 25) * 80.0, c.Y - 950 + (k / 25) * 100.0, c.Z};
      PObj d = Scene->CreateDevice(false, p, k % 7, DeviceSize, "D" + std::to_string(k), "", uint32_t(k % 12), 0, 0, 0);
      for (int q = 0; q < kPortsPerDevice; ++q)
        Scene->AddPort(d, static_cast<uint8_t>(1 + q / 5), MidSocket(q % 5), "", q % 5 == 2, false);
      Scene->UpdateSockets(d);
      Scene->UpdateConnPoints(d, false);
      devices.push_back(d);
    }
    // Wires: each device to its right neighbour (+X to -X), and the first 20 of the first row up
    // to the second row (+Y to -Y).
    int wires = 0;
    for (int k = 0; k < kDevicesPerFloor && wires < kWiresPerFloor; ++k) {
      if (k % 25 == 24) continue;
      const int j = k % 5;
      Scene->CreateWire(false, FindPort(devices[k], 3, MidSocket(j)), FindPort(devices[k + 1], 4, MidSocket(j)), k % 7,
                        k % 5, false, 0);
      ++wires;
    }
    for (int k = 0; wires < kWiresPerFloor; ++k, ++wires)
      Scene->CreateWire(false, FindPort(devices[k], 1, MidSocket(0)), FindPort(devices[k + 25], 2, MidSocket(0)), 0, 0,
                        true, 0);
    for (int k = 0; k < kNodesPerFloor; ++k) {
      const TVertex p{c.X - 900 + (k % 10) * 200.0, c.Y - 900 + (k / 10) * 200.0, c.Z + 160};
      Scene->CreateNode(false, p, k % 7, NodeSize, "", false, 0, 0);
    }
  }
  Scene->UnHideAll();
  for (Scene->WireList->First(); !Scene->WireList->Eof(); Scene->WireList->Next()) {
    auto* w = static_cast<PWire>(Scene->WireList->Current());
    auto& pts = BareWires.emplace_back();
    for (w->Points.First(); !w->Points.Eof(); w->Points.Next()) pts.push_back(*static_cast<TVertex*>(w->Points.Current()));
  }
  // The pointer rests in the middle of the view, over the scene.
  Layer->MouseMove(kW / 2, kH / 2);
  // The first frame pays for texture uploads and the driver's state compilation once.
  BenchFrameSetup(kW, kH);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  Layer->Draw(View);
  Scene->Draw();
  glFinish();
  // The fair pass: the frame's own commands for this view, replayed from one list.
  FairDL = glGenLists(1);
  glNewList(FairDL, GL_COMPILE);
  Scene->Draw();
  glEndList();
  BuildBoxes();
  if (!CaptureFrame()) std::fprintf(stderr, "the frame's primitives do not fit a feedback buffer\n");
}

void BM_FullFrame(benchmark::State& state) {
  BenchFrameSetup(kW, kH);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Layer->Draw(View);
    Scene->Draw();
    glFinish();
  }
  state.counters["objects"] = kFloors * (kDevicesPerFloor + kNodesPerFloor);
}

void BM_BareLists(benchmark::State& state) {
  BenchFrameSetup(kW, kH);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(FairDL);
    glFinish();
  }
}

void BM_SingleDraw(benchmark::State& state) {
  if (SingleTris.empty()) {
    state.SkipWithError("no primitives captured");
    return;
  }
  BenchFrameSetup(kW, kH);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawSingle();
    glFinish();
  }
  state.counters["triangles"] = double(SingleTris.size() / 21);
  state.counters["lines"] = double(SingleLines.size() / 14);
}

void BM_PlainBoxes(benchmark::State& state) {
  BenchFrameSetup(kW, kH);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glCallList(BoxesDL);
    glFinish();
  }
  state.counters["boxes"] = kFloors * (kDevicesPerFloor + kNodesPerFloor);
}

void BM_WirePass(benchmark::State& state) {
  BenchFrameSetup(kW, kH);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Scene->DrawWires();
    glFinish();
  }
  state.counters["wires"] = double(BareWires.size());
}

void BM_BareWires(benchmark::State& state) {
  BenchFrameSetup(kW, kH);
  for (auto _ : state) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawBareWires();
    glFinish();
  }
  state.counters["wires"] = double(BareWires.size());
}

void BM_PickingOnly(benchmark::State& state) {
  BenchFrameSetup(kW, kH);
  for (auto _ : state) {
    Layer->Draw(View);
    benchmark::DoNotOptimize(Layer->LastPointed);
  }
  state.counters["shapes"] = Layer->Count();
}

BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBoxes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PickingOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WirePass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareWires)->Unit(benchmark::kMillisecond);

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
  const double single = reporter.Ms["BM_SingleDraw"];
  if (bare > 0 && single > 0) std::printf("bare lists / single draw: %.2f\n", bare / single);
  const double boxes = reporter.Ms["BM_PlainBoxes"];
  if (full > 0 && boxes > 0) std::printf("full frame / plain boxes: %.2f\n", full / boxes);
  const double wirePass = reporter.Ms["BM_WirePass"], bareWires = reporter.Ms["BM_BareWires"];
  if (wirePass > 0 && bareWires > 0) std::printf("wire pass / bare wires: %.2f\n", wirePass / bareWires);
  benchmark::Shutdown();
  KillFont();
  delete Scene;
  Scene = nullptr;
  Selection = nullptr;
  delete Layer;
  return 0;
}
