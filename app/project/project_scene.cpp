/*
 * Builds the scene from a project model and takes a model back from the scene for a save.
 * BuildScene clears the kept records, then loads the camera, floors, objects, wires, links, route
 * and the show-nodes flag in that order. Wires look their objects up in the scene, and links test
 * the kept identifiers, so both must come after the objects. Objects the scene refuses, the links
 * that name them and, without a route player, the route are held in TKeptRecords. ModelFromScene
 * writes those back after the scene's own records, so SaveLinks must run after both object steps.
 */
#include "app/project/project_scene.h"

#include <mutex>

#include "app/project/project_reader.h"
#include "engine/gl/lights.h"
#include "engine/model/work.h"
#include "engine/route/route.h"
#include "engine/view/camera.h"

// ObjectIds becomes empty, so HoldsObjectId answers false for every identifier until KeepObject
// allocates the table again.
void TKeptRecords::Clear() {
  Objects.clear();
  Links.clear();
  Route.clear();
  ObjectIds.clear();
}

// ---- Load

void LoadFloors(const TProjectModel& m, cWork& w) {
  for (const TPrjFloor& f : m.Floors)
    w.CreateFloor(false, f.Position, f.Width, f.Height, f.TextureId, f.ColorId, f.Name, f.Description, f.Id);
}

namespace {
// A null object or an empty port list changes nothing. Otherwise all ports are added first, and
// sockets, connection points and port shapes are updated once for the whole object.
void AddPorts(const TPrjObject& o, PObj obj, cWork& w) {
  if (!obj || o.Ports.empty()) return;
  for (const TPrjPort& p : o.Ports) w.AddPort(obj, p.FaceId, p.PosId, p.Name, p.ShowArrow, false);
  w.UpdateSockets(obj);
  w.UpdateConnPoints(obj, false);
  w.UpdatePortShapes(obj);
}
}  // namespace

PObj LoadDevice(const TPrjObject& o, cWork& w) {
  PObj obj = w.CreateDevice(false, o.Position, o.ColorId, o.Radius, o.Name, o.Description, o.UID, o.Rotation,
                            o.FloorId, o.Id);
  AddPorts(o, obj, w);
  return obj;
}

PObj LoadNode(const TPrjObject& o, cWork& w) {
  PObj obj = w.CreateNode(false, o.Position, o.ColorId, o.Radius, o.Name, o.Concealable, o.FloorId, o.Id);
  AddPorts(o, obj, w);
  return obj;
}

PObj LoadLight(const TPrjObject& o, cWork& w) {
  return w.CreateLight(false, o.Active, o.ColorId, o.Position, o.Height, o.Intensity, o.FloorId, o.Id);
}

PObj LoadDisplay(const TPrjObject& o, cWork& w) {
  return w.CreateDisplay(false, o.Position, o.Angle, o.SelfIlluminated, o.AutoPlay, o.LoopedPlay, o.DisKind, o.Name,
                         o.Description, o.VideoFile, o.StillFile, o.FloorId, o.Id);
}

// The table is allocated on the first keep with MaxId + 1 entries, so any identifier from 0 to
// MaxId indexes it; o.Id must not exceed MaxId.
void KeepObject(const TPrjObject& o, TKeptRecords& kept) {
  if (kept.ObjectIds.empty()) kept.ObjectIds.assign(size_t{MaxId} + 1, 0);
  kept.Objects.push_back(o);
  kept.ObjectIds[o.Id] = 1;
}

void LoadObjects(const TProjectModel& m, cWork& w, TKeptRecords& kept, std::vector<std::string>* notes) {
  for (const TPrjObject& o : m.Objects) {
    PObj made = nullptr;
    switch (o.Kind) {
      case KndDevice: made = LoadDevice(o, w); break;
      case KndNode: made = LoadNode(o, w); break;
      case KndLight: made = LoadLight(o, w); break;
      case KndDisplay: made = LoadDisplay(o, w); break;
      // A kind other than the four is neither built nor kept, so it is not in the next save.
      default: continue;
    }
    // A non-null object now belongs to the scene; only a null result leads to keeping the record.
    if (made) continue;
    // The scene refused it (a display whose picture cannot be read): it is kept for the next save.
    KeepObject(o, kept);
    if (notes)
      notes->push_back(ProjectObjectLabel(o) +
                       " is not shown: the scene could not make it; it stays in the file as it was");
  }
  // Runs once after the last object, so every object loaded is pickable, whatever it was created
  // as.
  w.UnHideAll();
}

void LoadWires(const TProjectModel& m, cWork& w) {
  // An end that is absent, whose object is not in the scene, or whose face and position match no
  // port gives a null port to CreateWire.
  auto port = [&w](const TPrjWireEnd& e) -> PPort {
    if (!e.Present) return nullptr;
    PObj o = w.FindObjectById(e.ObjId);
    return o ? w.FindPortByFacePos(o, e.FaceId, e.PosId) : nullptr;
  };
  for (const TPrjWire& wire : m.Wires)
    w.CreateWire(false, port(wire.Port1), port(wire.Port2), wire.ColorId, wire.TypeId, wire.ReversePath, wire.Id);
}

void LoadLinks(const TProjectModel& m, cWork& w, TKeptRecords& kept) {
  for (const TPrjLink& l : m.Links) {
    // This relies on LoadObjects having filled kept.ObjectIds. A link with either end on a kept
    // object is kept whole, in file order.
    if (kept.HoldsObjectId(l.ObjId1) || kept.HoldsObjectId(l.ObjId2))
      kept.Links.push_back(l);  // the scene would drop it as a link to a missing object
    else
      w.CreateLink(false, l.ObjId1, l.ObjId2, l.ColorId, l.TypeId, l.Id);
  }
}

void LoadRoute(const TProjectModel& m, cRoute* route, TKeptRecords& kept) {
  // Without a route player the points are copied unchanged for SaveRoute to write back.
  if (!route) {
    kept.Route = m.Route;
    return;
  }
  for (const TPrjPoint& p : m.Route) route->AddPoint(p.Src, p.Dst, p.AngH, p.AngV, p.Delay, p.Script, false);
  // The Bezier steps are built once, after the last point, and not at all for an empty route.
  if (!m.Route.empty()) route->CreateRouteBezier();
}

void LoadCamera(const TProjectModel& m, cWork& w, cCamera* camera, double dist) {
  // A model without a camera record changes neither the pose nor the camera light.
  if (!m.HasCamera) return;
  if (camera) {
    // The start pose is written and applied under PoseLock, so a thread holding the same lock
    // never sees a half-set pose.
    std::lock_guard<std::recursive_mutex> g(camera->PoseLock);
    camera->UserIni.Src = m.Camera.Position;
    camera->UserIni.AngH = m.Camera.Yaw;
    camera->UserIni.AngV = m.Camera.Pitch;
    camera->UserIni.Dist = dist;
    camera->ResetPos();
  }
  // The light flag is set even when there is no camera object.
  LightSetFlag(0, m.Camera.Light);
  // The shell callback is optional and is called only when it is set.
  if (w.Shell.SetCameraLightButton) w.Shell.SetCameraLightButton(m.Camera.Light);
}

void LoadShowNodes(const TProjectModel& m, cWork& w) {
  w.SetShowNodes(m.ShowNodes);
  if (w.Shell.SetShowNodesButton) w.Shell.SetShowNodesButton(m.ShowNodes);
}

void BuildScene(const TProjectModel& m, cWork& w, cCamera* camera, cRoute* route, double dist,
                TKeptRecords& kept, std::vector<std::string>* notes) {
  // Records kept from the previously open project are dropped first, so they cannot be written
  // into this one.
  kept.Clear();
  LoadCamera(m, w, camera, dist);
  LoadFloors(m, w);
  LoadObjects(m, w, kept, notes);
  LoadWires(m, w);
  LoadLinks(m, w, kept);
  LoadRoute(m, route, kept);
  LoadShowNodes(m, w);
}

// ---- Save

void SaveFloors(cWork& w, TProjectModel& m) {
  // Without a floor list no floors are saved. Null entries are skipped.
  if (!w.FloorList) return;
  cList& list = *w.FloorList;
  for (list.First(); !list.Eof(); list.Next()) {
    const auto* f = static_cast<PFloor>(list.Current());
    if (!f) continue;
    TPrjFloor p;
    p.Id = f->Id;
    p.Name = f->Name;
    p.Description = f->Description;
    p.Position = f->Center;
    p.Width = f->Width;
    p.Height = f->Height;
    p.TextureId = f->TextureId;
    p.ColorId = f->Color.Id;
    m.Floors.push_back(std::move(p));
  }
}

namespace {
// Only the fields every kind has; the Save functions for each kind add the rest.
TPrjObject Common(const TObj& o) {
  TPrjObject p;
  p.Kind = o.Kind;
  p.Id = o.Id;
  p.Position = o.Pos;
  p.Radius = o.Rad;
  p.UID = o.UID;
  p.Rotation = o.TexRot;
  p.Name = o.Name;
  p.Description = o.Description;
  p.FloorId = o.FloorId;
  p.ColorId = o.Color.Id;
  return p;
}

void SavePorts(const TObj& o, TPrjObject& p) {
  // HasPorts is set whenever the object has port data, even if every port is skipped. The writer
  // then emits an empty Ports element.
  if (!o.Mai) return;
  p.HasPorts = true;
  cList& ports = o.Mai->PortList;
  for (ports.First(); !ports.Eof(); ports.Next()) {
    const auto* port = static_cast<PPort>(ports.Current());
    if (!port || port->SocketOnly) continue;  // placeholders of free sockets are never saved
    TPrjPort q;
    q.Name = port->Name;
    q.Connected = port->IsConnected;
    q.ShowArrow = port->ShowArrow;
    q.FaceId = port->FaceId;
    q.PosId = port->PosId;
    p.Ports.push_back(std::move(q));
  }
}
}  // namespace

TPrjObject SaveDevice(const TObj& o) {
  TPrjObject p = Common(o);
  SavePorts(o, p);
  return p;
}

TPrjObject SaveNode(const TObj& o) {
  TPrjObject p = Common(o);
  // A node without port data is saved as concealable.
  p.Concealable = o.Mai ? o.Mai->Concealable : true;
  SavePorts(o, p);
  return p;
}

TPrjObject SaveLight(const TObj& o) {
  TPrjObject p = Common(o);
  // Without light data the light fields keep the model's defaults; the same holds for displays
  // below.
  if (o.Lig) {
    p.Active = o.Lig->Active;
    p.Intensity = o.Lig->Intensity;
    p.Height = o.Lig->Height;
  }
  return p;
}

TPrjObject SaveDisplay(const TObj& o) {
  TPrjObject p = Common(o);
  if (o.Dis) {
    p.DisKind = o.Dis->Kind;
    p.Angle = o.Dis->Angle;
    p.SelfIlluminated = o.Dis->SelfIllum2;
    p.VideoFile = o.Dis->VideoFile;
    p.StillFile = o.Dis->StillFile;
    p.AutoPlay = o.Dis->AutoPlay;
    p.LoopedPlay = o.Dis->LoopedPlay;
  }
  return p;
}

void SaveObjects(cWork& w, TProjectModel& m) {
  if (!w.ObjList) return;
  cList& list = *w.ObjList;
  for (list.First(); !list.Eof(); list.Next()) {
    const auto* o = static_cast<PObj>(list.Current());
    if (!o) continue;
    switch (o->Kind) {
      case KndDevice: m.Objects.push_back(SaveDevice(*o)); break;
      case KndNode: m.Objects.push_back(SaveNode(*o)); break;
      case KndLight: m.Objects.push_back(SaveLight(*o)); break;
      case KndDisplay: m.Objects.push_back(SaveDisplay(*o)); break;
      default: break;
    }
  }
}

// Kept objects follow the scene's objects, so a later load builds them after the others.
void SaveKeptObjects(const TKeptRecords& kept, TProjectModel& m) {
  for (const TPrjObject& o : kept.Objects) m.Objects.push_back(o);
}

void SaveWires(cWork& w, TProjectModel& m) {
  if (!w.WireList) return;
  // A null port gives an absent end. A port without an owner gives an end that is present but
  // keeps the default identifiers.
  auto end = [](const TPort* port) {
    TPrjWireEnd e;
    if (!port) return e;
    e.Present = true;
    if (port->OwnerObj) {
      e.ObjId = port->OwnerObj->Id;
      e.FaceId = port->FaceId;
      e.PosId = port->PosId;
    }
    return e;
  };
  cList& list = *w.WireList;
  for (list.First(); !list.Eof(); list.Next()) {
    const auto* wire = static_cast<PWire>(list.Current());
    if (!wire) continue;
    TPrjWire p;
    p.Id = wire->Id;
    p.ColorId = wire->Color.Id;
    p.TypeId = wire->TypeId;
    p.ReversePath = wire->ReversePath;
    p.Port1 = end(wire->Prt1);
    p.Port2 = end(wire->Prt2);
    m.Wires.push_back(p);
  }
}

void SaveLinks(cWork& w, const TKeptRecords& kept, TProjectModel& m) {
  // This is built from m.Objects, which already holds the kept objects, so a link to a kept object
  // counts as present.
  std::vector<uint8_t> present(size_t{MaxId} + 1, 0);
  for (const TPrjObject& o : m.Objects) present[o.Id] = 1;
  if (w.LinkList) {
    cList& list = *w.LinkList;
    for (list.First(); !list.Eof(); list.Next()) {
      const auto* l = static_cast<PLink>(list.Current());
      if (!l) continue;
      // A link whose object went is dropped by the scene at its next deletion; it is not written.
      if (!present[l->ObjId1] || !present[l->ObjId2]) continue;
      // The colour identifier is narrowed to uint8_t for the record.
      m.Links.push_back({l->Id, static_cast<uint8_t>(l->Color.Id), l->TypeId, l->ObjId1, l->ObjId2});
    }
  }
  // Kept links are written after the scene's links, and only when both of their objects are saved.
  for (const TPrjLink& l : kept.Links)
    if (present[l.ObjId1] && present[l.ObjId2]) m.Links.push_back(l);
}

void SaveRoute(cRoute* route, const TKeptRecords& kept, TProjectModel& m) {
  if (!route) {
    // Without a route player, the route kept at load time is written back unchanged.
    m.Route = kept.Route;
    return;
  }
  for (int i = 0; i < route->Count(); ++i) {
    const PPnt p = route->GetPoint(i);
    // Null points are skipped, so the saved count can be less than Count().
    if (p) m.Route.push_back({p->Src, p->Dst, p->AngH, p->AngV, p->Delay, p->Script});
  }
}

void SaveCamera(cCamera* camera, bool light, TProjectModel& m) {
  // A save always has a camera record, and the light flag is stored even when there is no camera.
  // The pose then keeps the model's defaults.
  m.HasCamera = true;
  m.Camera.Light = light;
  if (!camera) return;
  // The position and both angles are read under PoseLock, so they come from one pose.
  std::lock_guard<std::recursive_mutex> g(camera->PoseLock);
  m.Camera.Position = camera->Src;
  m.Camera.Yaw = camera->AngH;
  m.Camera.Pitch = camera->AngV;
}

void SaveShowNodes(const cWork& w, TProjectModel& m) { m.ShowNodes = w.ShowNodes(); }

TProjectModel ModelFromScene(cWork& w, cCamera* camera, cRoute* route, bool cameraLight, const TKeptRecords& kept,
                             const TProjectInfo& info) {
  TProjectModel m;
  m.Info = info;
  // Camera and flags come first, then floors, scene objects, kept objects, wires and links.
  // SaveLinks needs the complete object list built before it.
  SaveCamera(camera, cameraLight, m);
  SaveShowNodes(w, m);
  SaveFloors(w, m);
  SaveObjects(w, m);
  SaveKeptObjects(kept, m);
  SaveWires(w, m);
  SaveLinks(w, kept, m);
  SaveRoute(route, kept, m);
  return m;
}
