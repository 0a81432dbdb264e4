// Ports and sockets: the socket maps of devices and nodes, the ports in each object's port data,
// their connection points and picking spheres, the socket placeholders of a face, face selection,
// and lining an object up with another object's port.
#include <algorithm>
#include <cmath>

#include "base/support.h"
#include "engine/gl/ray.h"
#include "engine/gl/vector.h"
#include "engine/gl/vertex.h"
#include "engine/model/work.h"
#include "engine/view/selection.h"

namespace {

const TGlColor MsgRed{1.0f, 0.2f, 0.2f, 1.0f};
constexpr double SocketPitch = 20.0;
// Offset of a node's sockets from its centre: just inside the sphere.
constexpr double NodeSocketInset = 1.5;

bool HasPorts(const TObj* o) { return o && o->Mai && (o->Kind == KndDevice || o->Kind == KndNode); }

// A real port's lift out of each face: the face's axis times PortHeight.
struct TPortLift {
  TVertex Of[FaceCount];
  TPortLift() {
    for (int f = 0; f < FaceCount; ++f) Of[f] = VecScale(AxisVector(f), PortHeight);
  }
};
const TPortLift PortLift;

TShapeSphere PortSphere(const TVertex& at) {
  TShapeSphere s;
  s.ObjPos = at;
  s.DeltaPosition = {};
  s.Sphere.Radius = DotRadius;
  cSelection::UpdateObjectPoints(s);
  return s;
}

}  // namespace

// ---- Socket maps

void cWork::BuildSocketMapDev(double Size) {
  const double P = SocketPitch, h = P / 2, S = Size;
  int n = static_cast<int>(std::lround(2 * S / P));
  // Each face stores at most 5 x 5 sockets.
  if (n > 5) n = 5;
  if (n < 0) n = 0;
  for (int a = 0; a < n; ++a) {
    for (int b = 0; b < n; ++b) {
      const int id = n * b + a;
      SocketMapDev[0][id] = {a * P - S + h, b * P - S + h, 2 * S};
      SocketMapDev[1][id] = {S - a * P - h, S, b * P + h};
      SocketMapDev[2][id] = {a * P - S + h, -S, b * P + h};
      SocketMapDev[3][id] = {S, a * P - S + h, b * P + h};
      SocketMapDev[4][id] = {-S, S - a * P - h, b * P + h};
      SocketMapDev[5][id] = {a * P - S + h, 2 * P - b * P, 0};
    }
  }
}

void cWork::BuildSocketMapNod(double Size) {
  const double d = Size - NodeSocketInset;
  SocketMapNod[0][0] = {0, 0, d};
  SocketMapNod[1][0] = {0, d, 0};
  SocketMapNod[2][0] = {0, -d, 0};
  SocketMapNod[3][0] = {d, 0, 0};
  SocketMapNod[4][0] = {-d, 0, 0};
  SocketMapNod[5][0] = {0, 0, -d};
}

// ---- Ports

PPort cWork::FindPortByFacePos(PObj Obj, uint8_t FaceId, uint8_t PosId) const {
  if (!HasPorts(Obj)) return nullptr;
  cList& ports = Obj->Mai->PortList;
  PPort found = nullptr;
  ports.PushLocation();
  for (ports.First(); !ports.Eof(); ports.Next()) {
    auto* p = static_cast<PPort>(ports.Current());
    if (p && p->FaceId == FaceId && p->PosId == PosId) {
      found = p;
      break;
    }
  }
  ports.PopLocation();
  return found;
}

void cWork::PortShape(PPort Port) {
  if (Selection && Port)
    Selection->AddObject(Port, KndPort, false, cSelection::CreateDetectionShape(PortSphere(Port->Conn)), &Port->Shape);
}

PPort cWork::AddPort(PObj Obj, uint8_t FaceId, uint8_t PosId, const std::string& PrtName, bool ShowArrow,
                     bool SocketOnly) {
  if (!HasPorts(Obj)) return nullptr;
  TMai& m = *Obj->Mai;
  if (FaceId >= FaceCount || PosId >= m.MaxSocksPerFace || PosId >= MaxSocksPerFace) return nullptr;
  // One port record per socket: UsedSockets only knows the ports of the last UpdateSockets, so the
  // list itself is asked as well (a reader adds many ports before it updates).
  if (m.UsedSockets[FaceId][PosId] || FindPortByFacePos(Obj, FaceId, PosId)) return nullptr;
  auto* p = new TPort();
  p->Name = PrtName;
  p->OwnerObj = Obj;
  p->Color = Obj->Color;
  p->ShowArrow = ShowArrow;
  p->FaceId = FaceId;
  p->PosId = PosId;
  p->ObjDL = PortsDL ? PortsDL + FaceId : 0;
  p->ArrDL = ArrowsDL ? ArrowsDL + FaceId : 0;
  p->SocketOnly = SocketOnly;
  m.PortList.Add(p);
  m.PortLabelsKnown = false;
  if (SocketOnly) PortShape(p);
  return p;
}

void cWork::SetPortName(PPort Port, const std::string& Name) {
  if (!Port) return;
  Port->Name = Name;
  if (Port->OwnerObj && Port->OwnerObj->Mai) Port->OwnerObj->Mai->PortLabelsKnown = false;
}

void cWork::FreePort(PPort Port) {
  if (!Port) return;
  if (Selection) Selection->DeleteObject(Port);
  ForgetReferences(Port);
  delete Port;  // its display lists are the scene's shared ones
}

void cWork::UpdateSockets(PObj Obj) {
  if (!Obj || !Obj->Mai) return;
  TMai& m = *Obj->Mai;
  for (auto& face : m.UsedSockets)
    for (bool& used : face) used = false;
  cList& ports = m.PortList;
  for (ports.First(); !ports.Eof(); ports.Next()) {
    auto* p = static_cast<PPort>(ports.Current());
    if (p && p->FaceId < FaceCount && p->PosId < MaxSocksPerFace && !p->SocketOnly) m.UsedSockets[p->FaceId][p->PosId] = true;
  }
}

// Port's connection point from its object's position; a face or socket out of range leaves it.
// Written out rather than through the vector helpers: a drag places every port of every dragged
// object on each step. The sums are the same, in the same order.
void cWork::PlacePort(const TObj& Obj, TPort& Port) const {
  const bool isDevice = Obj.Kind == KndDevice;
  if (Port.FaceId >= FaceCount || (isDevice && Port.PosId >= DeviceSocksPerFace)) return;
  const TVertex& map = isDevice ? SocketMapDev[Port.FaceId][Port.PosId] : SocketMapNod[Port.FaceId][0];
  TVertex c{Obj.Pos.X + map.X, Obj.Pos.Y + map.Y, Obj.Pos.Z + map.Z};
  if (!Port.SocketOnly) {
    const TVertex& lift = PortLift.Of[Port.FaceId];
    c = {c.X + lift.X, c.Y + lift.Y, c.Z + lift.Z};
  }
  Port.Conn = c;
}

void cWork::UpdateConnPoints(PObj Obj, bool RegenWires) {
  if (!HasPorts(Obj)) return;
  cList& ports = Obj->Mai->PortList;
  for (ports.First(); !ports.Eof(); ports.Next()) {
    auto* p = static_cast<PPort>(ports.Current());
    if (!p) continue;
    PlacePort(*Obj, *p);
    if (!p->SocketOnly && RegenWires && p->IsConnected) RouteWire(p->Wire);
    p->Color = Obj->Color;
  }
}

const std::vector<PPort>& cWork::PortArray(TMai& Mai) {
  cList& ports = Mai.PortList;
  if (Mai.PortArrayVersion != ports.Version()) {
    Mai.PortArray.clear();
    for (ports.First(); !ports.Eof(); ports.Next())
      if (auto* p = static_cast<PPort>(ports.Current())) Mai.PortArray.push_back(p);
    Mai.PortArrayVersion = ports.Version();
  }
  return Mai.PortArray;
}

void cWork::PrefetchMove(const std::vector<PObj>& Objs, size_t i) {
  // Each stage reads what the stage before asked for, so no load here waits on memory for long:
  // the object's record, then its port data, then its port array, then its first ports.
  const size_t n = Objs.size();
  if (i + 4 < n) __builtin_prefetch(&Objs[i + 4]->Mai);
  if (i + 3 < n)
    if (const TMai* m = Objs[i + 3]->Mai.get()) {
      __builtin_prefetch(m);
      __builtin_prefetch(&m->PortArray);
    }
  if (i + 2 < n)
    if (const TMai* m = Objs[i + 2]->Mai.get(); m && !m->PortArray.empty()) __builtin_prefetch(m->PortArray.data());
  // Only a current array names live ports.
  if (i + 1 < n)
    if (const TMai* m = Objs[i + 1]->Mai.get(); m && m->PortArrayVersion == m->PortList.Version())
      for (size_t k = 0; k < std::min<size_t>(m->PortArray.size(), 4); ++k) __builtin_prefetch(&m->PortArray[k]->Conn, 1);
}

void cWork::MovePorts(PObj Obj) {
  if (!HasPorts(Obj)) return;
  // A drag walks thousands of ports scattered over the heap: from the array their addresses are
  // known ahead, so the loads of the next ports and their shapes overlap with this port's work.
  const std::vector<PPort>& ports = PortArray(*Obj->Mai);
  const size_t n = ports.size();
  constexpr size_t kAhead = 4;
  for (size_t i = 0; i < std::min(n, kAhead); ++i) __builtin_prefetch(&ports[i]->Conn, 1);
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(&ports[i + kAhead]->Conn, 1);
    if (i + kAhead / 2 < n) {
      const TPort* q = ports[i + kAhead / 2];
      __builtin_prefetch(q->Shape, 1);
      if (q->Wire) __builtin_prefetch(&q->Wire->RouteStep, 1);
    }
    TPort* p = ports[i];
    PlacePort(*Obj, *p);
    // The colour is left: a move never changes it, and the in-place updates that do bring the
    // ports along themselves (UpdateConnPoints).
    cSelection::UpdateSolidPos(p->Conn, p->Shape);
    if (!p->SocketOnly && p->IsConnected && p->Wire) {
      // Met the second time in this step (both ends moved): routed now, while both ends are still
      // in the cache. Met once: ObjectsMoved routes it after all objects, unless its other end
      // comes later. Met again after routing (an object moved twice): routed again.
      PWire w = p->Wire;
      if (w->RouteStep == FRouteStep || w->RouteStep == FRouteStep + 1) {
        w->RouteStep = FRouteStep + 1;
        RouteWire(w);
      } else {
        w->RouteStep = FRouteStep;
        FTouchedWires.push_back(w);
      }
    }
  }
}

void cWork::UpdatePortShapes(PObj Obj) {
  if (!HasPorts(Obj)) return;
  cList& ports = Obj->Mai->PortList;
  for (ports.First(); !ports.Eof(); ports.Next())
    if (auto* p = static_cast<PPort>(ports.Current())) cSelection::UpdateSolidPos(p->Conn, p->Shape);
}

void cWork::ShowSockets(bool Show, uint8_t FaceId, PObj Obj) {
  if (!HasPorts(Obj) || FaceId >= FaceCount) return;
  TMai& m = *Obj->Mai;
  // A second show would put a second placeholder on every free socket.
  if (Show && m.ShowSockets[FaceId]) return;
  m.ShowSockets[FaceId] = Show;
  cList& ports = m.PortList;
  if (!Show) {
    for (ports.First(); !ports.Eof();) {
      auto* p = static_cast<PPort>(ports.Current());
      if (p && p->SocketOnly && p->FaceId == FaceId) {
        ports.Delete();
        FreePort(p);
        if (ports.IsEmpty()) break;
      } else {
        ports.Next();
      }
    }
  } else {
    UpdateSockets(Obj);
    for (uint8_t pos = 0; pos < m.MaxSocksPerFace && pos < MaxSocksPerFace; ++pos)
      if (!m.UsedSockets[FaceId][pos]) AddPort(Obj, FaceId, pos, "", false, true);
  }
  UpdateSockets(Obj);
  UpdateConnPoints(Obj, false);
  UpdatePortShapes(Obj);
}

void cWork::ShowPortSelector(bool Show, PObj Obj) {
  if (!HasPorts(Obj)) return;
  cList& ports = Obj->Mai->PortList;
  for (ports.First(); !ports.Eof(); ports.Next()) {
    auto* p = static_cast<PPort>(ports.Current());
    if (!p || p->SocketOnly) continue;
    if (Show) PortShape(p);
    else if (Selection) Selection->DeleteObject(p);
  }
  UpdatePortShapes(Obj);
}

uint8_t cWork::FaceOfHit(const TObj& Obj, const TVertex& HitPos) {
  const TVertex c = Obj.Kind == KndDevice ? VecAdd(Obj.Pos, TVertex{0, 0, Obj.Rad}) : Obj.Pos;
  const TVertex n = VecNormalize(VecSub(HitPos, c));
  const double x = std::fabs(n.X), y = std::fabs(n.Y), z = std::fabs(n.Z);
  if (x < z && y < z) return n.Z > 0 ? 0 : 5;
  if (x < y && z < y) return n.Y > 0 ? 1 : 2;
  if (y < x && z < x) return n.X > 0 ? 3 : 4;
  return 0;  // on an edge: no strictly largest component
}

void cWork::PortClicked(PObj Obj, const TVertex& HitPos) {
  if (!HasPorts(Obj)) return;
  const uint8_t face = FaceOfHit(*Obj, HitPos);
  ShowSockets(!Obj->Mai->ShowSockets[face], face, Obj);
  if (!Obj->Mai->SelectPort) {
    Obj->Mai->SelectPort = true;
    ShowPortSelector(true, Obj);
  }
  if (Obj->IsSelected) SetSelected(Obj, false);
}

void cWork::PortFromPlaceholder(PPort Port) {
  if (!Port || !Port->SocketOnly || !HasPorts(Port->OwnerObj)) return;
  PObj o = Port->OwnerObj;
  ProjectModified.store(true);
  Port->SocketOnly = false;
  UpdateConnPoints(o, false);
  UpdateSockets(o);
  // Real ports are pickable only while the object's port selector is on.
  if (o->Mai->SelectPort) {
    cSelection::UpdateSolidPos(Port->Conn, Port->Shape);
  } else if (Selection) {
    Selection->DeleteObject(Port);
  }
}

void cWork::DeletePort(PPort Port) {
  if (!Port) return;
  if (Port->IsConnected && Port->Wire) DeleteWire(Port->Wire);
  Port->IsSelected = false;
  Port->IsConnected = false;
  Port->Wire = nullptr;
  PObj o = Port->OwnerObj;
  if (!HasPorts(o)) return;
  cList& ports = o->Mai->PortList;
  if (!ports.MoveToP(Port)) return;
  bool kept = false;
  if (Port->FaceId < FaceCount && o->Mai->ShowSockets[Port->FaceId]) {
    Port->SocketOnly = true;  // the socket shows its placeholder again
    kept = true;
  } else {
    ports.Delete();
    FreePort(Port);
  }
  UpdateConnPoints(o, false);
  UpdateSockets(o);
  if (kept) PortShape(Port);  // a placeholder is always pickable
}

void cWork::DeleteObjPorts(PObj Obj, bool /*FreeList*/) {
  // The port list is part of the port data: the object's deletion frees it with Mai.
  if (!Obj || !Obj->Mai) return;
  cList& ports = Obj->Mai->PortList;
  for (ports.First(); !ports.Eof(); ports.Next()) {
    auto* p = static_cast<PPort>(ports.Current());
    if (!p) continue;
    if (p->IsConnected && p->Wire) {
      ports.PushLocation();
      DeleteWire(p->Wire);
      ports.PopLocation();
    }
  }
  for (ports.First(); !ports.Eof(); ports.Next()) FreePort(static_cast<PPort>(ports.Current()));
  ports.Clear();
  UpdateSockets(Obj);
}

// ---- Positions

TVertex cWork::Obj2PortPos(PObj Obj, uint8_t FaceId, uint8_t PosId) const {
  if (!HasPorts(Obj) || FaceId >= FaceCount) return {};
  if (Obj->Kind == KndDevice && PosId >= DeviceSocksPerFace) return {};
  const TVertex map = Obj->Kind == KndDevice ? SocketMapDev[FaceId][PosId] : SocketMapNod[FaceId][0];
  return VecAdd(VecAdd(Obj->Pos, map), VecScale(AxisVector(FaceId), PortHeight));
}

TVertex cWork::Port2ObjPos(PPort Prt) const {
  if (!Prt || !HasPorts(Prt->OwnerObj) || Prt->FaceId >= FaceCount) return {};
  const PObj o = Prt->OwnerObj;
  if (o->Kind == KndDevice && Prt->PosId >= DeviceSocksPerFace) return {};
  const TVertex map = o->Kind == KndDevice ? SocketMapDev[Prt->FaceId][Prt->PosId] : SocketMapNod[Prt->FaceId][0];
  return VecSub(VecSub(Prt->Conn, map), VecScale(AxisVector(Prt->FaceId), PortHeight));
}

void cWork::ClampToPort(PPort Prt1) {
  if (!Prt1) return;
  PPort Prt2 = nullptr;
  if (!FindTwoPorts(Prt1, Prt2, false, false) || !Prt2) {
    ShowMsg("Please select two ports and try it again.", MsgRed);
    return;
  }
  PObj o = Prt1->OwnerObj;
  if (!HasPorts(o) || Prt1->FaceId >= FaceCount) return;
  const TVertex d1 = AxisVector(Prt1->FaceId), d2 = AxisVector(Prt2->FaceId);
  TVertex t = ClosestPointOnLine(Prt1->Conn, Prt2->Conn, d2);
  const double dd = VecDot(d1, d2);
  if (dd > -LengthThreshold && dd < LengthThreshold) {
    // Perpendicular faces: the port keeps its place along its own axis.
    switch (Prt1->FaceId) {
      case 0:
      case 5: t.Z = Prt1->Conn.Z; break;
      case 1:
      case 2: t.Y = Prt1->Conn.Y; break;
      default: t.X = Prt1->Conn.X; break;
    }
  }
  Prt1->Conn = t;
  o->Pos = Port2ObjPos(Prt1);
  cSelection::UpdateSolidPos(o->Pos, o->Shape);
  UpdateConnPoints(o, true);
  UpdatePortShapes(o);
  UpdateShadow(o);
}
