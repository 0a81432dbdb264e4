#pragma once
// A scene on a headless GL context: Init and InitProject done, the scene's default GL state set,
// a top-down orthographic view and a white light from above.
#include <gtest/gtest.h>

#include <string>

#include "engine/gl/colors.h"
#include "engine/gl/gl.h"
#include "engine/model/work.h"
#include "platform/message_box.h"
#include "platform/overlay_sink.h"
#include "tests/support/gl_context.h"

class WorkFixture : public testing::Test {
 protected:
  static constexpr int kW = 200, kH = 200;
  THeadlessGl gl{kW, kH};
  std::unique_ptr<cWork> work;

  void SetUp() override {
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    RecordedMessageBoxes().Take();
    TakeRecordedOverlayMessages();
    work = std::make_unique<cWork>();
    work->Init();
    work->InitProject();
    work->SetWinWidth(kW);
    work->SetWinHeight(kH);
    SceneState();
  }
  void TearDown() override {
    work.reset();
    RecordedMessageBoxes().Take();
    TakeRecordedOverlayMessages();
  }

  // The frame's default state: depth test and culling on, lighting on with one white light
  // shining straight down (not so bright that a glow saturates), blending off with source alpha / one, smooth shading.
  static void SceneState() {
    glViewport(0, 0, kW, kH);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_NORMALIZE);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const float pos[4] = {0, 0, 1, 0}, white[4] = {0.6f, 0.6f, 0.6f, 1}, dim[4] = {0.2f, 0.2f, 0.2f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, pos);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glLightfv(GL_LIGHT0, GL_AMBIENT, dim);
    glLightfv(GL_LIGHT0, GL_SPECULAR, dim);
    glPopMatrix();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
  }

  static void Clear(float r = 0, float g = 0, float b = 0) {
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // Looking straight down at (cx, cy) with `span` scene units across the view.
  static void TopView(double cx, double cy, double span) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-span / 2, span / 2, -span / 2, span / 2, 1, 20000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(cx, cy, 5000, cx, cy, 0, 0, 1, 0);
  }

  // Looking along +Y from far in front, at height z, in perspective.
  static void FrontView(double cx, double cy, double z) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(35, 1, 10, 20000);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(cx, cy - 1500, z + 40, cx, cy, z, 0, 0, 1);
  }

  // Writes the picture next to the test binary's folder, for a person to look at.
  void SavePicture(const std::string& name) const { gl.SavePng("work_" + name + ".png"); }

  // A device (or other kind) standing at pos, added to the scene as the object operations will.
  PObj AddObject(TKnd kind, const TVertex& pos, double rad, uint16_t id, uint16_t floorId, int colour = 0) {
    auto* o = new TObj();
    o->Kind = kind;
    o->Id = id;
    o->Pos = pos;
    o->Rad = rad;
    o->FloorId = floorId;
    o->Color = ExtColorPreset(colour);
    if (kind == KndNode) o->Mai = std::make_unique<TMai>();
    if (kind == KndLight) o->Lig = std::make_unique<TLig>();
    work->ObjList->Add(o);
    work->ObjIndex.Add(o->Id, o);
    work->CreateShadow(o);
    return o;
  }

  PFloor MakeFloor(const TVertex& c, int w, int h, int tex = 0, int col = 0, const std::string& name = "",
                   uint16_t id = 0) {
    const TFloorResult r = work->CreateFloor(false, c, w, h, tex, col, name, "", id);
    EXPECT_TRUE(FloorResultOk(r));
    work->FloorList->First();
    PFloor last = nullptr;
    for (work->FloorList->First(); !work->FloorList->Eof(); work->FloorList->Next())
      last = static_cast<PFloor>(work->FloorList->Current());
    return last;
  }
};
