#pragma once
// The bridge between the plain model of a project file and the scene: building the scene from a
// model that was read whole, and taking a model from the scene for a save. One function per kind
// of record on each side, so that a kind the scene learns later replaces its Keep/SaveKept pair.
//
// A record the scene cannot build (a display whose picture cannot be read), and the links that name
// it, are kept as read and written back unchanged, so that nothing in a file is lost by opening and
// saving it here. Without a route player (tests, benchmarks) the camera route is kept the same way.
#include <cstdint>
#include <string>
#include <vector>

#include "app/project/project_model.h"

class cWork;
class cCamera;
class cRoute;

struct TKeptRecords {
  std::vector<TPrjObject> Objects;  // objects the scene could not build, in file order
  std::vector<TPrjLink> Links;      // links with an end on a kept object
  std::vector<TPrjPoint> Route;     // the way points, when there is no route player
  std::vector<uint8_t> ObjectIds;   // indexed by identifier: a kept object holds it

  void Clear();
  bool HoldsObjectId(uint16_t id) const { return id < ObjectIds.size() && ObjectIds[id] != 0; }
  bool Empty() const { return Objects.empty() && Links.empty() && Route.empty(); }
};

// ---- Load: into a scene that InitProject has just emptied; the view's context is current.
void LoadFloors(const TProjectModel& m, cWork& w);
PObj LoadDevice(const TPrjObject& o, cWork& w);
PObj LoadNode(const TPrjObject& o, cWork& w);
PObj LoadLight(const TPrjObject& o, cWork& w);
PObj LoadDisplay(const TPrjObject& o, cWork& w);
void KeepObject(const TPrjObject& o, TKeptRecords& kept);
// Every object in file order, each by its kind (the order is the scene's draw and pick order);
// devices and nodes with their ports. An object the scene refuses is kept, with a line in
// `notes`. Every object pickable afterwards.
void LoadObjects(const TProjectModel& m, cWork& w, TKeptRecords& kept, std::vector<std::string>* notes = nullptr);
void LoadWires(const TProjectModel& m, cWork& w);
// Links between scene objects join the scene; a link with an end on a kept object is kept.
void LoadLinks(const TProjectModel& m, cWork& w, TKeptRecords& kept);
// The way points, the steps built once at the end; kept when there is no route player.
void LoadRoute(const TProjectModel& m, cRoute* route, TKeptRecords& kept);
// The user camera's start pose (distance `dist`, the shell's default) and the camera light.
void LoadCamera(const TProjectModel& m, cWork& w, cCamera* camera, double dist);
void LoadShowNodes(const TProjectModel& m, cWork& w);
// All of the above in the order of the format. The metadata (m.Info) is the caller's.
void BuildScene(const TProjectModel& m, cWork& w, cCamera* camera, cRoute* route, double dist,
                TKeptRecords& kept, std::vector<std::string>* notes = nullptr);

// ---- Save: the scene's records in list order.
void SaveFloors(cWork& w, TProjectModel& m);
TPrjObject SaveDevice(const TObj& o);
TPrjObject SaveNode(const TObj& o);
TPrjObject SaveLight(const TObj& o);
TPrjObject SaveDisplay(const TObj& o);
void SaveObjects(cWork& w, TProjectModel& m);
void SaveKeptObjects(const TKeptRecords& kept, TProjectModel& m);
void SaveWires(cWork& w, TProjectModel& m);
// The scene's links, then the kept ones whose objects are all still there (call after the objects).
void SaveLinks(cWork& w, const TKeptRecords& kept, TProjectModel& m);
void SaveRoute(cRoute* route, const TKeptRecords& kept, TProjectModel& m);
void SaveCamera(cCamera* camera, bool light, TProjectModel& m);
void SaveShowNodes(const cWork& w, TProjectModel& m);
// The whole model; `info` is the metadata to store.
TProjectModel ModelFromScene(cWork& w, cCamera* camera, cRoute* route, bool cameraLight, const TKeptRecords& kept,
                             const TProjectInfo& info);
