/*
 * Finds the registered shape under the mouse each frame and reports pointing and clicks to the
 * owner's handlers. Shapes live in FSolids, a std::list whose elements keep their addresses.
 * Because of that, FByRef's iterators, LastPointed and the owners' Handle fields stay valid until
 * that shape is erased, and Erase and DeleteAllObjects reset them. Mouse input only records the
 * cursor and button flags. Draw then runs UpdateRay, Nearest over the visible shapes, FireEvents
 * and DrawMarks in that order, and clears waiting clicks when it ends. DetectLowerObject reuses
 * Nearest with a downward ray and its own filter, and fires nothing.
 */
#include "engine/view/selection.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/gl/gl.h"
#include "engine/gl/ray.h"
#include "engine/gl/vector.h"
#include "engine/gl/vertex.h"

cSelection* Selection = nullptr;

namespace {

// Tolerance for parallel rays, for hits behind the origin and for the border test of bounded
// planes.
constexpr double PlaneEps = 1e-13;
// A hit that moves less than 0.05 on every axis and less than 0.5 in distance counts as resting,
// and sends no new pointed event.
constexpr double RestingPosTol = 0.05;  // per axis
constexpr double RestingDistTol = 0.5;
constexpr uint8_t AnyType = 255;

bool Finite(const TVertex& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

// The spot a shape mark is drawn at.
TVertex SolidPosition(const TSolid& s) {
  // The mark sits at the sphere's centre, the plane's Point or the prism's ObjPos. Reading through
  // Prism() also brings stale prism points along. A solid without data gets a default TVertex.
  if (auto* p = s.Detection.Sphere()) return p->Sphere.Position;
  if (auto* p = s.Detection.Plane()) return p->Plane.Point;
  if (auto* p = s.Detection.Prism()) return p->ObjPos;
  return {};
}

// Calls a copy, so that a handler may reassign the event it runs from.
template <typename Fn, typename... Args>
void Fire(const Fn& event, Args&&... args) {
  if (!event) return;
  Fn fn = event;
  fn(std::forward<Args>(args)...);
}

}  // namespace

bool RayPlaneHit(const TPlaneDef& Plane, const TVertex& Origin, const TVertex& Direction, bool Bounded,
                 uint8_t& Side, TVertex& Hit, double& Dist) noexcept {
  Dist = 0.0;
  Hit = {};
  // For unit vectors, d is the cosine between the ray and the normal. A magnitude of 1e-13 or less
  // counts as parallel.
  const double d = VecDot(Direction, Plane.Normal);
  if (d > PlaneEps)
    Side = PlaneSideBack;
  else if (d < -PlaneEps)
    Side = PlaneSideFront;
  else
    return false;  // parallel (or no direction at all)
  // t = N·(P − O)/d. For example, with plane z = 0, normal (0,0,1), origin (0,0,10) and direction
  // (0,0,−1): d = −1, the side is front, and t = 10.
  const double t = VecDot(Plane.Normal, VecSub(Plane.Point, Origin)) / d;
  // Dist receives t even when the next check refuses the hit.
  Dist = t;
  if (!(t > -PlaneEps)) return false;  // behind the origin; also refuses NaN
  // The hit is taken PlaneEps short of t, on the ray's side of the plane.
  Hit = RayPoint(Origin, Direction, t - PlaneEps);
  if (Bounded) {
    // A hit is inside when (Points[k] − Hit)·Sides[k] is below PlaneEps for all four borders, so a
    // hit lying on a border line still counts.
    for (int k = 0; k < 4; ++k)
      if (!(VecDot(VecSub(Plane.Points[k], Hit), Plane.Sides[k]) < PlaneEps)) return false;
  }
  return true;
}

cSelection::cSelection() = default;

cSelection::~cSelection() {
  DeleteAllObjects();
  if (MarkPointDL != 0) glDeleteLists(MarkPointDL, 1);
}

// Resets the buttons, waiting clicks and ray. The cursor and the pointed shape are kept.
void cSelection::Init() { Mouse3D = TMouse3D{}; }

void cSelection::Update() {
  // The marks stop spinning while paused.
  if (!FPauseSys) ++FreeCnt;
}

void cSelection::MouseMove(int X, int Y) { FCursor = {X, Y}; }

// (−1, −1) lies outside any view, so the next Draw builds no ray and the pointed shape gets its
// leave event.
void cSelection::MouseLeave() { FCursor = {-1, -1}; }

void cSelection::MouseDown(int X, int Y, TMouseButton Button) {
  FCursor = {X, Y};
  // While paused only the cursor is tracked; a press or release changes no button state.
  if (FPauseSys) return;
  if (Button == mbLeft) {
    Mouse3D.LeftDown = true;
    // A new press withdraws any click still waiting for that button.
    Mouse3D.LeftClick = false;
  } else if (Button == mbRight) {
    Mouse3D.RightDown = true;
    Mouse3D.RightClick = false;
  }
}

void cSelection::MouseUp(int X, int Y, TMouseButton Button, bool ClickMouse) {
  FCursor = {X, Y};
  if (FPauseSys) return;
  if (Button == mbLeft) {
    Mouse3D.LeftDown = false;
    // The click waits in Mouse3D for the next Draw, which reports it or clears it at its end.
    Mouse3D.LeftClick = ClickMouse;
  } else if (Button == mbRight) {
    Mouse3D.RightDown = false;
    Mouse3D.RightClick = ClickMouse;
  }
}

// ---- Shapes

TDetection cSelection::CreateDetectionShape(const TShapeSphere& ShapeInfo) { return {ShapeInfo}; }
// Planes and prisms are copied to the heap; spheres are stored inline in the variant.
TDetection cSelection::CreateDetectionShape(const TShapePlane& ShapeInfo) {
  return {std::make_unique<TShapePlane>(ShapeInfo)};
}
TDetection cSelection::CreateDetectionShape(const TShapePrism& ShapeInfo) {
  return {std::make_unique<TShapePrism>(ShapeInfo)};
}

void cSelection::UpdateObjectPoints(TShapePlane& ShapeInfo) {
  // Only Point and the border points move. Normal and Sides are directions, which a translation
  // leaves unchanged.
  ShapeInfo.Plane.Point = ShapeInfo.ObjPos;
  for (int k = 0; k < 4; ++k) ShapeInfo.Plane.Points[k] = VecAdd(ShapeInfo.ObjPos, ShapeInfo.DeltaPts[k]);
}

void cSelection::UpdateObjectPoints(TShapePrism& ShapeInfo) { UpdatePrismPoints(ShapeInfo); }

void UpdatePrismPoints(TShapePrism& ShapeInfo) {
  // Clears the flag, then recomputes each face's point and corners from ObjPos. Normals and sides
  // stay as they were set.
  ShapeInfo.PointsStale = false;
  const TVertex o = ShapeInfo.ObjPos;
  auto at = [&o](const TVertex& d) { return TVertex{o.X + d.X, o.Y + d.Y, o.Z + d.Z}; };
  for (int f = 0; f < 6; ++f) {
    ShapeInfo.Planes[f].Point = at(ShapeInfo.DeltaPos[f]);
    for (int k = 0; k < 4; ++k) ShapeInfo.Planes[f].Points[k] = at(ShapeInfo.DeltaPts[f][k]);
  }
}

TSolid* cSelection::FindMutable(const void* RefData) const {
  // Nil is never registered. The const method hands out a mutable solid through the map's list
  // iterator.
  if (RefData == nullptr) return nullptr;
  auto it = FByRef.find(RefData);
  return it == FByRef.end() ? nullptr : &*it->second;
}

PSolid cSelection::FindObjByRefData(const void* RefData) const { return FindMutable(RefData); }

void cSelection::AddObject(void* RefData, uint8_t RefType, bool Hidden, TDetection DetectionInfo, TSolid** Handle) {
  if (RefData == nullptr) return;
  // Removes any existing shape of RefData first. That sets its old handle to nil and, when it was
  // the pointed shape, forgets it without a leave event.
  DeleteObject(RefData);
  // std::list keeps each element's address through later inserts and other erasures, so the handle
  // and the map iterator stay valid until this shape is erased.
  TSolid& s = FSolids.emplace_back();
  s.Hidden = Hidden;
  s.Detection = std::move(DetectionInfo);
  s.RefData = RefData;
  s.RefType = RefType;
  // Serials start at 1 and increase with each registration, so each mark gets its own phase.
  s.Serial = FNextSerial++;
  s.Handle = Handle;
  if (Handle) *Handle = &s;
  FByRef[RefData] = std::prev(FSolids.end());
}

void cSelection::UpdateDetectionShape(const TShapeSphere& ShapeInfo, void* RefData) {
  // Replacing the detection keeps the TSolid itself, so handles and the map stay valid; the
  // shape's kind may change with it.
  if (TSolid* s = FindMutable(RefData)) s->Detection = CreateDetectionShape(ShapeInfo);
}

void cSelection::UpdateDetectionShape(const TShapePlane& ShapeInfo, void* RefData) {
  if (TSolid* s = FindMutable(RefData)) s->Detection = CreateDetectionShape(ShapeInfo);
}

void cSelection::UpdateDetectionShape(const TShapePrism& ShapeInfo, void* RefData) {
  if (TSolid* s = FindMutable(RefData)) s->Detection = CreateDetectionShape(ShapeInfo);
}

// An unknown RefData gives nil, which UpdateSolidPos ignores.
void cSelection::UpdateObjectPos(const TVertex& Pos, void* RefData) { UpdateSolidPos(Pos, FindMutable(RefData)); }

void cSelection::MoveOutOfLine(const TVertex& Pos, TSolid& s) {
  auto& d = s.Detection.Data;
  // A plane is recomputed now. An empty variant or a nil pointer is left alone.
  if (auto* pl = std::get_if<std::unique_ptr<TShapePlane>>(&d); pl && *pl) {
    (*pl)->ObjPos = Pos;
    UpdateObjectPoints(**pl);
  } else if (auto* pr = std::get_if<std::unique_ptr<TShapePrism>>(&d); pr && *pr) {
    // Only the position: the points follow when read (TShapePrism::PointsStale).
    (*pr)->ObjPos = Pos;
    (*pr)->PointsStale = true;
  }
}

void cSelection::Erase(std::list<TSolid>::iterator it) {
  if (LastPointed == &*it) LastPointed = nullptr;
  if (it->Handle) *it->Handle = nullptr;
  // The map entry goes before the list element because its key is read from the element that
  // FSolids.erase destroys.
  FByRef.erase(it->RefData);
  FSolids.erase(it);
}

void cSelection::DeleteObject(const void* RefData) {
  if (RefData == nullptr) return;
  auto it = FByRef.find(RefData);
  if (it != FByRef.end()) Erase(it->second);
}

void cSelection::DeleteAllObjects() {
  LastPointed = nullptr;
  // Every handle is set to nil before the list is freed, so each owner's field reads nil
  // afterwards.
  for (TSolid& s : FSolids)
    if (s.Handle) *s.Handle = nullptr;
  FByRef.clear();
  FSolids.clear();
}

void cSelection::HideType(bool Hidden, uint8_t RefType) {
  // Only the flag changes. Hidden shapes escape the mouse ray but still get marks and are still
  // found by DetectLowerObject.
  for (TSolid& s : FSolids)
    if (s.RefType == RefType) s.Hidden = Hidden;
}

void cSelection::InvertHideAll() {
  for (TSolid& s : FSolids) s.Hidden = !s.Hidden;
}

void cSelection::UnHideAll() {
  for (TSolid& s : FSolids) s.Hidden = false;
}

// ---- Picking

template <typename Filter>
cSelection::THit cSelection::Nearest(const TVertex& Origin, const TVertex& Dir, Filter&& filter) const {
  // best starts at PickRange, so hits at or beyond that distance are dropped.
  THit best;
  for (const TSolid& cs : FSolids) {
    if (!filter(cs) || !cs.Detection.HasData()) continue;
    TVertex pos;
    double dist;
    if (auto* sp = cs.Detection.Sphere()) {
      // The cheap closest-approach test first: most spheres are nowhere near the ray.
      if (!RaySphereTest(Origin, Dir, sp->Sphere.Position, sp->Sphere.Radius)) continue;
      if (!RaySphereHit(Origin, Dir, sp->Sphere.Position, sp->Sphere.Radius, pos)) continue;
      dist = VecDistance(Origin, pos);
    } else if (auto* pl = cs.Detection.Plane()) {
      uint8_t side = 0;
      // The ray parameter serves as the distance because the direction is a unit vector.
      if (!RayPlaneHit(pl->Plane, Origin, Dir, true, side, pos, dist)) continue;
      // A single-sided plane counts only hits on the side its normal points to.
      if (pl->SingleSide && side != PlaneSideFront) continue;
    } else {
      // HasData has ruled out empty solids, and the branches above took spheres and planes, so
      // this is a prism. Reading it through Prism() updates stale points first.
      const TShapePrism* pr = cs.Detection.Prism();
      const TVertex& a = pr->Planes[2].Points[0];
      const TVertex& b = pr->Planes[1].Points[1];
      // min and max build the box from the two corners whichever of them is lower.
      const TVertex lo{std::min(a.X, b.X), std::min(a.Y, b.Y), std::min(a.Z, b.Z)};
      const TVertex hi{std::max(a.X, b.X), std::max(a.Y, b.Y), std::max(a.Z, b.Z)};
      if (!RayBoxHit(Origin, Dir, lo, hi, pos)) continue;
      dist = VecDistance(Origin, pos);
    }
    if (dist < best.Dist) {  // strict: the earlier solid keeps a tie; NaN never wins
      best.Solid = const_cast<TSolid*>(&cs);
      best.Pos = pos;
      best.Dist = dist;
    }
  }
  return best;
}

void cSelection::UpdateRay(const TGlView& View) {
  // Active and the 2D position are written every frame; Active ends false only when the cursor is
  // outside.
  Mouse3D.Active = false;
  Mouse3D.Position2D = FCursor;
  const int X = FCursor.X, Y = FCursor.Y;
  // Border pixels and the (−1, −1) from MouseLeave fail this strict test. The zeroed direction
  // then makes Draw skip the pick.
  if (!(X > 0 && X < View.Width && Y > 0 && Y < View.Height)) {
    Mouse3D.Point = {};
    Mouse3D.Direction = {};
    return;
  }
  GLdouble mv[16], pr[16];
  GLint vp[4];
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  glGetDoublev(GL_PROJECTION_MATRIX, pr);
  glGetIntegerv(GL_VIEWPORT, vp);
  // GL window y runs up from the bottom, so with a viewport height of 600, Y = 100 becomes 500.
  const double wx = X, wy = static_cast<double>(vp[3]) - Y;
  TVertex n, f;
  // Unprojecting at depths 0 and 1 gives points on the near and far planes; their difference is
  // the ray direction.
  const bool ok = gluUnProject(wx, wy, 0.0, mv, pr, vp, &n.X, &n.Y, &n.Z) == GL_TRUE &&
                  gluUnProject(wx, wy, 1.0, mv, pr, vp, &f.X, &f.Y, &f.Z) == GL_TRUE && Finite(n) &&
                  Finite(f);
  Mouse3D.Active = true;
  if (!ok) return;  // keep the previous frame's ray
  const TVertex dir = VecNormalize(VecSub(f, n));
  // Near and far points at the same spot give no direction; the previous ray is kept in that case
  // too.
  if (VecLength(dir) == 0.0) return;
  Mouse3D.Point = n;
  Mouse3D.Direction = dir;
}

void cSelection::FireEvents(const THit& Best) {
  // Left wins when both buttons are held; with none held the value is mbNone.
  const TMouseButton down = Mouse3D.LeftDown ? mbLeft : Mouse3D.RightDown ? mbRight : mbNone;
  // State changes first, events last: a handler may delete any shape, including the one reported,
  // and nothing here touches a solid after an event has run.
  const bool clickWaited = FClickKept;
  FClickKept = false;
  if (Best.Solid != nullptr) {
    TSolid* b = Best.Solid;
    if (b != LastPointed) {
      // The new shape is reported from the next frame on; a click waiting now waits for that frame,
      // so a click on a shape the pointer has just reached is not lost.
      FClickKept = Mouse3D.LeftClick || Mouse3D.RightClick;
      // The old shape's data are copied and LastPointed is moved before the leave event, so a
      // handler that deletes either shape leaves nothing stale to read.
      if (LastPointed != nullptr) {
        void* ref = LastPointed->RefData;
        const uint8_t type = LastPointed->RefType;
        const TVertex pos = LastCursor;
        const double dis = LastDistance;
        LastPointed = b;
        Fire(OnPointedObject, ref, type, pos, dis, down, false);
      } else {
        LastPointed = b;
      }
      // Nothing is reported for the new shape on this frame.
      return;
    }
    void* ref = b->RefData;
    const uint8_t type = b->RefType;
    // A click is reported instead of the pointing update. LastCursor changes only when the click
    // had waited.
    if (Mouse3D.LeftClick || Mouse3D.RightClick) {
      const TMouseButton button = Mouse3D.LeftClick ? mbLeft : mbRight;
      if (clickWaited) {
        // The shape was never reported: it is pointed first, then clicked, as on any other frame.
        LastCursor = Best.Pos;
        LastDistance = Best.Dist;
        LastButton = down;
        Fire(OnPointedObject, ref, type, Best.Pos, Best.Dist, down, true);
        // The handler may have deleted or replaced the shape: then there is nothing left to click.
        if (LastPointed != b || FindMutable(ref) != b) return;
      }
      Fire(OnClickedObject, ref, type, Best.Pos, Best.Dist, button);
      return;
    }
    // For example, a move of 0.03 on each axis with the distance changed by 0.2 counts as resting
    // and sends nothing, unless the buttons were just released; that release is reported once.
    const bool resting = SameVertex(Best.Pos, LastCursor, RestingPosTol) &&
                         std::fabs(Best.Dist - LastDistance) <= RestingDistTol;
    if (resting && !(down == mbNone && LastButton != mbNone)) return;
    LastCursor = Best.Pos;
    LastDistance = Best.Dist;
    LastButton = down;
    Fire(OnPointedObject, ref, type, Best.Pos, Best.Dist, down, true);
    return;
  }
  // With no hit this frame, the shape pointed at before gets its leave event with a zero position
  // and distance. LastCursor keeps its last value.
  if (LastPointed != nullptr) {
    void* ref = LastPointed->RefData;
    const uint8_t type = LastPointed->RefType;
    LastPointed = nullptr;
    Fire(OnPointedObject, ref, type, TVertex{}, 0.0, down, false);
  }
}

void cSelection::DrawMarks() {
  if (MarkPointDL == 0) {
    MarkPointDL = glGenLists(1);
    // If glGenLists gives 0, nothing is drawn and the next call tries again.
    if (MarkPointDL == 0) return;
    glNewList(MarkPointDL, GL_COMPILE);
    glColor3f(0.0f, 1.0f, 1.0f);
    glBegin(GL_LINES);
    glVertex3d(15.0, 0.0, 0.0);
    glVertex3d(0.0, 0.0, 0.0);
    glEnd();
    glEndList();
  }
  // Lighting, texturing and the current colour are restored by the pop.
  glPushAttrib(GL_LIGHTING_BIT | GL_CURRENT_BIT | GL_ENABLE_BIT);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  // Every solid gets a mark, hidden ones included.
  for (const TSolid& s : FSolids) {
    const TVertex p = SolidPosition(s);
    glPushMatrix();
    glTranslated(p.X, p.Y, p.Z);
    // Each mark spins with FreeCnt from its own start angle: Serial 3 starts at 111 degrees and
    // Serial 10 at 10 degrees.
    glRotated(static_cast<double>(FreeCnt) + static_cast<double>((s.Serial * 37) % 360), 1.0, 1.0, 1.0);
    glCallList(MarkPointDL);
    glPopMatrix();
  }
  glPopAttrib();
}

void cSelection::Draw(const TGlView& View) {
  if (FPauseSys || FInDraw) return;  // never re-entered from one of its own events
  FInDraw = true;
  // TEnd's destructor runs on every exit from this scope, including an exception thrown by a
  // handler, so FInDraw is reset.
  struct TEnd {
    cSelection* s;
    ~TEnd() {
      // Waiting clicks end with the frame, reported or not, unless they wait for the shape the
      // pointer has just reached.
      if (!s->FClickKept) {
        s->Mouse3D.LeftClick = false;
        s->Mouse3D.RightClick = false;
      }
      s->FInDraw = false;
    }
  } end{this};

  UpdateRay(View);
  THit best;
  // With no ray there is no hit. FireEvents still runs, so the shape pointed at before gets its
  // leave event.
  if (VecLength(Mouse3D.Direction) > 0.0)
    best = Nearest(Mouse3D.Point, Mouse3D.Direction, [](const TSolid& s) { return !s.Hidden; });
  FireEvents(best);
  // Marks are drawn after the events, so shapes that a handler added or deleted already show.
  if (FShowObjects) DrawMarks();
}

bool cSelection::DetectLowerObject(const TVertex& Loc, const void* RefObj, void*& DetObj, uint8_t& DetType,
                                   uint8_t FindSpecificType) const {
  // The outputs are reset first, so a miss leaves nil and 0.
  DetObj = nullptr;
  DetType = 0;
  // The ray points straight down from Loc. Hidden is not checked, so hidden shapes count, and only
  // hits within PickRange are found.
  const THit best = Nearest(Loc, TVertex{0.0, 0.0, -1.0}, [&](const TSolid& s) {
    if (FindSpecificType != AnyType && s.RefType != FindSpecificType) return false;
    // RefObj is skipped, so an object does not find its own shape.
    if (s.RefData == RefObj) return false;
    return s.RefType == KndFloor || s.RefType == KndDevice || s.RefType == KndNode;
  });
  if (best.Solid == nullptr) return false;
  DetObj = best.Solid->RefData;
  DetType = best.Solid->RefType;
  return true;
}
