// Devices and nodes: creation and update in place, identifiers and look-up, deletion of any object
// with what hangs on it, the selection list, which shapes the mouse can pick, and the devices'
// textured boxes with their per-type textures.
#include <algorithm>
#include <cmath>

#include "engine/gl/colors.h"
#include "engine/gl/gl.h"
#include "engine/gl/primitives.h"
#include "engine/gl/texture_files.h"
#include "engine/model/work.h"
#include "engine/view/selection.h"

namespace {

const TGlColor MsgRed{1.0f, 0.2f, 0.2f, 1.0f};

bool Finite(const TVertex& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

constexpr double DeviceTile = 20.0;  // cell size of the device box's faces

// The box from Pos + (-R, -R, 0) to Pos + (R, R, 2R), face by face: top, +Y, -Y, +X, -X, bottom.
TShapePrism DeviceShape(const TVertex& pos, double R) {
  TShapePrism p;
  p.ObjPos = pos;
  const TVertex centre[6] = {{0, 0, 2 * R}, {0, R, R}, {0, -R, R}, {R, 0, R}, {-R, 0, R}, {0, 0, 0}};
  const TVertex corner[6][4] = {
      {{-R, -R, 2 * R}, {-R, R, 2 * R}, {R, R, 2 * R}, {R, -R, 2 * R}},
      {{R, R, 0}, {R, R, 2 * R}, {-R, R, 2 * R}, {-R, R, 0}},
      {{-R, -R, 0}, {-R, -R, 2 * R}, {R, -R, 2 * R}, {R, -R, 0}},
      {{R, -R, 0}, {R, -R, 2 * R}, {R, R, 2 * R}, {R, R, 0}},
      {{-R, R, 0}, {-R, R, 2 * R}, {-R, -R, 2 * R}, {-R, -R, 0}},
      {{-R, R, 0}, {-R, -R, 0}, {R, -R, 0}, {R, R, 0}},
  };
  const TVertex normal[6] = {{0, 0, 1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, -1}};
  for (int f = 0; f < 6; ++f) {
    p.DeltaPos[f] = centre[f];
    for (int k = 0; k < 4; ++k) p.DeltaPts[f][k] = corner[f][k];
    p.Planes[f].Normal = normal[f];
  }
  cSelection::UpdateObjectPoints(p);
  return p;
}

TShapeSphere NodeShape(const TVertex& pos, double R) {
  TShapeSphere s;
  s.ObjPos = pos;
  s.DeltaPosition = {};
  s.Sphere.Radius = R;
  cSelection::UpdateObjectPoints(s);
  return s;
}

}  // namespace

// ---- Identifiers and look-up

PObj cWork::FindObjectById(uint16_t Id) const {
  if (!ObjList || Id == 0) return nullptr;
  return ObjIndex.Find(Id);
}

uint16_t cWork::CreateObjectId() const {
  return DrawFreeId(
      [this](uint16_t id) { return ObjIndex.Contains(id) || (Shell.ObjIdReserved && Shell.ObjIdReserved(id)); });
}

// After the indexed object of Id left, the next object of the list with that Id (a project may
// carry duplicates) takes its place, so look-ups keep giving the first one in list order.
void cWork::ReindexObjId(uint16_t Id) {
  if (!ObjList || Id == 0 || ObjIndex.Contains(Id)) return;
  ObjList->PushLocation();
  for (ObjList->First(); !ObjList->Eof(); ObjList->Next()) {
    auto* o = static_cast<PObj>(ObjList->Current());
    if (o && o->Id == Id) {
      ObjIndex.Add(Id, o);
      break;
    }
  }
  ObjList->PopLocation();
}

// ---- Device textures, shared per device type

uint32_t cWork::AcquireDevTexture(uint32_t UID) {
  TDevTex& e = FDevTex[UID];
  if (e.Refs++ == 0) {
    e.Tex = Shell.LoadDevTexture ? Shell.LoadDevTexture(UID) : 0;
  }
  if (e.Tex != 0) return e.Tex;
  if (!FQuestTried) {
    FQuestTried = true;  // a failed load has told the user once; it is not retried per device
    GLuint tex = 0;
    if (LoadBMPTexture("question.bmp", tex, true)) FQuestTex = tex;
  }
  return FQuestTex;
}

void cWork::ReleaseDevTexture(uint32_t UID) {
  auto it = FDevTex.find(UID);
  if (it == FDevTex.end()) return;
  if (--it->second.Refs > 0) return;
  if (it->second.Tex != 0) {
    GLuint t = it->second.Tex;
    glDeleteTextures(1, &t);
  }
  FDevTex.erase(it);
}

void cWork::FreeDevTextures() {
  for (auto& [uid, e] : FDevTex) {
    if (e.Tex != 0) {
      GLuint t = e.Tex;
      glDeleteTextures(1, &t);
    }
  }
  FDevTex.clear();
  if (FQuestTex != 0) {
    GLuint t = FQuestTex;
    glDeleteTextures(1, &t);
  }
  FQuestTex = 0;
  FQuestTried = false;
}

uint32_t cWork::BuildDeviceList(uint32_t UID, uint8_t TexRot, double Size) {
  const uint32_t tex = AcquireDevTexture(UID);
  const uint32_t dl = glGenLists(1);
  if (dl == 0) {
    ReleaseDevTexture(UID);
    return 0;
  }
  glNewList(dl, GL_COMPILE);
  glEnable(GL_TEXTURE_2D);
  SetMaterial(GL_FRONT_AND_BACK, DeviceDiffuse, DeviceAmbient, DeviceSpecular, DeviceShininess);
  glBindTexture(GL_TEXTURE_2D, tex);
  DrawCube(true, TexRot, Size, DeviceTile);
  glDisable(GL_TEXTURE_2D);
  glEndList();
  return dl;
}

void cWork::ReleaseDeviceList(PObj Obj) {
  if (!Obj || Obj->Kind != KndDevice || Obj->ObjDL == 0) return;
  FreeOwnedList(Obj->ObjDL);
  ReleaseDevTexture(Obj->UID);
}

void cWork::RefreshDeviceTextures() {
  if (!ObjList) return;
  std::vector<PObj> devices;
  for (ObjList->First(); !ObjList->Eof(); ObjList->Next()) {
    auto* o = static_cast<PObj>(ObjList->Current());
    if (o && o->Kind == KndDevice && o->ObjDL != 0) devices.push_back(o);
  }
  // Every reference goes first, so that each type's texture is asked for afresh.
  for (PObj o : devices) ReleaseDeviceList(o);
  for (PObj o : devices) o->ObjDL = BuildDeviceList(o->UID, o->TexRot, o->Rad);
}

// ---- Creation

PObj cWork::BeginCreateObject(bool UpdateOnly, TKnd Kind, TVertex& Loc, double Radius, uint16_t ObjId,
                               const char* What, uint16_t& Id) {
  PObj obj = nullptr;
  if (UpdateOnly) {
    obj = FindObjectById(ObjId);
    if (!obj || obj->Kind != Kind) return nullptr;  // the id must name an object of this kind
  }
  if (!Finite(Loc) || !std::isfinite(Radius)) {
    ShowMsg(std::string(What) + " not created: its position is not a number", MsgRed);
    return nullptr;
  }
  if (Loc.Z < 0) Loc.Z = 0;
  Id = ObjId;
  if (!UpdateOnly && Id == 0) {
    Id = CreateObjectId();
    if (Id == 0) {
      ShowMsg(std::string(What) + " not created: no free identifier", MsgRed);
      return nullptr;
    }
  }
  if (!UpdateOnly) {
    obj = new TObj();
    obj->Mai = std::make_unique<TMai>();
  }
  return obj;
}

template <class TShape>
void cWork::FinishCreateObject(PObj Obj, bool IsNew, int SocksPerFace, const TShape& Shape) {
  if (IsNew) {
    CreateShadow(Obj);
    TMai& m = *Obj->Mai;
    m.MaxSocksPerFace = SocksPerFace;
    for (auto& face : m.UsedSockets) std::fill(std::begin(face), std::end(face), false);
    std::fill(std::begin(m.ShowSockets), std::end(m.ShowSockets), false);
    m.SelectFace = m.SelectPort = false;
    if (Selection) Selection->AddObject(Obj, Obj->Kind, true, cSelection::CreateDetectionShape(Shape), &Obj->Shape);
  } else {
    // An update leaves the selection: the record says unselected, so the list must too.
    SelListRemove(Obj);
    if (Selection) Selection->UpdateDetectionShape(Shape, Obj);
    UpdateConnPoints(Obj, true);
    UpdatePortShapes(Obj);
    UpdateShadow(Obj);
  }
}

PObj cWork::CreateDevice(bool UpdateOnly, TVertex Loc, int ColId, double Radius, const std::string& ObjName,
                         const std::string& ObjDesc, uint32_t UID, uint8_t TexRot, uint16_t FloorId, uint16_t ObjId) {
  if (!ObjList) return nullptr;
  uint16_t id = 0;
  PObj obj = BeginCreateObject(UpdateOnly, KndDevice, Loc, Radius, ObjId, "Device", id);
  if (!obj) return nullptr;
  const bool isNew = !UpdateOnly;
  if (!isNew) ReleaseDeviceList(obj);  // the old type's texture reference goes with the old list
  obj->Kind = KndDevice;
  obj->Id = id;
  obj->Rad = Radius;
  PlaceObject(obj, isNew, Loc, FloorId);
  obj->UID = UID;
  obj->TexRot = TexRot;
  obj->IsSelected = false;
  obj->Del = {};
  obj->Name = ObjName;
  obj->Description = ObjDesc;
  obj->Color = ExtColorPreset(ColId);
  obj->Lig.reset();
  obj->Dis.reset();
  if (isNew) obj->Mai->Concealable = false;
  FinishCreateObject(obj, isNew, DeviceSocksPerFace, DeviceShape(Loc, Radius));
  obj->ObjDL = BuildDeviceList(UID, TexRot, obj->Rad);
  if (isNew) {
    ObjList->Add(obj);
    ObjIndex.Add(obj->Id, obj);  // a duplicate keeps the first object indexed
  }
  return obj;
}

PObj cWork::CreateNode(bool UpdateOnly, TVertex Loc, int ColId, double Radius, const std::string& ObjLabel,
                       bool Concealable, uint16_t FloorId, uint16_t ObjId) {
  if (!ObjList) return nullptr;
  // A new or changed node is visible.
  FShowNodes = true;
  if (Shell.SetShowNodesButton) Shell.SetShowNodesButton(true);

  uint16_t id = 0;
  PObj obj = BeginCreateObject(UpdateOnly, KndNode, Loc, Radius, ObjId, "Node", id);
  if (!obj) return nullptr;
  const bool isNew = !UpdateOnly;
  obj->Kind = KndNode;
  obj->Id = id;
  obj->Rad = Radius;
  PlaceObject(obj, isNew, Loc, FloorId);
  obj->UID = 0;
  obj->TexRot = 0;
  obj->IsSelected = false;
  obj->Del = {};
  obj->Name = ObjLabel;
  obj->Description.clear();
  obj->ObjDL = NodeDL;
  obj->Color = ExtColorPreset(ColId);
  obj->Mai->Concealable = Concealable;
  obj->Lig.reset();
  obj->Dis.reset();
  FinishCreateObject(obj, isNew, NodeSocksPerFace, NodeShape(Loc, Radius));
  if (isNew) {
    ObjList->Add(obj);
    ObjIndex.Add(obj->Id, obj);
  }
  return obj;
}

// ---- The floor an object stands on

void cWork::TakeFloorBelow(PObj Obj, bool Moved) {
  if (!Obj || (!Moved && FindFloorById(Obj->FloorId))) return;
  PFloor below = FindLowerFloor(Obj, Obj->Kind);
  if (!below && Obj->Kind == KndNode) below = FindFloorBelowPoint(Obj->Pos);
  if (below) Obj->FloorId = below->Id;
}

void cWork::PlaceObject(PObj Obj, bool IsNew, const TVertex& Loc, uint16_t FloorId) {
  const TVertex& old = Obj->Pos;
  const bool moved = !IsNew && (old.X != Loc.X || old.Y != Loc.Y || old.Z != Loc.Z);
  Obj->Pos = Loc;
  Obj->FloorId = FloorId;
  TakeFloorBelow(Obj, moved);
}

// ---- Picking visibility

void cWork::HideExceptFloors() {
  if (!Selection) return;
  Selection->HideType(true, KndFloor);
  Selection->HideType(true, KndAux);
  Selection->InvertHideAll();
}

void cWork::UnHideAll() {
  if (Selection) Selection->UnHideAll();
}

// ---- Deletion

void cWork::DeleteOneObj(PObj Obj) {
  ObjList->Delete();  // the cursor is on Obj
  SelListRemove(Obj);
  // A drag that carries this object ends here, before anything of it is freed.
  if (Dragging() && Act == ActMoveObj && (Obj->IsSelected || TrackInfo.RefData == Obj)) {
    EndDrag();
    if (Selection) Selection->Mouse3D.LeftDown = Selection->Mouse3D.RightDown = false;
  }
  ForgetReferences(Obj);
  if (Selection) Selection->DeleteObject(Obj);
  const uint16_t id = Obj->Id;
  const bool indexed = ObjIndex.Remove(id, Obj);
  FreeObject(Obj);
  if (indexed) ReindexObjId(id);
}

int cWork::DeleteObj(PObj Obj) {
  if (!ObjList) return 0;
  int count = 0;
  if (Obj == nullptr) {
    for (ObjList->First(); !ObjList->Eof();) {
      auto* o = static_cast<PObj>(ObjList->Current());
      if (o && o->IsSelected) {
        // Delete moves the cursor on (or back to the last node, already passed over).
        DeleteOneObj(o);
        ++count;
        if (ObjList->IsEmpty()) break;
      } else {
        ObjList->Next();
      }
    }
  } else if (ObjList->MoveToP(Obj)) {
    DeleteOneObj(Obj);
    count = 1;
  }
  if (count > 0) DropDeadLinks();
  return count;
}

// ---- The selection list

void cWork::SelListAdd(PObj Obj) {
  if (!Obj) return;
  if (std::find(SelList.begin(), SelList.end(), Obj) == SelList.end()) SelList.push_back(Obj);
}

void cWork::SelListRemove(PObj Obj) {
  auto it = std::find(SelList.begin(), SelList.end(), Obj);
  if (it != SelList.end()) SelList.erase(it);
}

bool cWork::SelListGetLast(PObj& Obj) const {
  Obj = SelList.empty() ? nullptr : SelList.back();
  return Obj != nullptr;
}

void cWork::SetSelected(PObj Obj, bool Sel) {
  if (!Obj) return;
  Obj->IsSelected = Sel;
  if (Sel) SelListAdd(Obj);
  else SelListRemove(Obj);
  if (Obj->Shadow) {
    TShadow& s = *Obj->Shadow;
    s.FScale = (Sel ? GlowScale(Obj->Kind, s.Distance) : ShadowScale(Obj->Kind, s.Distance)) * s.Radio;
  }
}

void cWork::ObjectsMoved(const std::vector<PObj>& Objs) {
  // A wire with both ends moved is met twice; MovePorts routes it at the second meeting (the
  // step's mark, FRouteStep; FRouteStep + 1 once routed). What is left was met once.
  FTouchedWires.clear();
  FRouteStep += 2;
  const uint64_t once = FRouteStep;
  for (size_t i = 0; i < Objs.size(); ++i) {
    PrefetchMove(Objs, i);
    ObjectMoved(Objs[i], false);
  }
  for (PWire w : FTouchedWires) {
    if (w->RouteStep != once) continue;
    w->RouteStep = once + 1;
    RouteWire(w);
  }
}

void cWork::ObjectMoved(PObj Obj, bool RouteWires) {
  if (!Obj) return;
  // Ports and their wires come along.
  if (Obj->Mai) {
    if (RouteWires) {
      UpdateConnPoints(Obj, true);
      UpdatePortShapes(Obj);
    } else {
      MovePorts(Obj);
    }
  }
  // A lamp's light moves with it.
  if (Obj->Lig) UpdateLight(Obj);
  PFloor below = FindLowerFloor(Obj, Obj->Kind);
  if (below) Obj->FloorId = below->Id;
  cSelection::UpdateSolidPos(Obj->Pos, Obj->Shape);
  // The floor just found is the shadow's too: with FloorId set to it, FloorForShadow keeps it; with
  // none below, the old floor cannot lie below either.
  UpdateShadowOn(Obj, below);
}
