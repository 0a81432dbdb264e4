#include "app/project/project_scene.h"

#include <mutex>

#include "engine/gl/lights.h"
#include "engine/model/work.h"
#include "engine/view/camera.h"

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

void LoadDevicesAndNodes(const TProjectModel& m, cWork& w) {
  for (const TPrjObject& o : m.Objects) {
    PObj obj = nullptr;
    if (o.Kind == KndDevice)
      obj = w.CreateDevice(false, o.Position, o.ColorId, o.Radius, o.Name, o.Description, o.UID, o.Rotation, o.FloorId,
                           o.Id);
    else if (o.Kind == KndNode)
      obj = w.CreateNode(false, o.Position, o.ColorId, o.Radius, o.Name, o.Concealable, o.FloorId, o.Id);
    if (!obj || o.Ports.empty()) continue;
    for (const TPrjPort& p : o.Ports) w.AddPort(obj, p.FaceId, p.PosId, p.Name, p.ShowArrow, false);
    w.UpdateSockets(obj);
    w.UpdateConnPoints(obj, false);
    w.UpdatePortShapes(obj);
  }
  w.UnHideAll();
}

void LoadWires(const TProjectModel& m, cWork& w) {
  auto port = [&w](const TPrjWireEnd& e) -> PPort {
    if (!e.Present) return nullptr;
    PObj o = w.FindObjectById(e.ObjId);
    return o ? w.FindPortByFacePos(o, e.FaceId, e.PosId) : nullptr;
  };
  for (const TPrjWire& wire : m.Wires)
    w.CreateWire(false, port(wire.Port1), port(wire.Port2), wire.ColorId, wire.TypeId, wire.ReversePath, wire.Id);
}

void LoadCamera(const TProjectModel& m, cWork& w, cCamera* camera, double dist) {
  if (!m.HasCamera) return;
  if (camera) {
    std::lock_guard<std::recursive_mutex> g(camera->PoseLock);
    camera->UserIni.Src = m.Camera.Position;
    camera->UserIni.AngH = m.Camera.Yaw;
    camera->UserIni.AngV = m.Camera.Pitch;
    camera->UserIni.Dist = dist;
    camera->ResetPos();
  }
  LightSetFlag(0, m.Camera.Light);
  if (w.Shell.SetCameraLightButton) w.Shell.SetCameraLightButton(m.Camera.Light);
}

void LoadShowNodes(const TProjectModel& m, cWork& w) {
  w.SetShowNodes(m.ShowNodes);
  if (w.Shell.SetShowNodesButton) w.Shell.SetShowNodesButton(m.ShowNodes);
}

namespace {
void KeepObjects(const TProjectModel& m, TKnd kind, TKeptRecords& kept) {
  if (kept.ObjectIds.empty()) kept.ObjectIds.assign(size_t{MaxId} + 1, 0);
  for (const TPrjObject& o : m.Objects) {
    if (o.Kind != kind) continue;
    kept.Objects.push_back(o);
    kept.ObjectIds[o.Id] = 1;
  }
}
}  // namespace

void KeepLights(const TProjectModel& m, TKeptRecords& kept) { KeepObjects(m, KndLight, kept); }
void KeepDisplays(const TProjectModel& m, TKeptRecords& kept) { KeepObjects(m, KndDisplay, kept); }
void KeepLinks(const TProjectModel& m, TKeptRecords& kept) { kept.Links = m.Links; }
void KeepRoute(const TProjectModel& m, TKeptRecords& kept) { kept.Route = m.Route; }

void BuildScene(const TProjectModel& m, cWork& w, cCamera* camera, double dist, TKeptRecords& kept) {
  kept.Clear();
  LoadCamera(m, w, camera, dist);
  LoadFloors(m, w);
  // Kept objects hold their identifiers before the scene creates anything.
  KeepLights(m, kept);
  KeepDisplays(m, kept);
  LoadDevicesAndNodes(m, w);
  LoadWires(m, w);
  KeepLinks(m, kept);
  KeepRoute(m, kept);
  LoadShowNodes(m, w);
}

// ---- Save

void SaveFloors(cWork& w, TProjectModel& m) {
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

void SaveDevicesAndNodes(cWork& w, TProjectModel& m) {
  if (!w.ObjList) return;
  cList& list = *w.ObjList;
  for (list.First(); !list.Eof(); list.Next()) {
    const auto* o = static_cast<PObj>(list.Current());
    if (!o || (o->Kind != KndDevice && o->Kind != KndNode)) continue;
    TPrjObject p;
    p.Kind = o->Kind;
    p.Id = o->Id;
    p.Position = o->Pos;
    p.Radius = o->Rad;
    p.UID = o->UID;
    p.Rotation = o->TexRot;
    p.Name = o->Name;
    p.Description = o->Description;
    p.FloorId = o->FloorId;
    p.ColorId = o->Color.Id;
    if (o->Mai) {
      p.Concealable = o->Mai->Concealable;
      p.HasPorts = true;
      cList& ports = o->Mai->PortList;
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
    m.Objects.push_back(std::move(p));
  }
}

void SaveWires(cWork& w, TProjectModel& m) {
  if (!w.WireList) return;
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

void SaveCamera(cCamera* camera, bool light, TProjectModel& m) {
  m.HasCamera = true;
  m.Camera.Light = light;
  if (!camera) return;
  std::lock_guard<std::recursive_mutex> g(camera->PoseLock);
  m.Camera.Position = camera->Src;
  m.Camera.Yaw = camera->AngH;
  m.Camera.Pitch = camera->AngV;
}

void SaveShowNodes(const cWork& w, TProjectModel& m) { m.ShowNodes = w.ShowNodes(); }

namespace {
void SaveKeptObjects(const TKeptRecords& kept, TKnd kind, TProjectModel& m) {
  for (const TPrjObject& o : kept.Objects)
    if (o.Kind == kind) m.Objects.push_back(o);
}
}  // namespace

void SaveKeptLights(const TKeptRecords& kept, TProjectModel& m) { SaveKeptObjects(kept, KndLight, m); }
void SaveKeptDisplays(const TKeptRecords& kept, TProjectModel& m) { SaveKeptObjects(kept, KndDisplay, m); }

void SaveKeptLinks(const TKeptRecords& kept, TProjectModel& m) {
  // Call after the objects are in m: a link goes with the first of its objects that is gone.
  std::vector<uint8_t> present(size_t{MaxId} + 1, 0);
  for (const TPrjObject& o : m.Objects) present[o.Id] = 1;
  for (const TPrjLink& l : kept.Links)
    if (present[l.ObjId1] && present[l.ObjId2]) m.Links.push_back(l);
}

void SaveKeptRoute(const TKeptRecords& kept, TProjectModel& m) { m.Route = kept.Route; }

TProjectModel ModelFromScene(cWork& w, cCamera* camera, bool cameraLight, const TKeptRecords& kept,
                             const TProjectInfo& info) {
  TProjectModel m;
  m.Info = info;
  SaveCamera(camera, cameraLight, m);
  SaveShowNodes(w, m);
  SaveFloors(w, m);
  SaveDevicesAndNodes(w, m);
  SaveKeptLights(kept, m);
  SaveKeptDisplays(kept, m);
  SaveWires(w, m);
  SaveKeptLinks(kept, m);
  SaveKeptRoute(kept, m);
  return m;
}
