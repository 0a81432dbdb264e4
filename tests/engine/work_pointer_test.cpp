// Clicks and drags in the editing actions, through the picking layer's real per-frame ray.
#include <cmath>
#include <memory>

#include "engine/gl/font.h"
#include "engine/gl/vector.h"
#include "engine/gl/vertex.h"
#include "engine/view/camera.h"
#include "tests/engine/work_pick_fixture.h"

namespace {

class PointerTest : public WorkPickFixture {
 protected:
  // Selects the objects, enters the move action and presses `b` on the first one: the drag is
  // armed, then the auxiliary plane is under the pointer and the drag starts there.
  void StartDrag(std::initializer_list<PObj> objs, TMouseButton b = mbLeft) {
    work->UnHideAll();
    for (PObj o : objs) {
      o->IsSelected = true;
      work->SelListAdd(o);
    }
    work->Act = ActMoveObj;
    const PObj lead = *objs.begin();
    x = PixelX(lead->Pos.X);
    y = PixelY(lead->Pos.Y);
    PointAt(x, y);
    layer.MouseDown(x, y, b);
    MoveBy(1, 0);  // a moving pointer is reported: this frame arms the drag, only the plane is pickable
    ASSERT_TRUE(work->TrackInfo.Prepare);
    Frames(2);  // the plane becomes the pointed shape, then the drag starts on it
    ASSERT_TRUE(work->TrackInfo.Active);
  }
  void MoveBy(int dx, int dy) {
    x += dx;
    y += dy;
    layer.MouseMove(x, y);
    Frame();
  }
  int x = 0, y = 0;
};

TEST_F(PointerTest, ACreateClickPlacesADeviceWithThePanelsValuesAtThePickedPoint) {
  PFloor f = BigFloor(40);
  work->Shell.CreateParams = [] {
    TCreateParams p;
    p.DevName = "Switch";
    p.DevDesc = "Core";
    p.DevColorId = 2;
    p.DevTexRot = 3;
    p.DevUID = 0x10002;
    p.NodeLabel = "J1";
    p.NodeConcealable = false;
    return p;
  };
  work->Act = ActCreateDevice;
  work->HideExceptFloors();

  // The pin shows from the second pointed event on the floor.
  PointAt(PixelX(100), PixelY(-50));
  layer.MouseMove(PixelX(100) + 1, PixelY(-50));
  Frame();
  EXPECT_TRUE(work->TrackInfo.Active);
  EXPECT_EQ(work->TrackInfo.RefData, f);
  EXPECT_NEAR(work->TrackInfo.ActPoint.Z, 40, 1e-6);

  ClickAt(100, -50);
  ASSERT_EQ(work->ObjList->Count(), 1);
  work->ObjList->First();
  auto* d = static_cast<PObj>(work->ObjList->Current());
  EXPECT_EQ(d->Kind, KndDevice);
  EXPECT_NEAR(d->Pos.X, 100, kUnitsPerPixel);
  EXPECT_NEAR(d->Pos.Y, -50, kUnitsPerPixel);
  EXPECT_NEAR(d->Pos.Z, 40, 1e-6);
  EXPECT_EQ(d->Rad, DeviceSize);
  EXPECT_EQ(d->Name, "Switch");
  EXPECT_EQ(d->Description, "Core");
  EXPECT_EQ(d->Color.Id, 2);
  EXPECT_EQ(d->TexRot, 3);
  EXPECT_EQ(d->UID, 0x10002u);
  EXPECT_EQ(d->FloorId, f->Id);
  EXPECT_NE(d->Shadow, nullptr);
  EXPECT_TRUE(ProjectModified.load());
  EXPECT_TRUE(layer.FindObjByRefData(d)->Hidden) << "not pickable while creating";

  work->Act = ActCreateNode;
  ClickAt(-200, 100);
  ASSERT_EQ(work->ObjList->Count(), 2);
  work->ObjList->MoveToI(1);
  auto* n = static_cast<PObj>(work->ObjList->Current());
  EXPECT_EQ(n->Kind, KndNode);
  EXPECT_NEAR(n->Pos.Z, 90, 1e-6) << "50 above the clicked point";
  EXPECT_EQ(n->Name, "J1");
  EXPECT_FALSE(n->Mai->Concealable);
}

TEST_F(PointerTest, DeleteModeClickDeletesAndARightClickSchedulesOneMenu) {
  BigFloor();
  PObj a = Device({0, 0, 0});
  PObj b = Device({250, 0, 0});
  work->UnHideAll();
  int menus = 0;
  work->OnMenu = [&] { ++menus; };
  ClickAt(250, 0, mbRight);
  EXPECT_TRUE(b->IsSelected) << "a right click selects the device";
  EXPECT_TRUE(work->MenuInfo.Scheduled);
  EXPECT_EQ(work->MenuInfo.RefData, b);
  EXPECT_EQ(work->MenuInfo.Point.X, PixelX(250));
  work->ProcessPostSel();
  work->ProcessPostSel();
  EXPECT_EQ(menus, 1);
  EXPECT_FALSE(work->MenuInfo.Scheduled);

  work->Act = ActDeleteObj;
  const uint16_t aId = a->Id;
  ClickAt(0, 0);
  EXPECT_EQ(work->FindObjectById(aId), nullptr);
  EXPECT_TRUE(ProjectModified.load());
  ASSERT_EQ(work->ObjList->Count(), 1);

  work->Act = ActNone;
  work->DeselectAll();
  EXPECT_FALSE(b->IsSelected);
  EXPECT_TRUE(work->SelList.empty());
  EXPECT_DOUBLE_EQ(b->Shadow->FScale, cWork::ShadowScale(KndDevice, 0) * b->Shadow->Radio);
}

TEST_F(PointerTest, AHiddenConcealableNodeIgnoresLeftClicksButNotTheMenu) {
  PObj n = work->CreateNode(false, {0, 0, 50}, 0, NodeSize, "", true, 0, 0);
  work->SetShowNodes(false);
  work->UnHideAll();
  ClickAt(0, 0);
  EXPECT_FALSE(n->IsSelected);
  ClickAt(0, 0, mbRight);
  EXPECT_TRUE(n->IsSelected);
  EXPECT_TRUE(work->MenuInfo.Scheduled);
}

TEST_F(PointerTest, HorizontalDragFollowsThePointerUnderTheAxisLocks) {
  struct Case {
    const char* what;
    uint16_t mods;
    bool xMoves, yMoves;
  } const cases[] = {
      {"no key", 0, true, true},
      {"Ctrl keeps X", ModCtrl, false, true},
      {"Shift keeps Y", ModShift, true, false},
      {"Ctrl wins over Shift", ModCtrl | ModShift, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    work->DestroyProject();
    work->InitProject();
    BigFloor();
    PObj a = Device({0, 0, 0});
    PObj b = Device({-200, 100, 0});
    StartDrag({a, b});
    ModifierKeys.store(c.mods);
    MoveBy(10, -8);  // 50 units along +X, 40 along +Y
    ModifierKeys.store(0);
    // A kept coordinate is kept exactly; a moved one follows the unprojected pointer.
    EXPECT_NEAR(a->Pos.X, c.xMoves ? 50 : 0, c.xMoves ? 1e-3 : 0);
    EXPECT_NEAR(a->Pos.Y, c.yMoves ? 40 : 0, c.yMoves ? 1e-3 : 0);
    EXPECT_NEAR(a->Pos.Z, 0, 1e-6);
    EXPECT_NEAR(b->Pos.X - a->Pos.X, -200, 1e-6) << "the selection moves together";
    EXPECT_NEAR(b->Pos.Y - a->Pos.Y, 100, 1e-6);
    EXPECT_NEAR(layer.FindObjByRefData(a)->Detection.Prism()->ObjPos.X, a->Pos.X, 1e-9) << "the shape follows";
    EXPECT_NEAR(a->Shadow->Pos.X, a->Pos.X, 1e-9) << "the shadow follows";

    // Release: the drag ends where the objects are; everything is pickable again.
    layer.MouseUp(x, y, mbLeft, false);
    Frame();
    EXPECT_FALSE(work->Dragging());
    EXPECT_FALSE(work->HasAuxPlane());
    EXPECT_EQ(layer.FindObjByRefData(&work->AuxPlane), nullptr);
    EXPECT_FALSE(layer.FindObjByRefData(a)->Hidden);
    EXPECT_FALSE(work->CancelMoveAndUndo()) << "nothing runs after the release";
  }
}

// While a drag runs, the leading object's position and bearing are written above it in white.
TEST_F(PointerTest, ADragShowsThePositionTextOfTheLeadingObject) {
  ASSERT_TRUE(BuildFont(TGlFont{}));
  MakeFloor({0, 0, 0}, 1000, 1000, 0, 2 /* blue: white text stands out */);
  PObj a = Device({0, 0, 0});
  auto whiteText = [&] {
    // The text starts at the object's pixel and runs to the right, a line high.
    int n = 0;
    const int gx = PixelX(a->Pos.X), gy = kH - PixelY(a->Pos.Y);
    for (int y = gy - 2; y < gy + 12; ++y)
      for (int px = gx + 15; px < kW; ++px) {
        const auto p = gl.At(px, y);
        n += p.R > 200 && p.G > 200 && p.B > 200;
      }
    return n;
  };
  Frame();
  EXPECT_EQ(whiteText(), 0);
  StartDrag({a});
  MoveBy(6, 0);
  ASSERT_TRUE(work->Dragging());
  EXPECT_GT(whiteText(), 30) << "no position text during the drag";
  layer.MouseUp(x, y, mbLeft, false);
  Frame();
  EXPECT_EQ(whiteText(), 0) << "the text stays after the drag";
  KillFont();
}

TEST_F(PointerTest, EscapePutsTheSelectionBackAndSaysSo) {
  BigFloor();
  PObj a = Device({0, 0, 0});
  PObj b = Device({100, 200, 0});
  const TVertex a0 = a->Pos, b0 = b->Pos;
  TakeRecordedOverlayMessages();
  StartDrag({a, b});
  const auto start = TakeRecordedOverlayMessages();
  ASSERT_EQ(start.size(), 3u);
  EXPECT_EQ(start[0].Text, "Horizontal displacement, 2 objects");
  EXPECT_EQ(start[2].Text, "Use <ESCAPE> to cancel displacement");
  MoveBy(20, 20);
  ASSERT_GT(VecDistance(a->Pos, a0), 50);

  EXPECT_TRUE(work->CancelMoveAndUndo());
  EXPECT_NEAR(VecDistance(a->Pos, a0), 0, 1e-6);
  EXPECT_NEAR(VecDistance(b->Pos, b0), 0, 1e-6);
  const auto msgs = TakeRecordedOverlayMessages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].Text, "Displacement canceled");
  EXPECT_FLOAT_EQ(msgs[0].Color.R, 1.0f);
  EXPECT_FLOAT_EQ(msgs[0].Color.G, 0.2f);
  EXPECT_FALSE(work->HasAuxPlane());
  EXPECT_FALSE(layer.Mouse3D.LeftDown) << "the held button no longer counts";

  // The button is still physically down: no new drag starts, nothing moves.
  MoveBy(10, 0);
  EXPECT_FALSE(work->Dragging());
  EXPECT_NEAR(VecDistance(a->Pos, a0), 0, 1e-6);
  EXPECT_FALSE(work->CancelMoveAndUndo());
  EXPECT_TRUE(TakeRecordedOverlayMessages().empty());
}

TEST_F(PointerTest, EscapeAlsoEndsADragThatHasNotMovedYet) {
  BigFloor();
  PObj a = Device({0, 0, 0});
  work->UnHideAll();
  a->IsSelected = true;
  work->SelListAdd(a);
  work->Act = ActMoveObj;
  PointAt(PixelX(0), PixelY(0));
  layer.MouseDown(PixelX(0), PixelY(0), mbLeft);
  layer.MouseMove(PixelX(0) + 1, PixelY(0));
  Frame();
  ASSERT_TRUE(work->TrackInfo.Prepare);
  ASSERT_FALSE(work->TrackInfo.Active);
  EXPECT_TRUE(work->CancelMoveAndUndo());
  EXPECT_FALSE(work->Dragging());
  EXPECT_FALSE(work->HasAuxPlane());
  EXPECT_FALSE(layer.FindObjByRefData(a)->Hidden) << "every shape is pickable again";
  EXPECT_EQ(a->Pos.X, 0);
}

TEST_F(PointerTest, ADragWithNothingSelectedMovesNothing) {
  BigFloor();
  PObj a = Device({0, 0, 0});
  work->UnHideAll();
  work->Act = ActMoveObj;
  PointAt(PixelX(0), PixelY(0));
  layer.MouseDown(PixelX(0), PixelY(0), mbLeft);
  layer.MouseMove(PixelX(0) + 1, PixelY(0));
  Frames(3);
  EXPECT_TRUE(ProjectModified.load());
  EXPECT_FALSE(work->Dragging());
  EXPECT_FALSE(work->HasAuxPlane());
  EXPECT_EQ(a->Pos.X, 0);
}

TEST_F(PointerTest, DeletingDuringADragEndsItAndLeavesNoReference) {
  BigFloor();
  PObj a = Device({0, 0, 0});
  PObj b = Device({200, 0, 0});
  PObj keep = Device({-300, 0, 0});
  StartDrag({a, b});
  MoveBy(5, 5);
  work->DeleteSelected();
  EXPECT_EQ(work->ObjList->Count(), 1);
  EXPECT_TRUE(work->SelList.empty());
  EXPECT_FALSE(work->Dragging());
  EXPECT_EQ(work->TrackInfo.RefData, nullptr);
  EXPECT_FALSE(work->HasAuxPlane());
  EXPECT_EQ(layer.Count(), 1 /* ground */ + 1 /* floor */ + 1);
  EXPECT_FALSE(layer.FindObjByRefData(keep)->Hidden);
  // The mouse goes on moving with the button held and is released: nothing refers to the dead.
  MoveBy(10, 10);
  MoveBy(10, 10);
  layer.MouseUp(x, y, mbLeft, false);
  Frames(2);
  EXPECT_FALSE(work->CancelMoveAndUndo());
  EXPECT_EQ(keep->Pos.X, -300);
}

// Every wire with an end on a dragged object is re-routed once per step, after all have moved, so
// it ends where both its ends are now; its points are rebuilt whole, however their number changes.
// The ports' picking spheres follow through the ports' own handles, and deleting a dragged device
// with its ports and wires mid-drag leaves nothing that a later step could touch.
TEST_F(PointerTest, EachDragStepReroutesEveryTouchedWireToWhereBothItsEndsAre) {
  BigFloor();
  PObj a = Device({0, 0, 0});
  PObj b = Device({200, 0, 0});
  PObj c = Device({-300, 100, 0});  // stays
  PPort pa = Port(a, 3, 12), pb = Port(b, 4, 12);
  PPort pa2 = Port(a, 4, 12), pc = Port(c, 3, 12);
  PPort pa1 = Port(a, 1, 12), pb1 = Port(b, 1, 12);
  PWire both = work->CreateWire(false, pa, pb, 1, 0, false, 0);
  PWire one = work->CreateWire(false, pa2, pc, 2, 0, false, 0);
  PWire twin = work->CreateWire(false, pa1, pb1, 3, 0, true, 0);  // both ends facing +Y, reversed
  ASSERT_TRUE(both && one && twin);
  work->ShowPortSelector(true, a);
  work->ShowPortSelector(true, b);

  auto expectRouted = [](PWire w) {
    cPointList want;
    const TPort* p1 = w->ReversePath ? w->Prt2 : w->Prt1;
    const TPort* p2 = w->ReversePath ? w->Prt1 : w->Prt2;
    BuildWirePath(p1->Conn, AxisVector(p1->FaceId), p2->Conn, AxisVector(p2->FaceId), &want);
    ASSERT_EQ(w->Points.Size(), want.Size());
    for (size_t i = 0; i < want.Size(); ++i) {
      EXPECT_NEAR(w->Points[i].X, want[i].X, 1e-9) << i;
      EXPECT_NEAR(w->Points[i].Y, want[i].Y, 1e-9) << i;
      EXPECT_NEAR(w->Points[i].Z, want[i].Z, 1e-9) << i;
    }
  };
  auto expectShapesFollow = [&](PObj o) {
    EXPECT_EQ(o->Shape, layer.FindObjByRefData(o));
    cList& ports = o->Mai->PortList;
    for (ports.First(); !ports.Eof(); ports.Next()) {
      auto* p = static_cast<PPort>(ports.Current());
      ASSERT_EQ(p->Shape, layer.FindObjByRefData(p));
      ASSERT_NE(p->Shape, nullptr);
      EXPECT_NEAR(p->Shape->Detection.Sphere()->Sphere.Position.X, p->Conn.X, 1e-9);
      EXPECT_NEAR(p->Shape->Detection.Sphere()->Sphere.Position.Y, p->Conn.Y, 1e-9);
    }
  };

  StartDrag({a, b});
  // Steps that stretch, cross and shorten the wires: c comes to lie on the far side of a.
  const int steps[][2] = {{10, 0}, {-30, 12}, {-60, -25}, {45, 40}, {2, -1}};
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "step " << s[0] << "," << s[1]);
    const TVertex before = a->Pos;
    MoveBy(s[0], s[1]);
    ASSERT_GT(std::fabs(a->Pos.X - before.X) + std::fabs(a->Pos.Y - before.Y), 1.0) << "the step moved";
    for (PWire w : {both, one, twin}) expectRouted(w);
    expectShapesFollow(a);
    expectShapesFollow(b);
  }
  EXPECT_NEAR(pc->Conn.X, c->Pos.X + 55, 1e-9) << "the still end stays";

  // Hiding a's port selector takes its ports' shapes; the handles go with them and the next step
  // moves the ports without them.
  work->ShowPortSelector(false, a);
  EXPECT_EQ(pa->Shape, nullptr);
  EXPECT_EQ(layer.FindObjByRefData(pa), nullptr);
  MoveBy(7, 3);
  expectRouted(both);
  work->ShowPortSelector(true, a);
  expectShapesFollow(a);

  // b goes with its ports and wires while the button is held (the drag ends); a drag of a alone
  // afterwards touches nothing of b.
  ASSERT_EQ(work->DeleteObj(b), 1);
  EXPECT_EQ(pa->Wire, nullptr);
  EXPECT_FALSE(work->Dragging());
  MoveBy(10, 10);
  layer.MouseUp(x, y, mbLeft, false);
  Frames(2);
  StartDrag({a});
  MoveBy(-20, 15);
  MoveBy(5, 5);
  expectRouted(one);
  expectShapesFollow(a);
  layer.MouseUp(x, y, mbLeft, false);
  Frames(2);
}

class VerticalDragTest : public PointerTest {
 protected:
  std::unique_ptr<cCamera> camera;
  void SetUp() override {
    PointerTest::SetUp();
    camera = std::make_unique<cCamera>("");
    Camera = camera.get();
  }
  void TearDown() override {
    Camera = nullptr;
    camera.reset();
    PointerTest::TearDown();
  }
};

TEST_F(VerticalDragTest, ObjectsStayAboveTheGroundAndShiftKeepsTheHeight) {
  PObj a = Device({0, 0, 100});
  // The camera of the fixture's front view: in front of the object, slightly above.
  perspective = true;
  camera->Src = {0, -1500, 90};
  work->UnHideAll();
  a->IsSelected = true;
  work->SelListAdd(a);
  work->Act = ActMoveObj;
  x = kW / 2;
  y = kH / 2 - 20;  // on the box's front face
  PointAt(x, y);
  ASSERT_EQ(layer.LastPointed ? layer.LastPointed->RefData : nullptr, a);
  layer.MouseDown(x, y, mbRight);
  MoveBy(1, 0);
  Frames(2);
  ASSERT_TRUE(work->TrackInfo.Active);
  EXPECT_EQ(work->TrackInfo.FollowPlane, 1);
  EXPECT_NEAR(work->AuxPlane.Normal.Z, 0, 1e-12) << "a vertical plane";

  const double z0 = a->Pos.Z;
  ModifierKeys.store(ModShift);
  MoveBy(-15, -20);
  ModifierKeys.store(0);
  EXPECT_NEAR(a->Pos.Z, z0, 1e-6) << "Shift keeps the height";
  EXPECT_LT(a->Pos.X, -10);

  MoveBy(0, 90);  // far down, below the ground on the plane
  EXPECT_GE(a->Pos.Z, 0) << "not dragged below the ground";
  EXPECT_NEAR(a->Pos.Z, 0, 1e-6);
}

TEST_F(VerticalDragTest, WithTheCameraStraightAboveThePlaneFacesAlongTheHeading) {
  PObj a = Device({100, 50, 0});
  camera->Src = {100, 50, 800};
  camera->AngH = 90;  // looking along +X
  a->IsSelected = true;
  work->SelListAdd(a);
  work->Act = ActMoveObj;
  work->PointedObject(a, KndDevice, {100, 50, 100}, 700, mbRight, true);
  ASSERT_TRUE(work->HasAuxPlane());
  const TVertex nrm = work->AuxPlane.Normal;
  EXPECT_NEAR(VecLength(nrm), 1, 1e-9);
  EXPECT_NEAR(nrm.Z, 0, 1e-12);
  EXPECT_NEAR(nrm.X, -1, 1e-9) << "faces back towards the camera's heading";
  // A mouse ray starting just behind the eye and tilted forward meets it.
  uint8_t side = 0;
  TVertex hit;
  double dist = 0;
  const TVertex dir = VecNormalize({0.2, 0, -1});
  EXPECT_TRUE(RayPlaneHit(work->AuxPlane, {99, 50, 799}, dir, true, side, hit, dist));
}

}  // namespace
