// Ports and sockets: socket positions, adding and refusing ports, placeholders of a face, face
// selection, deleting ports with their wires, the port shapes a deselection leaves behind, and
// lining objects up with ClampToPort. Clicks go through the picking layer's real ray.
#include <algorithm>

#include "engine/gl/vertex.h"
#include "tests/engine/work_pick_fixture.h"

namespace {

class PortTest : public WorkPickFixture {
 protected:
  static int Count(PObj o, bool placeholders) {
    int n = 0;
    cList& l = o->Mai->PortList;
    for (l.First(); !l.Eof(); l.Next()) n += static_cast<PPort>(l.Current())->SocketOnly == placeholders;
    return n;
  }
  int PortShapes() const {
    int n = 0;
    layer.ForEach([&](const TSolid& s) { n += s.RefType == KndPort; });
    return n;
  }
  static void ExpectAt(const TVertex& v, const TVertex& want, double tol = 1e-9) {
    EXPECT_NEAR(v.X, want.X, tol);
    EXPECT_NEAR(v.Y, want.Y, tol);
    EXPECT_NEAR(v.Z, want.Z, tol);
  }
};

TEST_F(PortTest, SocketMapsPlaceEveryFaceSeenFromOutside) {
  struct Case {
    uint8_t face, pos;
    TVertex at;
  } const cases[] = {
      {0, 12, {0, 0, 100}},  {0, 0, {-40, -40, 100}}, {0, 24, {40, 40, 100}},
      // Side faces: 0 the lower left seen from outside, 4 the lower right, 24 the upper right.
      {1, 0, {40, 50, 10}},  {1, 4, {-40, 50, 10}},   {1, 24, {-40, 50, 90}},
      {2, 0, {-40, -50, 10}}, {2, 24, {40, -50, 90}},
      {3, 0, {50, -40, 10}}, {3, 24, {50, 40, 90}},
      {4, 0, {-50, 40, 10}}, {4, 24, {-50, -40, 90}},
      {5, 0, {-40, 40, 0}},  {5, 24, {40, -40, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "face " << int(c.face) << " socket " << int(c.pos));
    ExpectAt(work->SocketMapDev[c.face][c.pos], c.at);
  }
  const TVertex node[6] = {{0, 0, 8.5}, {0, 8.5, 0}, {0, -8.5, 0}, {8.5, 0, 0}, {-8.5, 0, 0}, {0, 0, -8.5}};
  for (int f = 0; f < 6; ++f) ExpectAt(work->SocketMapNod[f][0], node[f]);
}

TEST_F(PortTest, ConnectionPointsOfPortsAndPlaceholders) {
  PObj d = Device({0, 0, 0});
  PPort top = Port(d, 0, 12);
  ExpectAt(top->Conn, {0, 0, 105});
  EXPECT_EQ(top->FaceId, 0);
  EXPECT_EQ(top->PosId, 12);
  EXPECT_EQ(top->Color.Id, d->Color.Id);
  EXPECT_TRUE(d->Mai->UsedSockets[0][12]);
  ExpectAt(work->Obj2PortPos(d, 0, 12), {0, 0, 105});
  ExpectAt(work->Port2ObjPos(top), d->Pos);

  // The placeholder of a free socket sits on the face itself.
  work->ShowSockets(true, 0, d);
  PPort ph = work->FindPortByFacePos(d, 0, 13);
  ASSERT_NE(ph, nullptr);
  EXPECT_TRUE(ph->SocketOnly);
  ExpectAt(ph->Conn, {20, 0, 100});
  ASSERT_NE(layer.FindObjByRefData(ph), nullptr);
  ExpectAt(layer.FindObjByRefData(ph)->Detection.Sphere()->Sphere.Position, ph->Conn);

  PObj n = Node({300, 0, 50});
  PPort np = Port(n, 3, 0);
  ExpectAt(np->Conn, {313.5, 0, 50});
}

TEST_F(PortTest, AddPortRefusesBadFacesSocketsAndTakenSockets) {
  PObj d = Device({0, 0, 0});
  PObj n = Node({300, 0, 50});
  EXPECT_EQ(work->AddPort(d, 6, 0, "", false, false), nullptr);
  EXPECT_EQ(work->AddPort(d, 0, 25, "", false, false), nullptr);
  EXPECT_EQ(work->AddPort(n, 0, 1, "", false, false), nullptr) << "a node face has one socket";
  EXPECT_EQ(work->AddPort(nullptr, 0, 0, "", false, false), nullptr);
  ASSERT_NE(work->AddPort(d, 1, 7, "A", true, false), nullptr);
  // The same socket again, before and after the sockets were brought up to date.
  EXPECT_EQ(work->AddPort(d, 1, 7, "B", false, false), nullptr);
  work->UpdateSockets(d);
  EXPECT_EQ(work->AddPort(d, 1, 7, "B", false, false), nullptr);
  EXPECT_EQ(work->AddPort(d, 1, 7, "", false, true), nullptr) << "no placeholder on a real port";
  EXPECT_EQ(d->Mai->PortList.Count(), 1);
  EXPECT_EQ(work->FindPortByFacePos(d, 1, 7)->Name, "A");
}

TEST_F(PortTest, ShownFaceGetsPlaceholdersOnlyOnFreeSocketsAndOnlyOnce) {
  PObj d = Device({0, 0, 0});
  Port(d, 3, 0);
  Port(d, 3, 12);
  Port(d, 3, 24);
  Port(d, 0, 5);  // another face is left alone
  work->ShowSockets(true, 3, d);
  EXPECT_EQ(Count(d, true), 22);
  EXPECT_EQ(Count(d, false), 4);
  EXPECT_EQ(PortShapes(), 22);
  // Showing again changes nothing.
  work->ShowSockets(true, 3, d);
  EXPECT_EQ(Count(d, true), 22);
  EXPECT_EQ(PortShapes(), 22);
  work->ShowSockets(false, 3, d);
  EXPECT_EQ(Count(d, true), 0);
  EXPECT_EQ(Count(d, false), 4);
  EXPECT_EQ(PortShapes(), 0);
  EXPECT_FALSE(d->Mai->ShowSockets[3]);
}

TEST_F(PortTest, FaceOfAHitFollowsTheLargestComponent) {
  PObj d = Device({0, 0, 0});  // box centre (0, 0, 50)
  PObj n = Node({500, 0, 50});
  struct Case {
    PObj o;
    TVertex hit;
    uint8_t face;
  } const cases[] = {
      {d, {10, 5, 100}, 0}, {d, {0, 0, 0}, 5},  {d, {3, 50, 60}, 1},  {d, {3, -50, 60}, 2},
      {d, {50, 10, 40}, 3}, {d, {-50, 1, 50}, 4},
      {d, {50, 0, 100}, 0},  // exactly on an edge: the top
      {n, {500, 0, 60}, 0}, {n, {491, 0, 50}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hit.X << "," << c.hit.Y << "," << c.hit.Z);
    EXPECT_EQ(cWork::FaceOfHit(*c.o, c.hit), c.face);
  }
}

TEST_F(PortTest, FaceSelectionClicksToggleSocketsAndPlaceholderClicksMakePorts) {
  work->UnHideAll();
  PObj d = Device({0, 0, 0});
  work->UnHideAll();
  d->IsSelected = true;
  work->SelListAdd(d);
  PPort real = Port(d, 1, 0);
  d->Mai->SelectFace = true;

  // A click on the top of the box, seen from above, shows the top face's sockets.
  ClickAt(30, 30);
  EXPECT_TRUE(d->Mai->ShowSockets[0]);
  EXPECT_EQ(Count(d, true), 25);
  EXPECT_TRUE(d->Mai->SelectPort);
  EXPECT_NE(layer.FindObjByRefData(real), nullptr) << "real ports are pickable with the selector";
  EXPECT_FALSE(d->IsSelected) << "choosing faces deselects the object";
  EXPECT_TRUE(work->SelList.empty());
  EXPECT_FALSE(ProjectModified.load());

  // A click on the middle placeholder makes it a port 5 out of the face.
  ClickAt(0, 0);
  PPort mid = work->FindPortByFacePos(d, 0, 12);
  ASSERT_NE(mid, nullptr);
  EXPECT_FALSE(mid->SocketOnly);
  ExpectAt(mid->Conn, {0, 0, 105});
  EXPECT_TRUE(d->Mai->UsedSockets[0][12]);
  EXPECT_TRUE(ProjectModified.load()) << "a new port is a change of the project";
  ExpectAt(layer.FindObjByRefData(mid)->Detection.Sphere()->Sphere.Position, {0, 0, 105});

  // A click on a real port toggles its selection.
  ClickAt(0, 0);
  EXPECT_TRUE(mid->IsSelected);
  ClickAt(0, 0);
  EXPECT_FALSE(mid->IsSelected);

  // Deselecting hides the sockets and takes every port shape away.
  work->DeselectAll();
  EXPECT_FALSE(d->Mai->ShowSockets[0]);
  EXPECT_FALSE(d->Mai->SelectPort);
  EXPECT_EQ(Count(d, true), 0);
  EXPECT_EQ(Count(d, false), 2);
  EXPECT_EQ(PortShapes(), 0);
}

TEST_F(PortTest, RightClickSelectsARealPortAndIgnoresAPlaceholder) {
  PObj d = Device({0, 0, 0});
  PPort p = Port(d, 0, 12);
  work->ShowPortSelector(true, d);
  work->ShowSockets(true, 0, d);
  PPort ph = work->FindPortByFacePos(d, 0, 0);
  work->ClickedObject(ph, KndPort, ph->Conn, 0, mbRight);
  EXPECT_FALSE(work->MenuInfo.Scheduled);
  EXPECT_TRUE(ph->SocketOnly);
  work->ClickedObject(p, KndPort, p->Conn, 0, mbRight);
  EXPECT_TRUE(work->MenuInfo.Scheduled);
  EXPECT_EQ(work->MenuInfo.RefData, p);
  EXPECT_TRUE(p->IsSelected);
  // Deleting the port forgets the menu's reference to it.
  work->ShowSockets(false, 0, d);
  work->DeletePort(p);
  EXPECT_EQ(work->MenuInfo.RefData, nullptr);
  EXPECT_EQ(d->Mai->PortList.Count(), 0);
  EXPECT_EQ(PortShapes(), 0);
}

TEST_F(PortTest, DeletingAConnectedPortOnAShownFaceLeavesAPlaceholder) {
  PObj a = Device({0, 0, 0});
  PObj b = Device({300, 0, 0});
  PPort pa = Port(a, 3, 12);
  PPort pb = Port(b, 4, 12);
  PWire w = work->CreateWire(false, pa, pb, 2, 0, false, 0);
  ASSERT_NE(w, nullptr);
  work->ShowSockets(true, 3, a);
  work->DeletePort(pa);
  EXPECT_TRUE(work->WireList->IsEmpty());
  EXPECT_EQ(work->WireIndex.Size(), 0u);
  EXPECT_FALSE(pb->IsConnected);
  EXPECT_EQ(pb->Wire, nullptr);
  EXPECT_TRUE(pa->SocketOnly) << "the socket shows its placeholder";
  EXPECT_FALSE(pa->IsConnected);
  EXPECT_EQ(Count(a, true), 25);
  EXPECT_FALSE(a->Mai->UsedSockets[3][12]);
  ExpectAt(pa->Conn, {50, 0, 50});
  ASSERT_NE(layer.FindObjByRefData(pa), nullptr);

  // On a face that does not show its sockets the port goes.
  work->DeletePort(pb);
  EXPECT_EQ(b->Mai->PortList.Count(), 0);
}

TEST_F(PortTest, DeleteSelectedDeletesSelectedPortsWithTheirWires) {
  PObj a = Device({0, 0, 0});
  PObj b = Device({300, 0, 0});
  PPort pa = Port(a, 3, 12);
  PPort pa2 = Port(a, 0, 0);
  PPort pb = Port(b, 4, 12);
  ASSERT_NE(work->CreateWire(false, pa, pb, 2, 0, false, 0), nullptr);
  work->ShowSockets(true, 3, a);
  pa->IsSelected = true;
  pa2->IsSelected = true;
  work->DeleteSelected();
  EXPECT_TRUE(work->WireList->IsEmpty());
  EXPECT_FALSE(pb->IsConnected);
  EXPECT_TRUE(pa->SocketOnly) << "on a shown face the port stays as a placeholder";
  EXPECT_EQ(work->FindPortByFacePos(a, 0, 0), nullptr);
  EXPECT_EQ(Count(a, false), 0);
  EXPECT_EQ(Count(a, true), 25);
}

TEST_F(PortTest, DeletingADeviceLeavesTheOtherEndUnconnectedAndNoShapes) {
  PObj a = Device({0, 0, 0});
  PObj n = Node({300, 0, 50});
  PPort pa = Port(a, 3, 12);
  PPort pn = Port(n, 4, 0);
  ASSERT_NE(work->CreateWire(false, pa, pn, 2, 0, false, 0), nullptr);
  work->ShowPortSelector(true, a);
  work->ShowSockets(true, 0, a);
  a->IsSelected = true;
  work->SelListAdd(a);
  work->DeleteSelected();
  EXPECT_EQ(work->FindObjectById(n->Id), n);
  EXPECT_TRUE(work->WireList->IsEmpty());
  EXPECT_EQ(work->WireIndex.Size(), 0u);
  EXPECT_FALSE(pn->IsConnected);
  EXPECT_EQ(pn->Wire, nullptr);
  EXPECT_EQ(PortShapes(), 0);
  Frame();  // draws without the deleted device's ports and wire
}

TEST_F(PortTest, ClampToPortLinesThePortUpWithTheSecondSelectedPort) {
  // Two +X ports: the first object moves across the second port's axis.
  PObj a = Device({0, 0, 0});
  PObj b = Device({300, 200, 40});
  PPort pa = Port(a, 3, 0);
  PPort pb = Port(b, 3, 12, true);
  ASSERT_NE(work->CreateWire(false, pa, Port(Device({-300, 0, 0}), 4, 12), 1, 0, false, 0), nullptr);
  work->ClampToPort(pa);
  EXPECT_NEAR(pa->Conn.Y, pb->Conn.Y, 1e-9);
  EXPECT_NEAR(pa->Conn.Z, pb->Conn.Z, 1e-9);
  EXPECT_NEAR(pa->Conn.X, 55, 1e-9) << "the coordinate along the axis stays";
  ExpectAt(a->Pos, work->Port2ObjPos(pa));
  ExpectAt(layer.FindObjByRefData(a)->Detection.Prism()->ObjPos, a->Pos);
  // Its wire follows.
  const auto* first = static_cast<const TVertex*>((pa->Wire->Points.First(), pa->Wire->Points.Current()));
  ExpectAt(*first, pa->Conn);

  // A +X port against a +Y port: only the height changes.
  PObj c = Device({0, -500, 0});
  PPort pc = Port(c, 3, 0);
  pb->IsSelected = false;
  PPort py = Port(b, 1, 22, true);
  const TVertex before = c->Pos;
  work->ClampToPort(pc);
  EXPECT_NEAR(c->Pos.X, before.X, 1e-9);
  EXPECT_NEAR(c->Pos.Y, before.Y, 1e-9);
  EXPECT_NEAR(pc->Conn.Z, py->Conn.Z, 1e-9);
  EXPECT_NEAR(c->Pos.Z, py->Conn.Z - 10, 1e-9);

  // Without a selected port on another object: the message, nothing moves.
  py->IsSelected = false;
  Port(c, 0, 3, true);  // selected, but on the same object
  TakeRecordedOverlayMessages();
  const TVertex at = c->Pos;
  work->ClampToPort(pc);
  ExpectAt(c->Pos, at);
  const auto msgs = TakeRecordedOverlayMessages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].Text, "Please select two ports and try it again.");
}

TEST_F(PortTest, WiresFollowTheirObjectsWhenMovedOrUpdated) {
  PObj a = Device({0, 0, 0});
  PObj b = Device({300, 0, 0});
  PPort pa = Port(a, 3, 12);
  PPort pb = Port(b, 4, 12);
  PWire w = work->CreateWire(false, pa, pb, 2, 0, false, 0);
  ASSERT_NE(w, nullptr);
  work->ShowPortSelector(true, a);
  // An update in place moves the ports, their shapes and the wire.
  ASSERT_NE(work->CreateDevice(true, {0, 100, 30}, 3, DeviceSize, "", "", 0, 0, 0, a->Id), nullptr);
  ExpectAt(pa->Conn, {55, 100, 80});
  EXPECT_EQ(pa->Color.Id, 3);
  ExpectAt(layer.FindObjByRefData(pa)->Detection.Sphere()->Sphere.Position, pa->Conn);
  w->Points.First();
  ExpectAt(*static_cast<const TVertex*>(w->Points.Current()), pa->Conn);
  EXPECT_EQ(pa->Wire, w);

  // A floor broadcast carries ports and wires along too.
  PFloor f = MakeFloor({0, 0, 0}, 2000, 2000);
  b->FloorId = f->Id;
  work->BroadcastFloorPos(f, {0, 0, 100});
  ExpectAt(pb->Conn, {245, 0, 150});
  w->Points.Count();  // the cursor on the last point
  ExpectAt(*static_cast<const TVertex*>(w->Points.Current()), pb->Conn);
  ExpectAt(layer.FindObjByRefData(b)->Detection.Prism()->ObjPos, b->Pos);

  // Both ends carried at once: the wire ends at both new connection points.
  a->FloorId = f->Id;
  work->BroadcastFloorPos(f, {40, -20, 10});
  w->Points.First();
  ExpectAt(*static_cast<const TVertex*>(w->Points.Current()), pa->Conn);
  w->Points.Count();
  ExpectAt(*static_cast<const TVertex*>(w->Points.Current()), pb->Conn);
  ExpectAt(pb->Conn, {285, -20, 160});
}

TEST_F(PortTest, PortsAndPlaceholderDotsAreDrawnInTheirObjectsColour) {
  PObj d = Device({0, 0, 0}, 1);  // green
  Port(d, 0, 12);
  auto greenAt = [&](double x, double y) {
    // The top view below: 100 units across 200 pixels, centred on the origin.
    const auto p = gl.At(static_cast<int>(kW / 2 + x * 2), static_cast<int>(kH / 2 + y * 2));
    return p.G > 60 && p.G > p.R + 30 && p.G > p.B + 30;
  };
  auto draw = [&] {
    Clear();
    TopView(0, 0, 100);
    work->Draw();
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  };
  draw();
  EXPECT_TRUE(greenAt(0, 0)) << "the port's cone on the middle socket";
  EXPECT_FALSE(greenAt(20, 0)) << "a free socket shows the box's picture";

  // Placeholders are not drawn as ports: without the port selector they do not show.
  auto greenOf = [&](double x, double y) {
    return int(gl.At(static_cast<int>(kW / 2 + x * 2), static_cast<int>(kH / 2 + y * 2)).G);
  };
  const int before[2] = {greenOf(20, 0), greenOf(-40, -40)};
  work->ShowSockets(true, 0, d);
  draw();
  EXPECT_EQ(greenOf(20, 0), before[0]);
  EXPECT_EQ(greenOf(-40, -40), before[1]);
  // With it they show as translucent green dots over the box.
  d->Mai->SelectPort = true;
  draw();
  SavePicture("port_dots");
  EXPECT_GT(greenOf(20, 0), before[0] + 60);
  EXPECT_GT(greenOf(-40, -40), before[1] + 60);
  EXPECT_TRUE(greenAt(0, 0));
}

}  // namespace
