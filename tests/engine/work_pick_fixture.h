#pragma once
// A scene with its picking layer bound, seen from straight above, and a mouse that moves, clicks
// and drags through the real per-frame ray (gluUnProject of this frame's matrices).
#include <cmath>

#include "base/support.h"
#include "engine/gl/glview.h"
#include "engine/gl/vector.h"
#include "engine/view/selection.h"
#include "tests/engine/work_fixture.h"

class WorkPickFixture : public WorkFixture {
 protected:
  cSelection layer;
  TGlView view;
  // The top view: centred on the origin, kSpan units across the 200 pixels.
  static constexpr double kSpan = 1000.0;
  static constexpr double kUnitsPerPixel = kSpan / kW;
  bool perspective = false;

  void SetUp() override {
    Selection = &layer;
    layer.Init();
    view.Width = kW;
    view.Height = kH;
    ProjectModified.store(false);
    ModifierKeys.store(0);
    WorkFixture::SetUp();
  }
  void TearDown() override {
    WorkFixture::TearDown();
    Selection = nullptr;
    ProjectModified.store(false);
    ModifierKeys.store(0);
  }

  // Pixel (from the top left) of a scene point seen from above.
  static int PixelX(double x) { return static_cast<int>(std::lround(kW / 2.0 + x / kUnitsPerPixel)); }
  static int PixelY(double y) { return static_cast<int>(std::lround(kH / 2.0 - y / kUnitsPerPixel)); }

  // One frame as the shell draws it: the pick first, then the scene.
  void Frame() {
    Clear();
    if (perspective) FrontView(0, 0, 50);
    else TopView(0, 0, kSpan);
    layer.Draw(view);
    work->Draw();
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Points at the pixel long enough for the layer to report it.
  void PointAt(int x, int y) {
    layer.MouseMove(x, y);
    Frames(2);
  }
  void Click(int x, int y, TMouseButton b = mbLeft) {
    PointAt(x, y);
    layer.MouseDown(x, y, b);
    layer.MouseUp(x, y, b, true);
    Frame();
  }
  void ClickAt(double sx, double sy, TMouseButton b = mbLeft) { Click(PixelX(sx), PixelY(sy), b); }

  // A floor under the whole view, its top at z.
  PFloor BigFloor(double z = 0) { return MakeFloor({0, 0, z}, 1000, 1000, 0, 6, "", 0); }

  PObj Device(const TVertex& p, int colour = 0, const std::string& name = "") {
    return work->CreateDevice(false, p, colour, DeviceSize, name, "", 0, 0, 0, 0);
  }
  PObj Node(const TVertex& p) { return work->CreateNode(false, p, 1, NodeSize, "", false, 0, 0); }

  // A real port brought up to date the way the project reader does it.
  PPort Port(PObj o, uint8_t face, uint8_t pos, bool selected = false) {
    PPort p = work->AddPort(o, face, pos, "", false, false);
    EXPECT_NE(p, nullptr);
    work->UpdateSockets(o);
    work->UpdateConnPoints(o, false);
    work->UpdatePortShapes(o);
    if (p) p->IsSelected = selected;
    return p;
  }
};
