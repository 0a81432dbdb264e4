// A drag step moves ports, their picking spheres and their wires from per-object port arrays and
// routes a wire when its last moved end is met. After any sequence of steps (with ports added and
// removed in between) every port must be exactly where a fresh placement puts it, pickable there,
// and every wire exactly as a fresh routing lays it.
#include <cmath>
#include <vector>

#include "engine/gl/vector.h"
#include "engine/gl/vertex.h"
#include "tests/engine/work_pick_fixture.h"

namespace {

class DragPortsTest : public WorkPickFixture {
 protected:
  void StartDrag(const std::vector<PObj>& objs) {
    work->UnHideAll();
    for (PObj o : objs) {
      o->IsSelected = true;
      work->SelListAdd(o);
    }
    work->Act = ActMoveObj;
    x = PixelX(objs.front()->Pos.X);
    y = PixelY(objs.front()->Pos.Y);
    PointAt(x, y);
    layer.MouseDown(x, y, mbLeft);
    MoveBy(1, 0);
    Frames(2);
    ASSERT_TRUE(work->TrackInfo.Active);
  }
  void EndDrag() {
    layer.MouseUp(x, y, mbLeft, false);
    Frames(2);
    ASSERT_FALSE(work->Dragging());
  }
  void MoveBy(int dx, int dy) {
    x += dx;
    y += dy;
    layer.MouseMove(x, y);
    Frame();
  }

  // Where a port of o belongs now, from o's position alone.
  TVertex FreshConn(PObj o, const TPort& p) const {
    TVertex c = work->Obj2PortPos(o, p.FaceId, p.PosId);
    if (p.SocketOnly) c = VecSub(c, VecScale(AxisVector(p.FaceId), PortHeight));
    return c;
  }
  static void ExpectNear(const TVertex& got, const TVertex& want, const char* what) {
    EXPECT_NEAR(got.X, want.X, 1e-9) << what;
    EXPECT_NEAR(got.Y, want.Y, 1e-9) << what;
    EXPECT_NEAR(got.Z, want.Z, 1e-9) << what;
  }
  void ExpectPortsInPlace(PObj o) {
    SCOPED_TRACE(o->Kind == KndNode ? "node" : "device");
    std::vector<PPort> listed;
    cList& ports = o->Mai->PortList;
    for (ports.First(); !ports.Eof(); ports.Next()) {
      auto* p = static_cast<PPort>(ports.Current());
      listed.push_back(p);
      ExpectNear(p->Conn, FreshConn(o, *p), "connection point");
      ASSERT_EQ(p->Shape, layer.FindObjByRefData(p));
      if (p->Shape) ExpectNear(p->Shape->Detection.Sphere()->Sphere.Position, p->Conn, "picking sphere");
    }
    // An array still marked current must be the list.
    if (o->Mai->PortArrayVersion == ports.Version()) EXPECT_EQ(o->Mai->PortArray, listed);
  }
  // The wire as a fresh routing lays it: a node end starts at the node's centre.
  static void ExpectRouted(PWire w) {
    auto end = [](const TPort* p) { return p->OwnerObj->Kind == KndNode ? p->OwnerObj->Pos : p->Conn; };
    const TPort* p1 = w->ReversePath ? w->Prt2 : w->Prt1;
    const TPort* p2 = w->ReversePath ? w->Prt1 : w->Prt2;
    cPointList want;
    BuildWirePath(end(p1), AxisVector(p1->FaceId), end(p2), AxisVector(p2->FaceId), &want);
    ASSERT_EQ(w->Points.Size(), want.Size()) << "wire " << w->Id;
    for (size_t i = 0; i < want.Size(); ++i) ExpectNear(w->Points[i], want[i], "wire point");
  }
  int x = 0, y = 0;
};

TEST_F(DragPortsTest, PortsSpheresAndWiresFollowEveryStepAndPickWhereTheyAre) {
  BigFloor();
  PObj a = Device({0, 0, 0});
  PObj b = Device({150, 60, 0});
  PObj n = Node({-120, -80, 60});
  PObj still = Device({-300, 250, 0});
  PPort aTop = Port(a, 0, 12), a3 = Port(a, 3, 7), a1 = Port(a, 1, 12), a4 = Port(a, 4, 2), a2 = Port(a, 2, 0);
  PPort b4 = Port(b, 4, 7), b0 = Port(b, 0, 3), b1 = Port(b, 1, 12);
  PPort n3 = Port(n, 3, 0), n1 = Port(n, 1, 0);
  PPort s2 = Port(still, 2, 12), s3 = Port(still, 3, 12);
  std::vector<PWire> wires = {
      work->CreateWire(false, a3, b4, 1, 0, false, 0),   // both ends dragged
      work->CreateWire(false, b1, a1, 2, 1, true, 0),    // both dragged, reversed, b met first
      work->CreateWire(false, a4, n3, 3, 0, false, 0),   // device to node, both dragged
      work->CreateWire(false, n1, s2, 4, 2, false, 0),   // one end dragged (the node)
      work->CreateWire(false, s3, a2, 5, 0, true, 0),    // one end dragged, the still end first
  };
  for (PWire w : wires) ASSERT_NE(w, nullptr);
  for (PObj o : {a, b, n}) work->ShowPortSelector(true, o);
  work->ShowSockets(true, 5, b);  // placeholders move too

  auto check = [&] {
    for (PObj o : {a, b, n, still}) ExpectPortsInPlace(o);
    for (PWire w : wires) ExpectRouted(w);
  };

  // The selection's order (b first) is not the order in which the step meets the objects.
  StartDrag({b, a, n});
  const int steps[][2] = {{6, 0}, {-14, 9}, {-25, -18}, {30, 22}, {3, -2}};
  for (const auto& s : steps) {
    SCOPED_TRACE(testing::Message() << "step " << s[0] << "," << s[1]);
    MoveBy(s[0], s[1]);
    check();
  }

  // Ports come and go in the middle of the drag: the next steps move what the lists hold now.
  work->ShowSockets(true, 0, a);  // 24 placeholders around aTop
  MoveBy(-8, 5);
  check();
  work->ShowSockets(false, 5, b);
  work->DeletePort(a2);  // its wire goes with it
  wires.pop_back();
  PPort extra = work->AddPort(n, 0, 0, "", false, false);
  ASSERT_NE(extra, nullptr);
  work->UpdateSockets(n);
  work->UpdateConnPoints(n, false);
  work->ShowPortSelector(false, n);
  work->ShowPortSelector(true, n);
  MoveBy(11, -7);
  MoveBy(-4, 13);
  check();
  EXPECT_NEAR(s2->Conn.X, still->Pos.X, 1e-9) << "the still device's ports stay";

  EndDrag();
  check();
  // A click on where the top port now is picks it (its sphere sits 5 above the device's top, so
  // it is met before the box); a click where it was at the start hits the floor.
  work->Act = ActNone;
  const TVertex start{0 + work->SocketMapDev[0][12].X, 0, 0};
  ASSERT_GT(std::hypot(aTop->Conn.X - start.X, aTop->Conn.Y - start.Y), 50.0) << "the drag went far";
  ClickAt(aTop->Conn.X, aTop->Conn.Y);
  EXPECT_TRUE(aTop->IsSelected);
  ClickAt(b0->Conn.X, b0->Conn.Y);
  EXPECT_TRUE(b0->IsSelected);
  ClickAt(start.X, start.Y);
  EXPECT_TRUE(aTop->IsSelected) << "nothing was left behind at the start";
}

// Cancelling puts every port, sphere and wire back where it was before the drag.
TEST_F(DragPortsTest, CancelPutsPortsAndWiresBack) {
  BigFloor();
  PObj a = Device({0, 0, 0});
  PObj b = Device({200, 0, 0});
  PObj c = Device({0, 250, 0});
  PWire ab = work->CreateWire(false, Port(a, 3, 12), Port(b, 4, 12), 1, 0, false, 0);
  PWire ac = work->CreateWire(false, Port(a, 1, 12), Port(c, 2, 12), 1, 0, false, 0);
  work->ShowPortSelector(true, a);
  std::vector<TVertex> before;
  for (PWire w : {ab, ac})
    for (size_t i = 0; i < w->Points.Size(); ++i) before.push_back(w->Points[i]);

  StartDrag({a});
  MoveBy(12, -9);
  MoveBy(-30, 4);
  ASSERT_TRUE(work->CancelMoveAndUndo());
  ExpectPortsInPlace(a);
  size_t k = 0;
  for (PWire w : {ab, ac}) {
    ExpectRouted(w);
    for (size_t i = 0; i < w->Points.Size(); ++i) ExpectNear(w->Points[i], before[k++], "point as before");
  }
  EXPECT_EQ(k, before.size());
}

}  // namespace
