// Wires: cables between two ports of two different objects. Creation from two selected ports or
// a project file, in-place changes, reversing, exchanging partners, deletion, drawing, and the
// path geometry that lays each wire out of its ports' faces with a few corners.
#include <cmath>

#include "engine/gl/colors.h"
#include "engine/gl/gl.h"
#include "engine/gl/ray.h"
#include "engine/gl/vector.h"
#include "engine/gl/vertex.h"
#include "engine/model/work.h"

namespace {

const TGlColor MsgRed{1.0f, 0.2f, 0.2f, 1.0f};
const char* const SelectTwoPorts = "Please select two ports and try it again.";

void Append(cPointList* points, const TVertex& v) { points->Add(v); }

bool SamePoint(const TVertex& a, const TVertex& b) { return SameVertex(a, b, WireCornerTol); }

TVertex Nearest(const TVertex& x, const TVertex& origin, const TVertex& dir) {
  return ClosestPointOnLine(x, origin, dir);
}

}  // namespace

// ---- Path geometry

void AddCornerPoints(const TVertex& A, const TVertex& B, cPointList* Points) {
  if (!Points) return;
  const bool dx = std::fabs(A.X - B.X) > WireCornerTol;
  const bool dy = std::fabs(A.Y - B.Y) > WireCornerTol;
  const bool dz = std::fabs(A.Z - B.Z) > WireCornerTol;
  if (!dx && !dy) return;  // a purely vertical step has no corner
  TVertex c;
  if (dz) c = {B.X, B.Y, A.Z};
  else if (dy) c = {B.X, A.Y, B.Z};
  else c = {A.X, B.Y, B.Z};
  if (!SamePoint(c, A)) Append(Points, c);
}

void BuildWirePath(const TVertex& P1, const TVertex& D1, const TVertex& P2, const TVertex& D2, cPointList* Points) {
  if (!Points) return;
  Append(Points, P1);
  const double dd = VecDot(D1, D2);
  if (dd > LengthThreshold) {
    // Same way: both ends go out to the depth of the one further out, plus the stand-off.
    const TVertex s1 = VecAdd(P1, VecScale(D1, WireStandOff));
    const TVertex q1 = Nearest(s1, P2, D2);
    const double l1 = VecDistance(P2, q1);
    const TVertex s2 = VecAdd(P2, VecScale(D2, WireStandOff));
    const TVertex q2 = Nearest(s2, P1, D1);
    const double l2 = VecDistance(P1, q2);
    if (l1 > l2) {
      Append(Points, s1);
      AddCornerPoints(s1, q1, Points);
      Append(Points, q1);
    } else {
      Append(Points, q2);
      AddCornerPoints(q2, s2, Points);
      Append(Points, s2);
    }
  } else if (dd < -LengthThreshold) {
    // Opposite ways.
    const TVertex s1 = VecAdd(P1, VecScale(D1, WireStandOff));
    const TVertex q1 = Nearest(s1, P2, D2);
    const bool apart = !SamePoint(s1, q1);
    if (apart) Append(Points, s1);
    AddCornerPoints(s1, q1, Points);
    if (apart) Append(Points, q1);
  } else {
    // Perpendicular: an L where the two axis lines meet.
    const TVertex c1 = Nearest(P2, P1, D1);
    const TVertex c2 = Nearest(P1, P2, D2);
    Append(Points, c1);
    if (!SamePoint(c1, c2)) Append(Points, c2);
  }
  Append(Points, P2);
}

bool WireStipple(uint8_t TypeId, int& Factor, uint16_t& Pattern) {
  switch (TypeId) {
    case 0: return false;
    case 2: Factor = 2; Pattern = 0xFF88; return true;
    case 3: Factor = 2; Pattern = 0xFF24; return true;
    case 4: Factor = 3; Pattern = 0xAAAA; return true;
    default: Factor = 2; Pattern = 0xFFC0; return true;  // 1 and anything unknown
  }
}

// ---- Look-up

PWire cWork::FindWireById(uint16_t Id) const {
  if (!WireList || Id == 0) return nullptr;
  return WireIndex.Find(Id);
}

uint16_t cWork::CreateWireId() const {
  return DrawFreeId([this](uint16_t id) { return WireIndex.Contains(id); });
}

// After the indexed wire of Id left, the next wire with that Id (a file may carry duplicates)
// takes its place.
void cWork::ReindexWireId(uint16_t Id) {
  if (!WireList || Id == 0 || WireIndex.Contains(Id)) return;
  WireList->PushLocation();
  for (WireList->First(); !WireList->Eof(); WireList->Next()) {
    auto* w = static_cast<PWire>(WireList->Current());
    if (w && w->Id == Id) {
      WireIndex.Add(Id, w);
      break;
    }
  }
  WireList->PopLocation();
}

// ---- Creation and routing

PWire cWork::CreateWire(bool UpdateOnly, PPort Prt1, PPort Prt2, uint8_t ColorId, uint8_t TypeId, bool ReversePath,
                        uint16_t WireId) {
  if (!Prt1 || !Prt2 || !WireList || Prt1 == Prt2) return nullptr;
  if (!Prt1->OwnerObj || !Prt2->OwnerObj || Prt1->OwnerObj == Prt2->OwnerObj) return nullptr;
  // A placeholder is no port: it never carries a wire.
  if (Prt1->SocketOnly || Prt2->SocketOnly) return nullptr;
  PWire w = nullptr;
  if (UpdateOnly) {
    w = FindWireById(WireId);
    if (!w) return nullptr;
    // In place only with the wire's own two ends: other ports would leave its old ends pointing at it.
    const bool own = (Prt1 == w->Prt1 && Prt2 == w->Prt2) || (Prt1 == w->Prt2 && Prt2 == w->Prt1);
    if (!own) return nullptr;
    FreeWirePoints(*w);
  } else {
    // A port carries at most one wire.
    if (Prt1->IsConnected || Prt1->Wire || Prt2->IsConnected || Prt2->Wire) return nullptr;
    uint16_t id = WireId;
    if (id == 0) {
      id = CreateWireId();
      if (id == 0) {
        ShowMsg("Wire not created: no free identifier", MsgRed);
        return nullptr;
      }
    }
    w = new TWire();
    w->Id = id;
  }
  w->Color = ExtColorPreset(ColorId);
  w->Prt1 = Prt1;
  w->Prt2 = Prt2;
  w->TypeId = TypeId;
  w->ReversePath = ReversePath;
  RouteWire(w);
  for (PPort p : {Prt1, Prt2}) {
    p->IsSelected = false;
    p->IsConnected = true;
    p->Wire = w;
  }
  if (!UpdateOnly) {
    WireList->Add(w);
    WireIndex.Add(w->Id, w);  // a duplicate from a file keeps the first wire indexed
  }
  return w;
}

void cWork::RouteWire(PWire Wire) {
  if (!Wire) return;
  FreeWirePoints(*Wire);
  if (!Wire->Prt1 || !Wire->Prt2) return;
  auto end = [](const TPort& p, TVertex& a, TVertex& d) {
    const TObj* o = p.OwnerObj;
    // A wire to a node runs into the node's centre.
    a = o && o->Kind == KndNode ? o->Pos : p.Conn;
    d = AxisVector(p.FaceId);
  };
  TVertex a1, d1, a2, d2;
  end(*Wire->Prt1, a1, d1);
  end(*Wire->Prt2, a2, d2);
  if (Wire->ReversePath) BuildWirePath(a2, d2, a1, d1, &Wire->Points);
  else BuildWirePath(a1, d1, a2, d2, &Wire->Points);
}

void cWork::DeleteWire(PWire Wire) {
  if (!Wire || !WireList || !WireList->MoveToP(Wire)) return;
  WireList->Delete();
  for (PPort p : {Wire->Prt1, Wire->Prt2}) {
    if (!p || p->Wire != Wire) continue;
    p->IsSelected = false;
    p->IsConnected = false;
    p->Wire = nullptr;
  }
  const uint16_t id = Wire->Id;
  const bool indexed = WireIndex.Remove(id, Wire);
  ForgetReferences(Wire);
  delete Wire;  // frees its points
  if (indexed) ReindexWireId(id);
}

void cWork::FreeAllWires() {
  if (!WireList) return;
  for (WireList->First(); !WireList->Eof(); WireList->Next()) {
    auto* w = static_cast<PWire>(WireList->Current());
    if (!w) continue;
    for (PPort p : {w->Prt1, w->Prt2}) {
      if (p && p->Wire == w) {
        p->Wire = nullptr;
        p->IsConnected = false;
      }
    }
    delete w;
  }
  WireList->Clear();
  WireIndex.Clear();
}

void cWork::ReversePath(PWire Wire) {
  if (!Wire) return;
  CreateWire(true, Wire->Prt1, Wire->Prt2, Wire->Color.Id, Wire->TypeId, !Wire->ReversePath, Wire->Id);
}

// ---- Selected ports

bool cWork::FindTwoPorts(PPort& Prt1, PPort& Prt2, bool AllowSameDevice, bool OnlyFreePorts) {
  Prt2 = nullptr;
  if (!WireList || !ObjList) return false;
  int found = Prt1 ? 1 : 0;
  ObjList->PushLocation();
  for (ObjList->First(); !ObjList->Eof() && !Prt2; ObjList->Next()) {
    auto* o = static_cast<PObj>(ObjList->Current());
    if (!o || !o->Mai) continue;
    cList& ports = o->Mai->PortList;
    for (ports.First(); !ports.Eof() && !Prt2; ports.Next()) {
      auto* p = static_cast<PPort>(ports.Current());
      if (!p || !p->IsSelected || p->SocketOnly) continue;
      if (OnlyFreePorts && p->IsConnected) continue;
      if (found == 0) {
        Prt1 = p;
        found = 1;
        continue;
      }
      if (p == Prt1) continue;
      if (!AllowSameDevice && Prt1->OwnerObj && p->OwnerObj && p->OwnerObj->Id == Prt1->OwnerObj->Id) continue;
      Prt2 = p;
    }
  }
  ObjList->PopLocation();
  return Prt2 != nullptr;
}

PWire cWork::FindAndConnectWire(uint8_t ColorId, uint8_t TypeId, bool ReversePath) {
  PPort p1 = nullptr, p2 = nullptr;
  PWire w = nullptr;
  if (FindTwoPorts(p1, p2, false, true)) w = CreateWire(false, p1, p2, ColorId, TypeId, ReversePath, 0);
  if (!w) ShowMsg(SelectTwoPorts, MsgRed);
  return w;
}

void cWork::ExchangePorts(PPort Port) {
  PPort p = Port, q = nullptr;
  if (!p || p->SocketOnly || !FindTwoPorts(p, q, true, false)) {
    ShowMsg(SelectTwoPorts, MsgRed);
    return;
  }
  struct TEnd {
    PWire Wire = nullptr;
    PPort Far = nullptr;
    uint8_t Color = 1;
    uint8_t Type = 0;
  };
  auto ends = [](PPort x) {
    TEnd e;
    if (x->IsConnected && x->Wire) {
      e.Wire = x->Wire;
      e.Far = x->Wire->Prt1 == x ? x->Wire->Prt2 : x->Wire->Prt1;
      e.Color = x->Wire->Color.Id;
      e.Type = x->Wire->TypeId;
    }
    return e;
  };
  const TEnd ep = ends(p), eq = ends(q);
  if (ep.Wire && eq.Wire && ep.Wire->Id == eq.Wire->Id) {
    ShowMsg("The ports must not be connected by the same cable.", MsgRed);
    return;
  }
  // Both new pairs are checked before anything goes: a wire never joins an object to itself.
  auto sameObj = [](PPort a, PPort b) { return a && b && a->OwnerObj == b->OwnerObj; };
  if ((eq.Far && sameObj(p, eq.Far)) || (ep.Far && sameObj(q, ep.Far))) {
    ShowMsg("The ports cannot be exchanged: a cable would join an object to itself.", MsgRed);
    return;
  }
  if (ep.Wire) DeleteWire(ep.Wire);
  if (eq.Wire) DeleteWire(eq.Wire);
  if (eq.Far) CreateWire(false, p, eq.Far, eq.Color, eq.Type, false, 0);
  if (ep.Far) CreateWire(false, q, ep.Far, ep.Color, ep.Type, false, 0);
}

// ---- Drawing

namespace {

void WireStrip(const TWire& w) {
  glColor4f(w.Color.RGBA.R, w.Color.RGBA.G, w.Color.RGBA.B, 1.0f);
  glBegin(GL_LINE_STRIP);
  auto& pts = const_cast<cPointList&>(w.Points);
  for (pts.First(); !pts.Eof(); pts.Next()) {
    const auto* v = static_cast<const TVertex*>(pts.Current());
    glVertex3d(v->X, v->Y, v->Z);
  }
  glEnd();
}

}  // namespace

void cWork::DrawWires() {
  if (!WireList || WireList->IsEmpty()) return;
  // The state of DrawWire, set once for the whole pass; the wires go in groups of one line style
  // (0 to 4, an unknown style drawn as 1), so the stipple changes at most once per style.
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LINE_SMOOTH);
  glPushAttrib(GL_LINE_BIT);
  for (uint8_t style = 0; style <= 4; ++style) {
    bool begun = false;
    for (WireList->First(); !WireList->Eof(); WireList->Next()) {
      const auto* w = static_cast<const TWire*>(WireList->Current());
      if (!w || (w->TypeId <= 4 ? w->TypeId : 1) != style) continue;
      if (!begun) {
        int factor = 0;
        uint16_t pattern = 0;
        if (WireStipple(style, factor, pattern)) {
          glEnable(GL_LINE_STIPPLE);
          glLineStipple(factor, pattern);
        } else {
          glDisable(GL_LINE_STIPPLE);
        }
        begun = true;
      }
      WireStrip(*w);
    }
  }
  glPopAttrib();
  glDisable(GL_LINE_SMOOTH);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDisable(GL_BLEND);
  glEnable(GL_LIGHTING);
}

void cWork::DrawWire(PWire Wire) {
  if (!Wire) return;
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LINE_SMOOTH);
  int factor = 0;
  uint16_t pattern = 0;
  const bool stippled = WireStipple(Wire->TypeId, factor, pattern);
  if (stippled) {
    glPushAttrib(GL_LINE_BIT);
    glLineStipple(factor, pattern);
    glEnable(GL_LINE_STIPPLE);
  }
  WireStrip(*Wire);
  if (stippled) glPopAttrib();
  glDisable(GL_LINE_SMOOTH);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDisable(GL_BLEND);
  glEnable(GL_LIGHTING);
}
