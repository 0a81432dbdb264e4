// The ground and auxiliary picking planes, and setting things down on what lies below them.
#include <cmath>

#include "engine/gl/vector.h"
#include "engine/model/work.h"
#include "engine/view/selection.h"

namespace {

bool Finite(const TVertex& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

// The vertical search starts this far above a thing's underside, so that a thing resting on a
// surface finds that surface even when its height carries a rounding error below it.
constexpr double RestTolerance = 0.01;

}  // namespace

// A square of side 2R centred on L in the plane through L with normal N, its edges along
// U = N x A and V = U x N; Points are the middles of its edges, Sides point inwards.
void cWork::BuildPlane(TPlaneDef& Field, TKnd Kind, const TVertex& L, const TVertex& N, const TVertex& A, double R,
                       bool SingleSide) {
  const TVertex U = VecNormalize(VecCross(N, A));
  const TVertex V = VecNormalize(VecCross(U, N));
  TShapePlane p;
  p.ObjPos = L;
  p.DeltaPts[0] = VecScale(U, R);
  p.DeltaPts[1] = VecScale(V, -R);
  p.DeltaPts[2] = VecScale(U, -R);
  p.DeltaPts[3] = VecScale(V, R);
  p.SingleSide = SingleSide;
  p.Plane.Normal = N;
  p.Plane.Sides[0] = VecNegate(U);
  p.Plane.Sides[1] = V;
  p.Plane.Sides[2] = U;
  p.Plane.Sides[3] = VecNegate(V);
  cSelection::UpdateObjectPoints(p);
  Field.Point = L;
  Field.Normal = N;
  for (int k = 0; k < 4; ++k) {
    Field.Points[k] = p.Plane.Points[k];
    Field.Sides[k] = p.Plane.Sides[k];
  }
  if (Selection) Selection->AddObject(&Field, Kind, false, cSelection::CreateDetectionShape(p));
}

void cWork::CreateGroundPlane() {
  if (!ObjList) return;
  BuildPlane(GroundPlane, KndGround, TVertex{0, 0, -GroundDepth}, TVertex{0, 0, 1}, TVertex{0, 1, 0}, GroundSize,
             true);
}

void cWork::CreateAuxPlane(TVertex Loc, const TVertex& Nor, const TVertex& Aux, bool SingleSide) {
  if (!ObjList) return;
  if (!Finite(Loc) || !Finite(Nor) || !Finite(Aux)) return;
  DeleteAuxPlane();  // one at a time
  if (Loc.Z < 0) Loc.Z = 0;
  BuildPlane(AuxPlane, KndAux, Loc, Nor, Aux, PickRange, SingleSide);
  FAuxPlaneOn = true;
}

void cWork::DeleteAuxPlane() {
  if (Selection) Selection->DeleteObject(&AuxPlane);
  AuxPlane = TPlaneDef{};
  FAuxPlaneOn = false;
}

void cWork::PlaceOnLowerObject(void* RefObj, TKnd RefKind) {
  if (!RefObj || !Selection) return;
  TVertex s;
  if (RefKind == KndFloor) {
    s = static_cast<PFloor>(RefObj)->Center;
    s.Z -= FloorThickness;
  } else if (IsObjKind(RefKind)) {
    const auto* o = static_cast<PObj>(RefObj);
    s = o->Pos;
    if (RefKind == KndNode) s.Z -= o->Rad;
  } else {
    return;
  }
  if (!Finite(s)) return;
  s.Z += RestTolerance;

  void* found = nullptr;
  uint8_t type = 0;
  if (!Selection->DetectLowerObject(s, RefObj, found, type, 255) || !found) return;
  double top;
  switch (type) {
    case KndFloor: top = static_cast<PFloor>(found)->Center.Z; break;
    case KndDevice: top = static_cast<PObj>(found)->Pos.Z + 2 * static_cast<PObj>(found)->Rad; break;
    case KndNode: top = static_cast<PObj>(found)->Pos.Z + static_cast<PObj>(found)->Rad; break;
    default: return;
  }

  if (RefKind == KndFloor) {
    auto* f = static_cast<PFloor>(RefObj);
    f->Center.Z = top + FloorThickness;
    FreeOwnedList(f->ObjDL);
    f->ObjDL = BuildFloorList(f->Center, f->Width, f->Height, f->TextureId, f->Color.RGBA);
    Selection->UpdateObjectPos(f->Center, f);
    // What stands on the floor stays where it is; shadows follow the floors' new heights.
    RefreshShadows();
    return;
  }
  auto* o = static_cast<PObj>(RefObj);
  o->Pos.Z = RefKind == KndNode ? top + o->Rad : top;
  ObjectMoved(o);
  // Set down onto a floor from where no floor was below at its creation: now it has a shadow.
  if (!o->Shadow) CreateShadow(o);
}
