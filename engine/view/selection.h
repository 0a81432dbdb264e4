#pragma once
// cSelection: what the mouse points at in the 3D view. Every pickable thing of the scene registers
// one detection shape (sphere, bounded plane or box prism) under its record's address (RefData).
// Once per frame Draw builds the mouse ray from this frame's matrices, finds the nearest visible
// hit and reports it through OnPointedObject and OnClickedObject. A second query,
// DetectLowerObject, finds the floor, device or node straight below a point.
//
// Window thread only. Events fire after the walk over the shapes has ended, so handlers may add,
// move, hide or delete shapes (even the one being reported) from inside an event.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>

#include "engine/gl/glview.h"
#include "engine/gl/types.h"
#include "engine/model/records.h"  // TPoint, TKnd

// A bounded plane: the plane through Point with Normal, limited to the area inside the four
// border points. Sides[k] points from Points[k] into the area; a hit is inside when, for every k,
// it lies on the side of Points[k] that Sides[k] points to.
struct TPlaneDef {
  TVertex Point;
  TVertex Normal;
  TVertex Points[4];
  TVertex Sides[4];
};

// Side reported by RayPlaneHit.
inline constexpr uint8_t PlaneSideBack = 0;   // the ray runs along the normal (hits the back)
inline constexpr uint8_t PlaneSideFront = 1;  // the ray meets the side the normal points to

// Ray against a plane; Direction must be a unit vector. Dist is the ray parameter of the hit,
// Hit the point just in front of the plane. With Bounded, hits outside the area do not count.
// A ray parallel to the plane or a plane behind the origin gives no hit.
bool RayPlaneHit(const TPlaneDef& Plane, const TVertex& Origin, const TVertex& Direction, bool Bounded,
                 uint8_t& Side, TVertex& Hit, double& Dist) noexcept;

// Mouse buttons as the events carry them; the middle value stands for "no button".
enum TMouseButton : uint8_t { mbLeft = 0, mbRight = 1, mbMiddle = 2 };
inline constexpr TMouseButton mbNone = mbMiddle;

enum TShapeType : uint8_t { ShapeSphere = 0, ShapePlane = 1, ShapePrism = 2 };

struct TSphereDef {
  TVertex Position;  // centre
  double Radius = 0.0;
};

// Shape records: the owner's position ObjPos, offsets from it, and the absolute geometry derived
// from both by UpdateObjectPoints.
struct TShapeSphere {
  TVertex ObjPos;
  TVertex DeltaPosition;  // centre offset
  TSphereDef Sphere;
};

struct TShapePlane {
  TVertex ObjPos;
  TVertex DeltaPts[4];  // border point offsets
  TPlaneDef Plane;
  bool SingleSide = false;  // only rays that meet the side the normal points to count
};

// An axis-aligned box. Faces in the order top, +Y, -Y, +X, -X, bottom; the box spans from
// Planes[2].Points[0] (lowest corner) to Planes[1].Points[1] (highest corner).
struct TShapePrism {
  TVertex ObjPos;
  // Planes still lie at an earlier ObjPos: a move through the layer only marks them, and the next
  // read through TDetection::Prism brings them along. A drag moves every dragged device's prism on
  // each step, while the picking, which hides them during a drag, reads none.
  bool PointsStale = false;
  TVertex DeltaPos[6];     // face centre offsets
  TVertex DeltaPts[6][4];  // corner offsets per face
  TPlaneDef Planes[6];
};

// Recomputes a prism's absolute points from ObjPos and the offsets (cSelection::UpdateObjectPoints).
void UpdatePrismPoints(TShapePrism& ShapeInfo);

// A shape as the layer stores it: a copy of one shape record, or nothing. Planes and prisms are
// large and few, so they are kept out of line: a solid then stays small, and the thousands of port
// spheres that a drag moves lie close together in memory.
struct TDetection {
  std::variant<std::monostate, TShapeSphere, std::unique_ptr<TShapePlane>, std::unique_ptr<TShapePrism>> Data;

  bool HasData() const {
    switch (Data.index()) {
      case 1: return true;
      case 2: return std::get<2>(Data) != nullptr;
      case 3: return std::get<3>(Data) != nullptr;
      default: return false;
    }
  }
  // Meaningful only with data.
  TShapeType ShapeType() const {
    return Data.index() == 2 ? ShapePlane : Data.index() == 3 ? ShapePrism : ShapeSphere;
  }
  const TShapeSphere* Sphere() const { return std::get_if<TShapeSphere>(&Data); }
  const TShapePlane* Plane() const {
    auto* p = std::get_if<std::unique_ptr<TShapePlane>>(&Data);
    return p ? p->get() : nullptr;
  }
  // Brings the points of a moved prism along first (see TShapePrism::PointsStale).
  const TShapePrism* Prism() const {
    auto* p = std::get_if<std::unique_ptr<TShapePrism>>(&Data);
    if (!p || !*p) return nullptr;
    if ((*p)->PointsStale) UpdatePrismPoints(**p);
    return p->get();
  }
};

// One registered pickable thing.
struct TSolid {
  bool Hidden = false;  // not tested by the mouse ray
  TDetection Detection;
  void* RefData = nullptr;  // the owner's record
  uint8_t RefType = 0;      // a TKnd ordinal
  uint64_t Serial = 0;      // registration number; gives each mark its own phase
  TSolid** Handle = nullptr;  // the owner's field naming this shape; set to nil when the shape goes
};
using PSolid = TSolid*;

struct TMouse3D {
  bool Active = false;  // the pointer is inside the view
  TPoint Position2D;    // pointer in view pixels (device pixels, from the top left)
  bool LeftDown = false, RightDown = false;    // held
  bool LeftClick = false, RightClick = false;  // a click waits to be reported
  TVertex Point;      // ray origin
  TVertex Direction;  // unit ray direction; (0, 0, 0) when the ray hits nothing
};

// (RefData, RefType, Pos, Dis, DownButton, Selected): Selected true while the pointer is on the
// thing at Pos, Dis from the ray origin; false when it has left it.
using TOnPointedObject =
    std::function<void(void* RefData, uint8_t RefType, const TVertex& Pos, double Dis, TMouseButton DownButton,
                       bool Selected)>;
using TOnClickedObject =
    std::function<void(void* RefData, uint8_t RefType, const TVertex& Pos, double Dis, TMouseButton ClickButton)>;
using TOnNotifyDebug = std::function<void(const std::string& Msg)>;

class cSelection {
 public:
  cSelection();
  // Frees every shape; deletes the mark display list when one was built (the context must be
  // current then).
  ~cSelection();
  cSelection(const cSelection&) = delete;
  cSelection& operator=(const cSelection&) = delete;

  bool PauseSys() const { return FPauseSys; }
  void SetPauseSys(bool v) { FPauseSys = v; }
  bool ShowObjects() const { return FShowObjects; }
  void SetShowObjects(bool v) { FShowObjects = v; }

  void Init();    // clears the mouse state
  void Update();  // one frame: FreeCnt += 1 unless paused

  // Mouse input from the view, in device pixels from the top left of the view.
  // Where the pointer is; read by the next Draw. Tracked even while paused, as a cursor is.
  void MouseMove(int X, int Y);
  // The pointer has left the view.
  void MouseLeave();
  void MouseDown(int X, int Y, TMouseButton Button);
  // ClickMouse: the camera's verdict on this release (released at the pixel of the press), so the
  // camera's MouseUp runs first.
  void MouseUp(int X, int Y, TMouseButton Button, bool ClickMouse);

  // The per-frame pick with the current modelview, projection and viewport; fires the events.
  // Called after the camera transform is set and before the scene is drawn.
  void Draw(const TGlView& View);

  static TDetection CreateDetectionShape(const TShapeSphere& ShapeInfo);
  static TDetection CreateDetectionShape(const TShapePlane& ShapeInfo);
  static TDetection CreateDetectionShape(const TShapePrism& ShapeInfo);

  // Appends a shape for RefData (nothing for nil). A record has at most one shape: one it already
  // has is deleted first, as DeleteObject does. With Handle, the owner's field there names the new
  // shape until the shape goes (deleted, replaced, or every shape freed), when it is set to nil; the
  // owner moves its shape through it without a look-up.
  void AddObject(void* RefData, uint8_t RefType, bool Hidden, TDetection DetectionInfo, TSolid** Handle = nullptr);
  // Overwrite the stored shape of RefData with a copy of ShapeInfo; nothing when not registered.
  void UpdateDetectionShape(const TShapeSphere& ShapeInfo, void* RefData);
  void UpdateDetectionShape(const TShapePlane& ShapeInfo, void* RefData);
  void UpdateDetectionShape(const TShapePrism& ShapeInfo, void* RefData);
  // Moves the shape of RefData to Pos and recomputes its points.
  void UpdateObjectPos(const TVertex& Pos, void* RefData);
  // The same for a shape named by its handle (nothing for nil). Spheres inline: a drag moves
  // thousands of port spheres per step.
  static void UpdateSolidPos(const TVertex& Pos, PSolid Solid) {
    if (Solid == nullptr) return;
    if (auto* s = std::get_if<TShapeSphere>(&Solid->Detection.Data)) {
      s->ObjPos = Pos;
      UpdateObjectPoints(*s);
    } else {
      MoveOutOfLine(Pos, *Solid);
    }
  }
  // Recompute the absolute points from ObjPos and the offsets.
  static void UpdateObjectPoints(TShapeSphere& ShapeInfo) {
    const TVertex& o = ShapeInfo.ObjPos;
    const TVertex& d = ShapeInfo.DeltaPosition;
    ShapeInfo.Sphere.Position = {o.X + d.X, o.Y + d.Y, o.Z + d.Z};
  }
  static void UpdateObjectPoints(TShapePlane& ShapeInfo);
  static void UpdateObjectPoints(TShapePrism& ShapeInfo);

  PSolid FindObjByRefData(const void* RefData) const;
  // Frees the shape of RefData. When it was the pointed one, it is forgotten without a leave event.
  void DeleteObject(const void* RefData);
  void DeleteAllObjects();
  int Count() const { return static_cast<int>(FSolids.size()); }

  void HideType(bool Hidden, uint8_t RefType);
  void InvertHideAll();
  void UnHideAll();

  // The nearest floor, device or node straight below Loc within PickRange, hidden ones included,
  // leaving out RefObj; FindSpecificType restricts the kind (255: any). DetObj and DetType are nil
  // and 0 when nothing is found.
  bool DetectLowerObject(const TVertex& Loc, const void* RefObj, void*& DetObj, uint8_t& DetType,
                         uint8_t FindSpecificType) const;

  // Visits the solids in pick order (read only).
  template <typename F>
  void ForEach(F&& f) const {
    for (const TSolid& s : FSolids) f(s);
  }

  TOnPointedObject OnPointedObject;
  TOnClickedObject OnClickedObject;
  TOnNotifyDebug OnNotifyDebug;  // nothing fires it

  uint32_t MarkPointDL = 0;  // shape mark; built by the first Draw that shows marks
  int FreeCnt = 0;
  PSolid LastPointed = nullptr;
  TVertex LastCursor;
  double LastDistance = PickRange;
  TMouseButton LastButton = mbNone;
  TMouse3D Mouse3D;

 private:
  struct THit {
    TSolid* Solid = nullptr;
    TVertex Pos;
    double Dist = PickRange;
  };
  // Nearest hit of the ray over the solids that Filter accepts; strict nearest, list order on ties.
  template <typename Filter>
  THit Nearest(const TVertex& Origin, const TVertex& Dir, Filter&& filter) const;
  void UpdateRay(const TGlView& View);
  void FireEvents(const THit& Best);
  void DrawMarks();
  TSolid* FindMutable(const void* RefData) const;
  static void MoveOutOfLine(const TVertex& Pos, TSolid& Solid);  // UpdateSolidPos of planes and prisms
  void Erase(std::list<TSolid>::iterator it);

  bool FShowObjects = false;
  bool FPauseSys = false;
  bool FInDraw = false;
  bool FClickKept = false;  // a waiting click outlives its frame: the pointer had just reached a shape
  TPoint FCursor{-1, -1};  // last known pointer position in the view
  uint64_t FNextSerial = 1;
  std::list<TSolid> FSolids;  // pick order
  std::unordered_map<const void*, std::list<TSolid>::iterator> FByRef;
};

// The picking layer of the program; created and freed by the main window.
extern cSelection* Selection;
