#pragma once
// The bridge between the plain model of a project file and the scene: building the scene from a
// model that was read whole, and taking a model from the scene for a save. One function per kind
// of record on each side, so that a kind the scene learns later replaces its Keep/SaveKept pair.
//
// Kinds the scene does not hold yet (lights, displays, links, the camera route) are kept as read
// and written back unchanged, so that nothing in a file is lost by opening and saving it here.
#include <cstdint>
#include <vector>

#include "app/project/project_model.h"

class cWork;
class cCamera;

struct TKeptRecords {
  std::vector<TPrjObject> Objects;  // lights and displays, in file order
  std::vector<TPrjLink> Links;
  std::vector<TPrjPoint> Route;
  std::vector<uint8_t> ObjectIds;   // indexed by identifier: a kept object holds it

  void Clear();
  bool HoldsObjectId(uint16_t id) const { return id < ObjectIds.size() && ObjectIds[id] != 0; }
  bool Empty() const { return Objects.empty() && Links.empty() && Route.empty(); }
};

// ---- Load: into a scene that InitProject has just emptied; the view's context is current.
void LoadFloors(const TProjectModel& m, cWork& w);
// Devices and nodes with their ports; every object pickable afterwards.
void LoadDevicesAndNodes(const TProjectModel& m, cWork& w);
void LoadWires(const TProjectModel& m, cWork& w);
// The user camera's start pose (distance `dist`, the shell's default) and the camera light.
void LoadCamera(const TProjectModel& m, cWork& w, cCamera* camera, double dist);
void LoadShowNodes(const TProjectModel& m, cWork& w);
void KeepLights(const TProjectModel& m, TKeptRecords& kept);
void KeepDisplays(const TProjectModel& m, TKeptRecords& kept);
void KeepLinks(const TProjectModel& m, TKeptRecords& kept);
void KeepRoute(const TProjectModel& m, TKeptRecords& kept);
// All of the above in the order of the format. The metadata (m.Info) is the caller's.
void BuildScene(const TProjectModel& m, cWork& w, cCamera* camera, double dist, TKeptRecords& kept);

// ---- Save: the scene's records in list order.
void SaveFloors(cWork& w, TProjectModel& m);
void SaveDevicesAndNodes(cWork& w, TProjectModel& m);
void SaveWires(cWork& w, TProjectModel& m);
void SaveCamera(cCamera* camera, bool light, TProjectModel& m);
void SaveShowNodes(const cWork& w, TProjectModel& m);
void SaveKeptLights(const TKeptRecords& kept, TProjectModel& m);
void SaveKeptDisplays(const TKeptRecords& kept, TProjectModel& m);
// Links whose objects are gone are dropped, as the scene drops them when an object is deleted.
void SaveKeptLinks(const TKeptRecords& kept, TProjectModel& m);
void SaveKeptRoute(const TKeptRecords& kept, TProjectModel& m);
// The whole model; `info` is the metadata to store.
TProjectModel ModelFromScene(cWork& w, cCamera* camera, bool cameraLight, const TKeptRecords& kept,
                             const TProjectInfo& info);
