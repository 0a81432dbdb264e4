// The batched frame against the frame drawn one object at a time in list order: a scene with every
// object kind, selected and not, labelled and not, seen near and far, must give the same picture
// within a small tolerance (coarser far geometry, labels and leader lines drawn after all bodies).
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/gl/font.h"
#include "tests/engine/work_fixture.h"

namespace {

using Px = THeadlessGl::Pixel;

struct TDiff {
  double Mean = 0;  // mean absolute difference per channel, 0..255
  double Off = 0;   // share of pixels whose channels differ by more than 64 in sum
  int Drawn = 0;    // pixels of the reference that are not the clear colour
};

TDiff Compare(const std::vector<Px>& a, const std::vector<Px>& b, const Px& clear) {
  TDiff d;
  long sum = 0, off = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const int e = std::abs(a[i].R - b[i].R) + std::abs(a[i].G - b[i].G) + std::abs(a[i].B - b[i].B);
    sum += e;
    off += e > 64;
    d.Drawn += a[i].R != clear.R || a[i].G != clear.G || a[i].B != clear.B;
  }
  d.Mean = double(sum) / (3.0 * double(a.size()));
  d.Off = double(off) / double(a.size());
  return d;
}

class FrameBatchesTest : public WorkFixture {
 protected:
  void SetUp() override {
    WorkFixture::SetUp();
    ASSERT_TRUE(BuildFont(TGlFont{}));
  }
  void TearDown() override {
    KillFont();
    WorkFixture::TearDown();
  }

  PPort Port(PObj o, uint8_t face, uint8_t pos) { return work->FindPortByFacePos(o, face, pos); }

  // Two floors; a row of devices with named and unnamed ports, arrows, one selected device and one
  // in port selection with a selected port; labelled, unlabelled, selected and concealed nodes;
  // wires and a link; a lamp that is on and a display.
  void BuildScene() {
    MakeFloor({0, 0, 0}, 3000, 2000, 3, 1, "Ground");
    MakeFloor({0, 0, 600}, 1400, 900, 11, 4, "Upper");
    std::vector<PObj> devices;
    for (int k = 0; k < 8; ++k) {
      const double z = k < 5 ? 0 : 600;
      const TVertex p{-1100.0 + k * 300.0 - (k >= 5 ? 1400 : 0), -300.0 + (k % 2) * 250.0, z};
      const std::string name = k % 3 == 2 ? "" : "Device " + std::to_string(k + 1);
      const std::string desc = k % 2 == 0 ? "rack " + std::to_string(k) : "";
      PObj d = work->CreateDevice(false, p, k % 7, 50.0 + 10 * (k % 3), name, desc, uint32_t(k), uint8_t(k % 4), 0, 0);
      EXPECT_NE(d, nullptr);
      for (int f = 0; f < 6; ++f)
        for (int j = 0; j < 3; ++j) {
          const std::string portName = (f + j) % 4 == 0 ? "p" + std::to_string(f) + std::to_string(j) : "";
          work->AddPort(d, uint8_t(f), uint8_t(10 + j), portName, j == 1, false);
        }
      work->UpdateSockets(d);
      work->UpdateConnPoints(d, false);
      devices.push_back(d);
    }
    for (int k = 0; k + 1 < 5; ++k)
      work->CreateWire(false, Port(devices[k], 3, 10 + k % 3), Port(devices[k + 1], 4, 10 + k % 3), uint8_t(k), uint8_t(k),
                       k % 2 == 1, 0);
    devices[1]->IsSelected = true;
    work->UpdateShadow(devices[1]);
    devices[3]->Mai->SelectPort = true;
    Port(devices[3], 1, 11)->IsSelected = true;
    devices[6]->Mai->SelectFace = true;

    for (int k = 0; k < 6; ++k) {
      const TVertex p{-900.0 + k * 350.0, 500.0, 80.0 + 40 * (k % 3)};
      PObj n = work->CreateNode(false, p, k % 7, 10.0, k % 2 == 0 ? "node " + std::to_string(k) : "", k == 5, 0, 0);
      EXPECT_NE(n, nullptr);
      if (k == 2) {
        n->IsSelected = true;
        work->UpdateShadow(n);
      }
      if (k == 5) work->AddPort(n, 2, 0, "", true, false);  // concealed: its arrow shows
    }
    work->SetShowNodes(false);
    EXPECT_NE(work->CreateLight(false, true, 2, {900, 700, 0}, 300, 0.8f, 0, 0), nullptr);
    EXPECT_NE(work->CreateDisplay(false, {1200, -700, 0}, 30.0, true, false, false, DisKndBlank, "Screen", "", "", "", 0, 0),
              nullptr);
    work->UnHideAll();
  }

  void Perspective(const TVertex& eye, const TVertex& at) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40, double(kW) / kH, 5, 30000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(eye.X, eye.Y, eye.Z, at.X, at.Y, at.Z, 0, 0, 1);
  }

  std::vector<Px> Frame(bool inOrder, const TVertex& eye, const TVertex& at) {
    work->FrameInOrder = inOrder;
    SceneState();
    Clear(0, 0, 0.2f);
    Perspective(eye, at);
    work->Draw();
    glFinish();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    return gl.ReadPixels();
  }
};

TEST_F(FrameBatchesTest, BatchedFrameLooksLikeTheFrameInListOrder) {
  BuildScene();
  struct TView {
    const char* Name;
    TVertex Eye, At;
  } views[] = {
      // Close: a device fills the view; its ports are drawn exactly.
      {"close", {-1070, -480, 90}, {-1100, -300, 50}},
      // Near: devices 50 pixels wide, ports and nodes a few.
      {"near", {-750, -750, 350}, {-800, -300, 60}},
      // Middle: devices 20 pixels wide (one square per face), ports 2, nodes 4.
      {"middle", {-600, -1400, 900}, {-500, -200, 100}},
      // Far: the whole scene; devices 8 pixels wide, ports under one.
      {"far", {0, -3200, 2600}, {0, 0, 0}},
  };
  const Px clear{0, 0, 51, 255};
  for (const TView& v : views) {
    const auto reference = Frame(true, v.Eye, v.At);
    const auto batched = Frame(false, v.Eye, v.At);
    const TDiff d = Compare(reference, batched, clear);
    EXPECT_GT(d.Drawn, kW * kH / 3) << v.Name << ": the scene fills the view";
    // Measured: at most 0.05 and 0.0005; a missing label or a box with its picture turned wrongly
    // exceeds these.
    EXPECT_LE(d.Mean, 0.15) << v.Name;
    EXPECT_LE(d.Off, 0.0015) << v.Name;
    if (HasFailure()) SavePicture(std::string("frame_batches_") + v.Name);
  }
}

// Far boxes and coarse nodes are drawn from arrays filled on the CPU, grouped by texture and by
// colour: rows of small devices of three types (each its own picture, all four turns of it) and
// nodes of every colour, seen from above and from a slant, must look as the lists draw them.
TEST_F(FrameBatchesTest, FarBoxesAndNodesKeepTheirPlaceTextureAndColour) {
  // A picture per type, no two alike and none symmetric: four coloured quarters.
  work->Shell.LoadDevTexture = [](uint32_t uid) -> uint32_t {
    const unsigned char q[4][3] = {{255, 40, 40}, {40, 255, 40}, {40, 40, 255}, {250, 250, 60}};
    std::vector<unsigned char> px(16 * 16 * 3);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const int k = (int(y >= 8) * 2 + int(x >= 8) + int(uid)) % 4;
        for (int c = 0; c < 3; ++c) px[(y * 16 + x) * 3 + c] = q[k][c] / (1 + int(uid % 2));
      }
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 16, 16, 0, GL_RGB, GL_UNSIGNED_BYTE, px.data());
    return t;
  };
  MakeFloor({0, 0, 0}, 3000, 3000, 3, 1, "Ground");
  for (int k = 0; k < 48; ++k) {
    const TVertex p{-1100.0 + (k % 8) * 300.0, -1000.0 + (k / 8) * 220.0, 0};
    EXPECT_NE(work->CreateDevice(false, p, k % 7, 40.0 + 10 * (k % 3), "", "", uint32_t(1 + k % 3), uint8_t(k / 3 % 4), 0, 0),
              nullptr);
  }
  for (int k = 0; k < 42; ++k)
    EXPECT_NE(work->CreateNode(false, {-1000.0 + (k % 14) * 150.0, 400.0 + (k / 14) * 200.0, 60.0 + 30 * (k % 4)}, k % 7,
                               10.0, "", false, 0, 0),
              nullptr);
  struct TView {
    const char* Name;
    TVertex Eye, At;
  } views[] = {
      // Boxes 25 to 30 pixels wide.
      {"above", {0, -300, 3400}, {0, -150, 0}},
      // Nodes 8 to 20 pixels wide, at their middle levels.
      {"nodes", {-600, 100, 380}, {-600, 600, 60}},
      // Far: boxes 8 to 20 pixels, nodes at the coarsest levels.
      {"slant", {0, -3400, 2400}, {0, 0, 0}},
  };
  const Px clear{0, 0, 51, 255};
  for (const TView& v : views) {
    const bool save = std::getenv("VX_SAVE_FRAMES") != nullptr;
    const auto reference = Frame(true, v.Eye, v.At);
    if (save) SavePicture(std::string("far_batches_reference_") + v.Name);
    const auto batched = Frame(false, v.Eye, v.At);
    const TDiff d = Compare(reference, batched, clear);
    EXPECT_GT(d.Drawn, kW * kH / 3) << v.Name;
    // Measured: at most 0.046 and 0.0005; every box's picture turned once more, or each group of
    // nodes drawn in the next group's colour, exceeds these.
    EXPECT_LE(d.Mean, 0.15) << v.Name;
    EXPECT_LE(d.Off, 0.0015) << v.Name;
    if (HasFailure() || save) SavePicture(std::string("far_batches_") + v.Name);
  }
}

// The frame skips the ports of objects it found without port labels: a port renamed as the port
// menu renames it, or a named port added later, must still get its label, and an emptied name
// must lose it.
TEST_F(FrameBatchesTest, PortLabelsFollowRenamesAndNewPorts) {
  MakeFloor({0, 0, 0}, 2000, 2000, 3, 1, "Ground");
  PObj d = work->CreateDevice(false, {0, 0, 0}, 2, 60.0, "", "", 0, 0, 0, 0);
  ASSERT_NE(d, nullptr);
  PPort top = work->AddPort(d, 0, 12, "", false, false);
  ASSERT_NE(top, nullptr);
  work->UpdateSockets(d);
  work->UpdateConnPoints(d, false);
  const TVertex eye{350, -800, 450}, at{0, 0, 100};
  const Px clear{0, 0, 51, 255};
  const auto unnamed = Frame(false, eye, at);  // the frame now knows the device has no named port
  auto differs = [&](const std::vector<Px>& a, const std::vector<Px>& b) { return Compare(a, b, clear).Off * kW * kH; };

  work->SetPortName(top, "Feed");
  const auto renamed = Frame(false, eye, at);
  EXPECT_GE(differs(unnamed, renamed), 15) << "the renamed port's label shows";
  const TDiff same = Compare(Frame(true, eye, at), renamed, clear);
  EXPECT_LE(same.Mean, 0.15);
  EXPECT_LE(same.Off, 0.0015);
  if (HasFailure() || std::getenv("VX_SAVE_FRAMES")) SavePicture("port_label_renamed");

  work->SetPortName(top, "");
  EXPECT_EQ(Compare(unnamed, Frame(false, eye, at), clear).Mean, 0) << "the emptied name leaves no label";

  // A named port added after the frame's count, on the face towards the eye.
  ASSERT_NE(work->AddPort(d, 2, 12, "Drain", false, false), nullptr);
  work->UpdateSockets(d);
  work->UpdateConnPoints(d, false);
  const auto added = Frame(false, eye, at);
  EXPECT_GE(differs(unnamed, added), 15) << "the added port's label shows";
  const TDiff same2 = Compare(Frame(true, eye, at), added, clear);
  EXPECT_LE(same2.Mean, 0.15);
  EXPECT_LE(same2.Off, 0.0015);
  if (HasFailure()) SavePicture("port_label_added");
}

}  // namespace
