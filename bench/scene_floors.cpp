// Frame time of a scene of 20 large floors (the scene's Draw: floors, labels, polygon offset)
// against the same floors as display lists of their full fine grids (what a floor's list held
// before the faces went coarse where the lighting allows), measured in the same run on the same
// headless context.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/gl/font.h"
#include "engine/gl/gl.h"
#include "engine/model/floor_mesh.h"
#include "engine/model/work.h"
#include "bench/bench_support.h"
#include "tests/support/gl_context.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr int kFloors = 20;
constexpr int kFloorSide = 2000;  // 200 x 200 cells on top and bottom

cWork* Scene = nullptr;
std::vector<uint32_t> FloorLists;

// The floor's slab as one list: its texture and material, top and bottom in FloorGrid cells (no
// anisotropy), the sides in cells of FloorThickness.
uint32_t FineFloorList(const TFloor& f, GLuint texture) {
  const double x0 = f.Center.X - f.Width / 2.0, y0 = f.Center.Y - f.Height / 2.0;
  const int nx = static_cast<int>(f.Width / FloorGrid), ny = static_cast<int>(f.Height / FloorGrid);
  const double t = 0.05 / FloorGrid;
  const uint32_t dl = glGenLists(1);
  glNewList(dl, GL_COMPILE);
  glEnable(GL_TEXTURE_2D);
  const float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f}, ambient[4] = {0.25f, 0.25f, 0.25f, 1.0f},
              specular[4] = {0.65f, 0.65f, 0.55f, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50.0f);
  glColor3f(f.Color.RGBA.R, f.Color.RGBA.G, f.Color.RGBA.B);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPushMatrix();
  glTranslated(x0, y0, f.Center.Z);
  for (int top = 1; top >= 0; --top) {
    for (int i = 0; i < nx; ++i) {
      const double xa = i * FloorGrid, xb = xa + FloorGrid;
      glBegin(GL_TRIANGLE_STRIP);
      glNormal3d(0, 0, top ? 1 : -1);
      for (int j = 0; j <= ny; ++j) {
        const double y = j * FloorGrid;
        glTexCoord2d((top ? xa : xb) * t, y * t);
        glVertex3d(top ? xa : xb, y, 0);
        glTexCoord2d((top ? xb : xa) * t, y * t);
        glVertex3d(top ? xb : xa, y, 0);
      }
      glEnd();
    }
    if (top) glTranslated(0, 0, -FloorThickness);
  }
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_COLOR_MATERIAL);
  const double W = f.Width, H = f.Height, h = FloorThickness;
  glBegin(GL_QUADS);
  for (double a = 0; a < W; a += FloorThickness) {  // -Y and +Y
    glNormal3d(0, -1, 0);
    glVertex3d(a, 0, 0), glVertex3d(a + h, 0, 0), glVertex3d(a + h, 0, h), glVertex3d(a, 0, h);
    glNormal3d(0, 1, 0);
    glVertex3d(W - a, H, 0), glVertex3d(W - a - h, H, 0), glVertex3d(W - a - h, H, h), glVertex3d(W - a, H, h);
  }
  for (double a = 0; a < H; a += FloorThickness) {  // -X and +X
    glNormal3d(-1, 0, 0);
    glVertex3d(0, H - a, 0), glVertex3d(0, H - a - h, 0), glVertex3d(0, H - a - h, h), glVertex3d(0, H - a, h);
    glNormal3d(1, 0, 0);
    glVertex3d(W, a, 0), glVertex3d(W, a + h, 0), glVertex3d(W, a + h, h), glVertex3d(W, a, h);
  }
  glEnd();
  glDisable(GL_COLOR_MATERIAL);
  glPopMatrix();
  glEndList();
  return dl;
}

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
  for (Scene->FloorList->First(); !Scene->FloorList->Eof(); Scene->FloorList->Next()) {
    const auto* f = static_cast<PFloor>(Scene->FloorList->Current());
    FloorLists.push_back(FineFloorList(*f, Scene->FloorTex[f->TextureId]));
  }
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
  // The blocks of coarse cells the floors' last drawn faces (the tops, seen from above) took.
  int blocks[4] = {};
  for (Scene->FloorList->First(); !Scene->FloorList->Eof(); Scene->FloorList->Next()) {
    const auto* f = static_cast<PFloor>(Scene->FloorList->Current());
    for (int k = 1; k < 4; ++k) blocks[k] += f->Mesh ? f->Mesh->LastBlocks[k] : 0;
  }
  state.counters["blocks2"] = blocks[1];
  state.counters["blocks4"] = blocks[2];
  state.counters["blocks8"] = blocks[3];
}

void BM_FineFloorLists20(benchmark::State& state) {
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
BENCHMARK(BM_FineFloorLists20)->Unit(benchmark::kMillisecond);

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
  const double frame = reporter.Ms["BM_SceneFrame20Floors"], fine = reporter.Ms["BM_FineFloorLists20"];
  if (frame > 0 && fine > 0) std::printf("floor frame / fine floor lists: %.2f\n", frame / fine);
  benchmark::Shutdown();
  for (uint32_t dl : FloorLists) glDeleteLists(dl, 1);
  KillFont();
  delete Scene;
  Scene = nullptr;
  return 0;
}
