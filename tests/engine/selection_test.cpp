#include "engine/view/selection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/gl/gl.h"
#include "engine/gl/vector.h"
#include "tests/support/gl_context.h"

namespace {

constexpr int kSize = 200;

TVertex V(double x, double y, double z) { return {x, y, z}; }

TDetection Sphere(const TVertex& pos, double r) {
  TShapeSphere s;
  s.ObjPos = pos;
  s.Sphere.Radius = r;
  cSelection::UpdateObjectPoints(s);
  return cSelection::CreateDetectionShape(s);
}

// A device's box: Pos at the bottom centre, faces top, +Y, -Y, +X, -X, bottom.
TShapePrism BoxShape(const TVertex& pos, double r) {
  TShapePrism p;
  p.ObjPos = pos;
  const double h = 2 * r;
  const TVertex c[6] = {V(0, 0, h), V(0, r, r), V(0, -r, r), V(r, 0, r), V(-r, 0, r), V(0, 0, 0)};
  const TVertex pts[6][4] = {
      {V(-r, -r, h), V(r, -r, h), V(r, r, h), V(-r, r, h)},
      {V(-r, r, h), V(r, r, h), V(r, r, 0), V(-r, r, 0)},
      {V(-r, -r, 0), V(r, -r, 0), V(r, -r, h), V(-r, -r, h)},
      {V(r, -r, 0), V(r, r, 0), V(r, r, h), V(r, -r, h)},
      {V(-r, -r, 0), V(-r, r, 0), V(-r, r, h), V(-r, -r, h)},
      {V(-r, -r, 0), V(r, -r, 0), V(r, r, 0), V(-r, r, 0)},
  };
  for (int f = 0; f < 6; ++f) {
    p.DeltaPos[f] = c[f];
    for (int k = 0; k < 4; ++k) p.DeltaPts[f][k] = pts[f][k];
  }
  cSelection::UpdateObjectPoints(p);
  return p;
}

// A square of side 2R centred on L with normal N, edges along N x A and its perpendicular; the border
// points are the middles of the edges, each with the direction into the square.
TShapePlane PlaneShape(const TVertex& L, const TVertex& N, const TVertex& A, double R, bool single) {
  const TVertex U = VecNormalize(VecCross(N, A));
  const TVertex W = VecNormalize(VecCross(U, N));
  TShapePlane p;
  p.ObjPos = L;
  p.DeltaPts[0] = VecScale(U, R);
  p.DeltaPts[1] = VecScale(W, -R);
  p.DeltaPts[2] = VecScale(U, -R);
  p.DeltaPts[3] = VecScale(W, R);
  p.Plane.Normal = N;
  p.Plane.Sides[0] = VecNegate(U);
  p.Plane.Sides[1] = W;
  p.Plane.Sides[2] = U;
  p.Plane.Sides[3] = VecNegate(W);
  p.SingleSide = single;
  cSelection::UpdateObjectPoints(p);
  return p;
}

TShapePlane Horizontal(double z, double r, bool single = true) {
  return PlaneShape(V(0, 0, z), V(0, 0, 1), V(0, 1, 0), r, single);
}

struct TEvent {
  bool Click = false;
  void* Ref = nullptr;
  uint8_t Type = 0;
  TVertex Pos;
  double Dis = 0;
  TMouseButton Button = mbNone;
  bool Selected = false;
};

// A camera 1000 above the origin looking straight down (+Y up on the screen), 45 degrees of view.
class SelectionTest : public testing::Test {
 protected:
  THeadlessGl gl{kSize, kSize};
  cSelection sel;
  TGlView view;
  std::vector<TEvent> events;
  // Records the shapes stand for.
  int a = 0, b = 0, c = 0;
  int mx = -1, my = -1;  // where the pointer is

  void SetUp() override {
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    view.Width = kSize;
    view.Height = kSize;
    glViewport(0, 0, kSize, kSize);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 1.0, 1.0, 20000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(0, 0, 1000, 0, 0, 0, 0, 1, 0);
    sel.Init();
    sel.OnPointedObject = [this](void* ref, uint8_t type, const TVertex& pos, double dis, TMouseButton btn,
                                 bool selected) {
      events.push_back({false, ref, type, pos, dis, btn, selected});
    };
    sel.OnClickedObject = [this](void* ref, uint8_t type, const TVertex& pos, double dis, TMouseButton btn) {
      events.push_back({true, ref, type, pos, dis, btn, false});
    };
  }

  // Mouse pixel (from the top left) of a scene point.
  static void Project(const TVertex& p, int& mx, int& my) {
    GLdouble mv[16], pr[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetIntegerv(GL_VIEWPORT, vp);
    double wx, wy, wz;
    gluProject(p.X, p.Y, p.Z, mv, pr, vp, &wx, &wy, &wz);
    mx = static_cast<int>(std::lround(wx));
    my = static_cast<int>(std::lround(vp[3] - wy));
  }

  void Frame() {
    sel.Update();
    sel.Draw(view);
  }
  void PointAt(int x, int y) {
    MoveTo(x, y);
    Frame();
  }
  void MoveTo(int x, int y) {
    mx = x;
    my = y;
    sel.MouseMove(x, y);
  }
  void PointAt(const TVertex& p) {
    int x, y;
    Project(p, x, y);
    PointAt(x, y);
  }
  // Press and release at the pointer's pixel, then one frame.
  void Click(TMouseButton btn = mbLeft) {
    sel.MouseDown(mx, my, btn);
    sel.MouseUp(mx, my, btn, true);
    Frame();
  }
  // What a click at the pixel reports: settles the pointer first, then clicks.
  void* PickAt(int x, int y) {
    PointAt(x, y);
    PointAt(x, y);
    events.clear();
    Click();
    for (const TEvent& e : events)
      if (e.Click) return e.Ref;
    return nullptr;
  }
  void* PickAt(const TVertex& p) {
    int x, y;
    Project(p, x, y);
    return PickAt(x, y);
  }
};

// ---- The mouse ray

TEST_F(SelectionTest, ClickOnTopFaceCentreOfDeviceHitsIt) {
  sel.AddObject(&a, KndDevice, false, cSelection::CreateDetectionShape(BoxShape(V(0, 0, 0), 50)));
  int x, y;
  Project(V(0, 0, 100), x, y);
  EXPECT_EQ(x, kSize / 2);
  PointAt(x, y);
  EXPECT_TRUE(events.empty()) << "a newly pointed shape is reported from the next frame on";
  events.clear();
  Click();
  ASSERT_EQ(events.size(), 1u);
  const TEvent& e = events[0];
  EXPECT_TRUE(e.Click);
  EXPECT_EQ(e.Ref, &a);
  EXPECT_EQ(e.Type, KndDevice);
  EXPECT_EQ(e.Button, mbLeft);
  EXPECT_NEAR(e.Pos.X, 0, 3.0);
  EXPECT_NEAR(e.Pos.Y, 0, 3.0);
  EXPECT_NEAR(e.Pos.Z, 100, 1e-6);
  EXPECT_NEAR(e.Dis, 899.0, 1.0);  // from the near point (eye 1000, near plane 1)
}

TEST_F(SelectionTest, EdgeOfDeviceBoxHitsFivePixelsInsideAndMissesFivePixelsOutside) {
  sel.AddObject(&a, KndDevice, false, cSelection::CreateDetectionShape(BoxShape(V(0, 0, 0), 50)));
  struct Case {
    TVertex edge;  // middle of an edge of the top face
    int dx, dy;    // outward pixel direction
  } cases[] = {{V(50, 0, 100), 1, 0}, {V(-50, 0, 100), -1, 0}, {V(0, 50, 100), 0, -1}, {V(0, -50, 100), 0, 1}};
  for (const Case& c : cases) {
    int x, y;
    Project(c.edge, x, y);
    EXPECT_EQ(PickAt(x - 5 * c.dx, y - 5 * c.dy), &a) << x << "," << y;
    EXPECT_EQ(PickAt(x + 5 * c.dx, y + 5 * c.dy), nullptr) << x << "," << y;
  }
}

TEST_F(SelectionTest, NearerShapeWinsWhateverTheOrder) {
  // A node below a device, then the same pair registered the other way round.
  for (bool nodeFirst : {true, false}) {
    sel.DeleteAllObjects();
    if (nodeFirst) sel.AddObject(&b, KndNode, false, Sphere(V(0, 0, 0), 30));
    sel.AddObject(&a, KndDevice, false, cSelection::CreateDetectionShape(BoxShape(V(0, 0, 100), 50)));
    if (!nodeFirst) sel.AddObject(&b, KndNode, false, Sphere(V(0, 0, 0), 30));
    EXPECT_EQ(PickAt(kSize / 2, kSize / 2), &a);
  }
}

TEST_F(SelectionTest, EqualDistancesGoToTheEarlierShape) {
  sel.AddObject(&a, KndNode, false, Sphere(V(0, 0, 0), 30));
  sel.AddObject(&b, KndNode, false, Sphere(V(0, 0, 0), 30));
  EXPECT_EQ(PickAt(kSize / 2, kSize / 2), &a);
  sel.DeleteAllObjects();
  sel.AddObject(&b, KndNode, false, Sphere(V(0, 0, 0), 30));
  sel.AddObject(&a, KndNode, false, Sphere(V(0, 0, 0), 30));
  EXPECT_EQ(PickAt(kSize / 2, kSize / 2), &b);
}

TEST_F(SelectionTest, HiddenShapesAreNotPicked) {
  sel.AddObject(&a, KndGround, false, cSelection::CreateDetectionShape(Horizontal(0, 20000)));
  sel.AddObject(&b, KndNode, false, Sphere(V(0, 0, 300), 30));
  sel.AddObject(&c, KndAux, false, cSelection::CreateDetectionShape(Horizontal(600, 5000, false)));
  EXPECT_EQ(PickAt(kSize / 2, kSize / 2), &c);
  // The drag's way: hide the auxiliary plane, then invert: only the plane is left.
  sel.HideType(true, KndAux);
  EXPECT_EQ(PickAt(kSize / 2, kSize / 2), &b);
  sel.InvertHideAll();
  EXPECT_EQ(PickAt(kSize / 2, kSize / 2), &c);
  EXPECT_TRUE(sel.FindObjByRefData(&a)->Hidden);
  sel.HideType(true, KndAux);
  EXPECT_EQ(PickAt(kSize / 2, kSize / 2), nullptr);
  sel.UnHideAll();
  sel.HideType(true, KndAux);
  sel.HideType(true, KndNode);
  EXPECT_EQ(PickAt(kSize / 2, kSize / 2), &a);
}

TEST_F(SelectionTest, SingleSidedPlaneSeenFromBehindIsNotHit) {
  struct Case {
    TVertex normal;
    bool single;
    bool hit;
  } cases[] = {{V(0, 0, 1), true, true},
               {V(0, 0, -1), true, false},
               {V(0, 0, -1), false, true},
               {V(0, 0, 1), false, true}};
  for (const Case& k : cases) {
    sel.DeleteAllObjects();
    sel.AddObject(&a, KndFloor, false,
                  cSelection::CreateDetectionShape(PlaneShape(V(0, 0, 0), k.normal, V(0, 1, 0), 200, k.single)));
    EXPECT_EQ(PickAt(kSize / 2, kSize / 2) != nullptr, k.hit) << k.normal.Z << " " << k.single;
  }
}

TEST_F(SelectionTest, ShapesBeyondPickRangeAreNotPicked) {
  // Seen from 1000 above, the ground is in range and a plane 5000 further down is not.
  sel.AddObject(&a, KndGround, false, cSelection::CreateDetectionShape(Horizontal(-4500, 20000)));
  EXPECT_EQ(PickAt(kSize / 2, kSize / 2), nullptr);
  sel.AddObject(&a, KndGround, false, cSelection::CreateDetectionShape(Horizontal(-3500, 20000)));
  EXPECT_EQ(PickAt(kSize / 2, kSize / 2), &a);
}

TEST_F(SelectionTest, FailedUnprojectionKeepsThePreviousRay) {
  sel.AddObject(&a, KndNode, false, Sphere(V(0, 0, 0), 30));
  PointAt(kSize / 2, kSize / 2);
  PointAt(kSize / 2, kSize / 2);
  events.clear();
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  const GLdouble zero[16] = {};
  glLoadMatrixd(zero);  // singular: no inverse
  glMatrixMode(GL_MODELVIEW);
  PointAt(kSize / 2 + 40, kSize / 2 + 40);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(sel.LastPointed, sel.FindObjByRefData(&a));
}

// ---- Event order

TEST_F(SelectionTest, MovingFromOneShapeToAnotherLeavesFirstThenPointsNext) {
  sel.AddObject(&a, KndNode, false, Sphere(V(-200, 0, 0), 50));
  sel.AddObject(&b, KndNode, false, Sphere(V(200, 0, 0), 50));
  PointAt(V(-200, 0, 0));
  EXPECT_TRUE(events.empty());
  PointAt(V(-200, 0, 0));
  ASSERT_EQ(events.size(), 1u);
  const TEvent onA = events[0];
  EXPECT_EQ(onA.Ref, &a);
  EXPECT_TRUE(onA.Selected);
  EXPECT_EQ(onA.Button, mbNone);
  EXPECT_NEAR(onA.Pos.Z, 50, 2.0);
  events.clear();
  PointAt(V(-200, 0, 0));
  EXPECT_TRUE(events.empty()) << "a resting pointer repeats nothing";

  PointAt(V(200, 0, 0));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Ref, &a);
  EXPECT_FALSE(events[0].Selected);
  EXPECT_EQ(events[0].Pos.X, onA.Pos.X);
  EXPECT_EQ(events[0].Dis, onA.Dis);
  events.clear();
  PointAt(V(200, 0, 0));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Ref, &b);
  EXPECT_TRUE(events[0].Selected);

  // A click released in the frame in which the pointed shape changes waits for the next frame,
  // which reports the new shape pointed and then clicked.
  events.clear();
  int x, y;
  Project(V(-200, 0, 0), x, y);
  MoveTo(x, y);
  Click();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(events[0].Click);
  EXPECT_EQ(events[0].Ref, &b);
  EXPECT_FALSE(events[0].Selected);
  events.clear();
  Frame();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_FALSE(events[0].Click);
  EXPECT_EQ(events[0].Ref, &a);
  EXPECT_TRUE(events[0].Selected);
  EXPECT_TRUE(events[1].Click);
  EXPECT_EQ(events[1].Ref, &a);
  EXPECT_EQ(events[1].Button, mbLeft);
  events.clear();
  Frame();
  EXPECT_TRUE(events.empty()) << "the click is delivered once";

  // A click kept for a new shape is dropped when the next frame hits nothing.
  Project(V(200, 0, 0), x, y);
  MoveTo(x, y);
  Click();
  MoveTo(1, 1);  // off every shape
  events.clear();
  Frame();
  PointAt(V(200, 0, 0));
  PointAt(V(200, 0, 0));
  for (const TEvent& e : events) EXPECT_FALSE(e.Click);

  // A handler of the pointed event that deletes the shape leaves nothing to click.
  PointAt(V(-200, 0, 0));
  events.clear();
  sel.OnPointedObject = [this](void* ref, uint8_t, const TVertex&, double, TMouseButton, bool selected) {
    if (selected && ref == &b) sel.DeleteObject(&b);
  };
  Project(V(200, 0, 0), x, y);
  MoveTo(x, y);
  Click();
  Frame();
  EXPECT_EQ(sel.FindObjByRefData(&b), nullptr);
  for (const TEvent& e : events) EXPECT_FALSE(e.Click) << "clicked a deleted shape";
}

TEST_F(SelectionTest, ReleasingAHeldButtonOverAShapeFiresOnePointedEvent) {
  sel.AddObject(&a, KndNode, false, Sphere(V(0, 0, 0), 100));
  PointAt(kSize / 2, kSize / 2);
  PointAt(kSize / 2, kSize / 2);
  events.clear();
  sel.MouseDown(kSize / 2, kSize / 2, mbRight);
  PointAt(kSize / 2 + 3, kSize / 2);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].Button, mbRight);
  events.clear();
  sel.MouseUp(kSize / 2 + 3, kSize / 2, mbRight, false);  // moved since the press: no click
  Frame();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(events[0].Click);
  EXPECT_TRUE(events[0].Selected);
  EXPECT_EQ(events[0].Button, mbNone);
  events.clear();
  Frame();
  EXPECT_TRUE(events.empty());
}

TEST_F(SelectionTest, RightClickReportsRightButtonAndClicksDoNotOutliveTheFrame) {
  sel.AddObject(&a, KndNode, false, Sphere(V(0, 0, 0), 100));
  PointAt(kSize / 2, kSize / 2);
  PointAt(kSize / 2, kSize / 2);
  events.clear();
  Click(mbRight);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].Click);
  EXPECT_EQ(events[0].Button, mbRight);
  events.clear();
  Frame();
  EXPECT_TRUE(events.empty());
}

TEST_F(SelectionTest, PointerOnFirstRowOrColumnOrOutsideHitsNothing) {
  // The ground fills the whole view, so only the pointer's position can make the ray miss.
  sel.AddObject(&a, KndGround, false, cSelection::CreateDetectionShape(Horizontal(0, 20000)));
  struct Case {
    int x, y;
  } cases[] = {{0, 100}, {100, 0}, {-10, 100}, {100, kSize}, {kSize, 100}, {kSize + 30, -4}};
  for (const Case& k : cases) {
    PointAt(kSize / 2, kSize / 2);
    PointAt(kSize / 2 + 1, kSize / 2);
    events.clear();
    PointAt(k.x, k.y);
    ASSERT_EQ(events.size(), 1u) << k.x << "," << k.y;
    EXPECT_EQ(events[0].Ref, &a);
    EXPECT_FALSE(events[0].Selected);
    EXPECT_EQ(events[0].Pos.X, 0.0);
    EXPECT_EQ(events[0].Pos.Y, 0.0);
    EXPECT_EQ(events[0].Pos.Z, 0.0);
    EXPECT_EQ(events[0].Dis, 0.0);
    EXPECT_EQ(sel.LastPointed, nullptr);
  }
  EXPECT_EQ(PickAt(1, 1), &a) << "the first pixel inside the view hits";
  PointAt(kSize / 2, kSize / 2);
  events.clear();
  sel.MouseLeave();
  Frame();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_FALSE(events[0].Selected);
  EXPECT_FALSE(sel.Mouse3D.Active);
}

TEST_F(SelectionTest, PausedLayerFiresNothingAndKeepsItsClickWaiting) {
  sel.AddObject(&a, KndNode, false, Sphere(V(0, 0, 0), 100));
  PointAt(kSize / 2, kSize / 2);
  events.clear();
  sel.MouseDown(kSize / 2, kSize / 2, mbLeft);
  sel.MouseUp(kSize / 2, kSize / 2, mbLeft, true);
  sel.SetPauseSys(true);
  const int cnt = sel.FreeCnt;
  sel.MouseDown(kSize / 2, kSize / 2, mbRight);
  EXPECT_FALSE(sel.Mouse3D.RightDown);
  PointAt(0, 0);  // would leave the shape
  EXPECT_EQ(sel.FreeCnt, cnt);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(sel.Mouse3D.LeftClick);
  sel.SetPauseSys(false);
  sel.MouseMove(kSize / 2, kSize / 2);
  Frame();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_TRUE(events[0].Click);
}

// ---- Shapes come and go

TEST_F(SelectionTest, DeleteAndUpdateChangeWhatIsPicked) {
  sel.AddObject(&a, KndNode, false, Sphere(V(0, 0, 300), 30));
  sel.AddObject(&b, KndDevice, false, cSelection::CreateDetectionShape(BoxShape(V(0, 0, 0), 50)));
  sel.AddObject(nullptr, KndNode, false, Sphere(V(0, 0, 500), 30));
  EXPECT_EQ(sel.Count(), 2);
  EXPECT_EQ(PickAt(kSize / 2, kSize / 2), &a);

  sel.UpdateObjectPos(V(400, 0, 0), &a);
  EXPECT_NEAR(sel.FindObjByRefData(&a)->Detection.Sphere()->Sphere.Position.X, 400, 1e-12);
  EXPECT_EQ(PickAt(kSize / 2, kSize / 2), &b);
  sel.UpdateObjectPos(V(0, 0, 300), &a);
  EXPECT_EQ(PickAt(kSize / 2, kSize / 2), &a);

  // The device grows past the node: its new shape is the one tested.
  sel.UpdateDetectionShape(BoxShape(V(0, 0, 0), 200), &b);
  EXPECT_EQ(PickAt(kSize / 2, kSize / 2), &b);
  sel.UpdateDetectionShape(BoxShape(V(0, 0, 0), 200), &c);  // not registered: nothing
  EXPECT_EQ(sel.Count(), 2);

  sel.DeleteObject(&b);
  EXPECT_EQ(sel.FindObjByRefData(&b), nullptr);
  EXPECT_EQ(sel.Count(), 1);
  EXPECT_EQ(PickAt(kSize / 2, kSize / 2), &a);
  sel.DeleteObject(&b);
  sel.DeleteObject(nullptr);
  EXPECT_EQ(sel.Count(), 1);
  EXPECT_EQ(sel.FindObjByRefData(nullptr), nullptr);
}

TEST_F(SelectionTest, AddingAShapeForARecordReplacesItsShape) {
  sel.AddObject(&a, KndNode, false, Sphere(V(0, 0, 0), 30));
  sel.AddObject(&b, KndNode, false, Sphere(V(0, 0, 0), 30));
  sel.AddObject(&a, KndNode, false, Sphere(V(0, 0, 0), 30));
  EXPECT_EQ(sel.Count(), 2);
  EXPECT_EQ(PickAt(kSize / 2, kSize / 2), &b) << "the new shape is appended after b";
  sel.AddObject(&b, KndNode, false, Sphere(V(150, 0, 0), 30));
  EXPECT_EQ(sel.Count(), 2);
  EXPECT_EQ(PickAt(kSize / 2, kSize / 2), &a) << "b's old shape is gone";
  sel.DeleteObject(&a);
  EXPECT_EQ(PickAt(kSize / 2, kSize / 2), nullptr);
  EXPECT_EQ(PickAt(V(150, 0, 30)), &b);
}

// The owner's handle names its live shape and is cleared by every way a shape can go, so a record
// that outlives its shape never moves freed memory.
TEST_F(SelectionTest, AnOwnersHandleNamesItsShapeUntilTheShapeGoes) {
  TSolid* ha = nullptr;
  TSolid* hb = nullptr;
  sel.AddObject(&a, KndNode, false, Sphere(V(0, 0, 0), 30), &ha);
  sel.AddObject(&b, KndNode, false, Sphere(V(150, 0, 0), 30), &hb);
  ASSERT_EQ(ha, sel.FindObjByRefData(&a));
  ASSERT_EQ(hb, sel.FindObjByRefData(&b));

  // Moving through the handle is moving the registered shape.
  cSelection::UpdateSolidPos(V(-150, 0, 0), ha);
  EXPECT_EQ(PickAt(V(-150, 0, 30)), &a);
  EXPECT_EQ(PickAt(kSize / 2, kSize / 2), nullptr);
  cSelection::UpdateSolidPos(V(0, 0, 0), nullptr);  // no shape: nothing

  // A replacement takes the handle over; the old shape is gone.
  sel.AddObject(&a, KndNode, false, Sphere(V(0, 0, 0), 30), &ha);
  EXPECT_EQ(ha, sel.FindObjByRefData(&a));
  EXPECT_EQ(sel.Count(), 2);
  // A replacement without a handle leaves the old one cleared.
  sel.AddObject(&a, KndNode, false, Sphere(V(0, 0, 0), 30));
  EXPECT_EQ(ha, nullptr);

  sel.AddObject(&a, KndNode, false, Sphere(V(0, 0, 0), 30), &ha);
  sel.DeleteObject(&a);
  EXPECT_EQ(ha, nullptr);
  EXPECT_NE(hb, nullptr);
  sel.AddObject(&a, KndNode, false, Sphere(V(0, 0, 0), 30), &ha);
  sel.DeleteAllObjects();
  EXPECT_EQ(ha, nullptr);
  EXPECT_EQ(hb, nullptr);

  // A layer that goes first leaves no handle behind.
  {
    cSelection other;
    other.AddObject(&c, KndNode, false, Sphere(V(0, 0, 0), 30), &ha);
    EXPECT_NE(ha, nullptr);
  }
  EXPECT_EQ(ha, nullptr);
}

TEST_F(SelectionTest, DeletingThePointedShapeFiresNoLeaveEvent) {
  sel.AddObject(&a, KndNode, false, Sphere(V(0, 0, 0), 30));
  PointAt(kSize / 2, kSize / 2);
  PointAt(kSize / 2, kSize / 2);
  ASSERT_EQ(sel.LastPointed, sel.FindObjByRefData(&a));
  events.clear();
  sel.DeleteObject(&a);
  EXPECT_EQ(sel.LastPointed, nullptr);
  Frame();
  EXPECT_TRUE(events.empty());
  sel.AddObject(&a, KndNode, false, Sphere(V(0, 0, 0), 30));
  PointAt(kSize / 2, kSize / 2);
  sel.DeleteAllObjects();
  EXPECT_EQ(sel.LastPointed, nullptr);
  Frame();
  EXPECT_TRUE(events.empty());
}

TEST_F(SelectionTest, HandlersMayDeleteAndAddShapesFromInsideAnEvent) {
  sel.AddObject(&a, KndNode, false, Sphere(V(-200, 0, 0), 50));
  sel.AddObject(&b, KndNode, false, Sphere(V(200, 0, 0), 50));
  // Leaving a deletes b, the shape about to become the pointed one.
  sel.OnPointedObject = [this](void* ref, uint8_t, const TVertex&, double, TMouseButton, bool selected) {
    events.push_back({false, ref, 0, {}, 0, mbNone, selected});
    if (!selected && ref == &a) sel.DeleteObject(&b);
  };
  PointAt(V(-200, 0, 0));
  PointAt(V(-200, 0, 0));
  PointAt(V(200, 0, 0));
  EXPECT_EQ(sel.LastPointed, nullptr);
  EXPECT_EQ(sel.Count(), 1);
  PointAt(V(200, 0, 0));
  PointAt(V(-200, 0, 0));

  // A pointed handler deletes everything and registers a new shape; a click handler deletes the
  // clicked record and replaces the handler it runs from.
  bool once = false;
  sel.OnPointedObject = [this, &once](void* ref, uint8_t, const TVertex&, double, TMouseButton, bool selected) {
    events.push_back({false, ref, 0, {}, 0, mbNone, selected});
    if (selected && !once) {
      once = true;
      sel.DeleteAllObjects();
      sel.AddObject(&c, KndNode, false, Sphere(V(0, 0, 0), 30));
    }
  };
  sel.OnClickedObject = [this](void* ref, uint8_t, const TVertex&, double, TMouseButton) {
    events.push_back({true, ref, 0, {}, 0, mbNone, false});
    sel.DeleteObject(ref);
    sel.OnClickedObject = nullptr;
  };
  sel.AddObject(&a, KndNode, false, Sphere(V(-200, 0, 0), 50));
  events.clear();
  PointAt(V(-180, 0, 0));
  PointAt(V(-180, 0, 0));
  EXPECT_TRUE(once);
  PointAt(V(-190, 0, 0));
  EXPECT_EQ(sel.Count(), 1);
  EXPECT_NE(sel.FindObjByRefData(&c), nullptr);
  PointAt(kSize / 2, kSize / 2);
  PointAt(kSize / 2, kSize / 2);
  Click();
  EXPECT_EQ(sel.Count(), 0);
  EXPECT_EQ(sel.LastPointed, nullptr);
  EXPECT_FALSE(sel.OnClickedObject);
  ASSERT_FALSE(events.empty());
  EXPECT_TRUE(events.back().Click);
  EXPECT_EQ(events.back().Ref, &c);
  Frame();
}

TEST_F(SelectionTest, ShapeMarksAreDrawnWhenShown) {
  sel.AddObject(&a, KndNode, false, Sphere(V(0, 0, 0), 30));
  auto cyanPixels = [this] {
    int n = 0;
    for (const auto& p : gl.ReadPixels()) n += (p.R < 60 && p.G > 150 && p.B > 150);
    return n;
  };
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  Frame();
  EXPECT_EQ(cyanPixels(), 0);
  sel.SetShowObjects(true);
  Frame();
  EXPECT_GT(cyanPixels(), 0);
  EXPECT_NE(sel.MarkPointDL, 0u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// ---- The vertical search

TEST_F(SelectionTest, DetectLowerObjectFindsTheNearestFloorDeviceOrNodeBelow) {
  int floor = 0, dev = 0, node = 0, light = 0, disp = 0, port = 0;
  sel.AddObject(&floor, KndFloor, true, cSelection::CreateDetectionShape(PlaneShape(V(0, 0, 0), V(0, 0, 1), V(0, 1, 0), 500, false)));
  sel.AddObject(&dev, KndDevice, false, cSelection::CreateDetectionShape(BoxShape(V(0, 0, 0), 50)));
  sel.AddObject(&node, KndNode, false, Sphere(V(300, 0, 40), 10));
  sel.AddObject(&light, KndLight, false, Sphere(V(0, 0, 300), 20));
  sel.AddObject(&disp, KndDisplay, false, Sphere(V(300, 0, 300), 20));
  sel.AddObject(&port, KndPort, false, Sphere(V(0, 0, 150), 5));

  struct Case {
    TVertex loc;
    const void* refObj;
    uint8_t type;
    const void* want;
  } cases[] = {
      {V(0, 0, 1000), nullptr, 255, &dev},       // the device's top is nearest; light and port ignored
      {V(0, 0, 1000), &dev, 255, &floor},        // the device itself is left out
      {V(0, 0, 1000), nullptr, KndFloor, &floor},  // the hidden floor is found
      {V(0, 0, 1000), nullptr, KndNode, nullptr},
      {V(300, 0, 1000), nullptr, 255, &node},    // the display above it is ignored
      {V(300, 0, 0), nullptr, 255, &floor},      // under the node, standing on the floor
      {V(0, 0, -5), nullptr, 255, nullptr},      // below everything
      {V(600, 0, 1000), nullptr, 255, nullptr},  // beside the floor
      {V(-200, 0, 5000), nullptr, KndFloor, nullptr},  // exactly PickRange above the floor
      {V(-200, 0, 4999.5), nullptr, KndFloor, &floor},
  };
  for (const Case& k : cases) {
    void* det = &port;
    uint8_t type = 99;
    const bool found = sel.DetectLowerObject(k.loc, k.refObj, det, type, k.type);
    EXPECT_EQ(found, k.want != nullptr) << k.loc.X << "," << k.loc.Z;
    EXPECT_EQ(det, k.want) << k.loc.X << "," << k.loc.Z;
    uint8_t wantType = k.want == &floor ? KndFloor : k.want == &dev ? KndDevice : k.want == &node ? KndNode : 0;
    EXPECT_EQ(type, wantType);
  }
}

}  // namespace
