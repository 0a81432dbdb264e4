#pragma once
// cWork: the scene model. It owns the floors, objects, wires and links of the open project, the
// scene's seven light slots, the shared textures and display lists, the editing state and the queue
// of action-script lines. One instance exists, the global Work.
//
// Threads: Update runs on the timer thread; everything else runs on the window thread with the
// OpenGL context current. The values Update shares with drawing (FreeCnt, FreeDbl, NoShadow, the
// light slots' Active flags, PauseSys) are atomics. The script queue has its own lock.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/gl/types.h"
#include "engine/model/create_params.h"
#include "engine/model/id_map.h"
#include "engine/model/list.h"
#include "engine/model/records.h"
#include "engine/view/selection.h"  // TPlaneDef, TMouseButton

// One of the seven scene light slots; slot i drives OpenGL light i (light 0 is the shell's camera light).
struct TLightSlot {
  bool Used = false;               // a light object holds the slot
  std::atomic<bool> Active{false}; // the light is on; read by the update tick
  TVertex Position;                // lamp position
  PObj Owner = nullptr;            // the light object
  float Ambient[4] = {0.1f, 0.1f, 0.1f, 1.0f};
  float Diffuse[4] = {0.57f, 0.57f, 0.57f, 1.0f};
  float Specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};
inline constexpr int SceneLightSlots = 7;  // slots 1..7
// A lamp's post reaches at most the world's extent (a post is one GLU stack per 25 units).
inline constexpr double MaxLightHeight = WorldLimit;

// Result of a floor create or update.
enum class TFloorResult {
  Created,     // a new floor was added
  Updated,     // the floor was rewritten in place
  Clamped,     // created or updated, with its size cut to MaxFloorSide (the user was told)
  NoProject,   // there is no floor list: nothing changed
  UnknownId,   // update of an identifier no floor has: nothing changed
  BadPosition, // the position is not finite: refused, nothing changed (the user was told)
  NoFreeId,    // every identifier is taken: nothing changed (the user was told)
};
constexpr bool FloorResultOk(TFloorResult r) {
  return r == TFloorResult::Created || r == TFloorResult::Updated || r == TFloorResult::Clamped;
}

// Floors larger than this along either side are cut to it: twice the world's extent.
inline constexpr int MaxFloorSide = static_cast<int>(2 * WorldLimit);
// Most mesh cells along one side of a floor's top and bottom face. Up to this many the cells are
// FloorGrid wide; a larger floor gets proportionally larger cells (the texture still repeats every
// 200 units), so a huge floor costs a bounded mesh.
inline constexpr int MaxFloorMeshCells = 512;

// How the scene reaches the main window. Every member may be left empty.
struct TWorkShell {
  std::function<void(bool Down)> SetShowNodesButton;    // ShowNodesBt
  std::function<void(bool Down)> SetCameraLightButton;  // CameraLightBt
  std::function<TCamDef()> DefaultCamera;               // the main window's CamDef
  // The main window's message sink; without one messages go to the platform overlay sink.
  std::function<void(const std::string& Text, const TGlColor& Color)> DisplayMsg;
  // The device-type texture source: a new OpenGL texture for a device of type UID (the type's
  // picture on the cube base, or the question mark when UID names no type), or 0 for none. The
  // scene owns the texture it gets and shares it among the devices of that type. Without a source,
  // or when it gives 0, devices show the scene's own question-mark picture.
  std::function<uint32_t(uint32_t UID)> LoadDevTexture;
  // The values the create panels show now; without it a click creates with TCreateParams' defaults.
  std::function<TCreateParams()> CreateParams;
  // A camera route plays (the displays' pole balls then show no play state); empty: none does.
  std::function<bool()> RoutePlaying;
  // The file a media path of the project names (a relative path against the project's folder);
  // empty: the path as it stands.
  std::function<std::string(const std::string& Path)> MediaPath;
  // Object identifiers held by records the shell keeps outside the scene (kinds of a project file
  // the scene does not build); CreateObjectId never draws them.
  std::function<bool(uint16_t Id)> ObjIdReserved;
};

class cWork {
 public:
  // ---- Life cycle (work.cpp)
  cWork();   // Create: no GL needed; the project lists are made by InitProject
  ~cWork();  // Destroy, when it has not run yet
  cWork(const cWork&) = delete;
  cWork& operator=(const cWork&) = delete;

  void Init();            // once, window thread, context current: textures and shared lists
  void InitProject();     // an empty project
  void DestroyProject();  // frees every record of the project and the lists that hold them
  void Destroy();         // at shutdown
  void Update();          // one update tick; timer thread

  bool PauseSys() const { return FPauseSys.load(std::memory_order_relaxed); }
  void SetPauseSys(bool v) { FPauseSys.store(v, std::memory_order_relaxed); }
  int WinWidth() const { return FWinWidth; }
  int WinHeight() const { return FWinHeight; }
  void SetWinWidth(int v) { FWinWidth = v; }
  void SetWinHeight(int v) { FWinHeight = v; }
  bool ShowNodes() const { return FShowNodes; }
  void SetShowNodes(bool v) { FShowNodes = v; }
  bool Initialized() const { return FInitDone; }
  // The picking layer's PauseSys; false without a picking layer.
  bool PauseSelection() const;
  void SetPauseSelection(bool v);

  // The scene's message sink: Shell.DisplayMsg, else the platform overlay.
  void ShowMsg(const std::string& Text, const TGlColor& Color) const;

  // ---- Drawing (work_draw.cpp); window thread, context current
  void Draw();
  void DrawShadows();
  void DrawInfo();
  // FileName as the project gives it (a relative one resolved through Shell.MediaPath).
  void LoadLogoFile(const std::string& FileName);
  void BuildSharedLists();
  static double ShadowAlpha(TKnd Kind, double d);
  static double ShadowScale(TKnd Kind, double d);
  static double GlowScale(TKnd Kind, double d);
  void CreateShadow(PObj Obj);
  void UpdateShadow(PObj Obj);
  // Whether a display list is one of the shared ones above (records that point at them never own them).
  bool IsSharedList(uint32_t DL) const;

  // ---- Floors (work_floors.cpp)
  PFloor FindFloorById(uint16_t Id) const;
  uint16_t CreateFloorId() const;  // 0 when every identifier is taken
  // TextureId outside 0..FloorTexCount-1 reads as 0, ColId outside the presets as the fallback preset.
  TFloorResult CreateFloor(bool UpdateOnly, TVertex Loc, int w, int h, int TextureId, int ColId,
                           const std::string& FloorName, const std::string& FloorDesc, uint16_t FloorId);
  // The floor panel's Apply on an existing floor: the floor is rewritten in place and, with
  // Broadcast, what stands on it follows the move (BroadcastFloorPos).
  TFloorResult ChangeFloor(uint16_t FloorId, TVertex Loc, int w, int h, int TextureId, int ColId,
                           const std::string& FloorName, const std::string& FloorDesc, bool Broadcast);
  void DeleteFloor(PFloor Floor);
  // Moves the objects standing on Floor by Delta; a Delta within 0.01 of zero in each coordinate
  // moves nothing.
  void BroadcastFloorPos(PFloor Floor, const TVertex& Delta);
  void DrawFloor(PFloor Floor);
  uint32_t BuildFloorList(const TVertex& Center, int Width, int Height, uint8_t TextureId,
                          const TGlColor& Color);
  // The floor straight below a floor or object (start point by kind: a floor's underside, a
  // device's bottom, a node's lowest point, a light's or display's foot), highest first, less than
  // PickRange below; nullptr for none or a kind that is not a floor or object.
  PFloor FindLowerFloor(const void* RefObj, TKnd RefKind) const;
  // The same from a point.
  PFloor FindFloorBelowPoint(const TVertex& Point) const;

  // ---- Picking planes and placement helpers (work_planes.cpp)
  // The ground plane's picking shape (with a project only).
  void CreateGroundPlane();
  // The auxiliary plane through Loc (Z below 0 taken as 0), PickRange in every direction; one
  // exists at a time, so a new one replaces the old.
  void CreateAuxPlane(TVertex Loc, const TVertex& Nor, const TVertex& Aux, bool SingleSide);
  void DeleteAuxPlane();
  bool HasAuxPlane() const { return FAuxPlaneOn; }
  // Sets a floor or object down on the floor, device or node straight below it (within
  // PickRange); nothing below, or no picking layer: nothing changes.
  void PlaceOnLowerObject(void* RefObj, TKnd RefKind);

  // ---- Devices and nodes (work_objects.cpp)
  PObj FindObjectById(uint16_t Id) const;
  uint16_t CreateObjectId() const;  // 0 when every identifier is taken
  // With UpdateOnly, ObjId must name a device (a node for CreateNode): it is rewritten in place,
  // keeping its ports, wires and shadow record. Otherwise a new object (ObjId 0 draws a free
  // identifier). nullptr without a project, for an unknown id or one of another kind, a position
  // that is not a number, or no free identifier.
  PObj CreateDevice(bool UpdateOnly, TVertex Loc, int ColId, double Radius, const std::string& ObjName,
                    const std::string& ObjDesc, uint32_t UID, uint8_t TexRot, uint16_t FloorId, uint16_t ObjId);
  PObj CreateNode(bool UpdateOnly, TVertex Loc, int ColId, double Radius, const std::string& ObjLabel,
                  bool Concealable, uint16_t FloorId, uint16_t ObjId);
  // The steps every object creation shares: the kind check of an update, the refusal of a position that
  // is not a number, Z below 0 raised to 0, the identifier; a new record (with port data) or the
  // existing one, nullptr when refused.
  PObj BeginCreateObject(bool UpdateOnly, TKnd Kind, TVertex& Loc, double Radius, uint16_t ObjId,
                         const char* What, uint16_t& Id);
  // Sets a new or updated object at Loc on the floor FloorId; one that names no floor takes the
  // floor below it, and so does one that an update moves (its old floor may not be under it now).
  // Kind and Rad must be set: they say where the search starts.
  void PlaceObject(PObj Obj, bool IsNew, const TVertex& Loc, uint16_t FloorId);
  // The floor below the object becomes its floor when it names none, or always when Moved; with
  // nothing below it keeps what it names. A node sunk into a floor up to its centre (typed at the
  // floor's height) stands on that floor.
  void TakeFloorBelow(PObj Obj, bool Moved);
  // A new object gets its shadow, socket state and picking shape; an updated one leaves the selection
  // and takes its shape, ports, wires and shadow along.
  template <class TShape>
  void FinishCreateObject(PObj Obj, bool IsNew, int SocksPerFace, const TShape& Shape);
  // A device's textured box; holds a reference on the type's shared texture until the list is
  // released with the device (or rebuilt).
  uint32_t BuildDeviceList(uint32_t UID, uint8_t TexRot, double Size);
  // Asks the texture source again for every device type and rebuilds the devices' lists (after
  // the device-type libraries changed).
  void RefreshDeviceTextures();
  void HideExceptFloors();
  void UnHideAll();
  // Deletes Obj, or every selected object when Obj is nullptr; the number deleted.
  int DeleteObj(PObj Obj);
  void SelListAdd(PObj Obj);
  void SelListRemove(PObj Obj);
  bool SelListGetLast(PObj& Obj) const;

  // ---- Displays (work_displays.cpp)
  // A display from every value a display is made of (the display panel and the project file give
  // them all), or with UpdateOnly the display ObjId rebuilt in place. The still picture is read
  // before anything changes: when it cannot be read the user is told and nothing changes (nullptr).
  // nullptr also without a project, for an unknown id or one of another kind, a position that is
  // not a number, or no free identifier. Context current.
  PObj CreateDisplay(bool UpdateOnly, TVertex Loc, double Ang, bool SelfIllum, bool AutoPlay, bool LoopedPlay,
                     TDisKnd Kind, const std::string& ObjName, const std::string& ObjDesc,
                     const std::string& VideoFile, const std::string& StillFile, uint16_t FloorId, uint16_t ObjId);
  // The display list of a display's pole, ball and screen (Texture on its front face).
  uint32_t BuildDisplayGeometry(bool SelfIllum, uint32_t Texture, double Width, double Height);
  // Stops the display's video and frees its texture; the caller frees the object.
  void DeleteDisplay(PObj Obj);
  // The video record of a video display, looked up by its identifier; nullptr for none.
  PVid DisplayVideo(const TObj& Obj) const;
  // A left click on a display: a video display's video starts, pauses or resumes.
  void DisplayClicked(PObj Obj);
  // The colour of a display's pole ball: the play state of its video.
  TGlColor DisplayBallColor(const TObj& Obj) const;

  // ---- Ports and sockets (work_ports.cpp)
  // Fill the socket maps for a device of half edge Size and a node of radius Size; built by the
  // constructor, read-only afterwards.
  void BuildSocketMapDev(double Size);
  void BuildSocketMapNod(double Size);
  // A port (or, with SocketOnly, a placeholder with its picking sphere) on socket PosId of face
  // FaceId. nullptr, and nothing added, for an object without port data, a face or socket out of
  // range, or a socket that already holds a port or placeholder. Conn stays (0, 0, 0) and
  // UsedSockets unchanged until the caller's UpdateSockets, UpdateConnPoints, UpdatePortShapes.
  PPort AddPort(PObj Obj, uint8_t FaceId, uint8_t PosId, const std::string& PrtName, bool ShowArrow, bool SocketOnly);
  // Deletes the port with its wire; on a face that shows its sockets it stays as a placeholder.
  void DeletePort(PPort Port);
  // Renames a port (the empty name removes its label).
  void SetPortName(PPort Port, const std::string& Name);
  // Deletes every port of Obj with its wire and empties the port list (FreeList: the object goes).
  void DeleteObjPorts(PObj Obj, bool FreeList);
  void UpdateSockets(PObj Obj);
  // Every port's Conn and colour from the object; with RegenWires their wires are re-routed.
  void UpdateConnPoints(PObj Obj, bool RegenWires);
  void UpdatePortShapes(PObj Obj);
  // Shows or hides the placeholders on the free sockets of one face. Showing a face that already
  // shows its sockets changes nothing.
  void ShowSockets(bool Show, uint8_t FaceId, PObj Obj);
  // Registers (or removes) the picking spheres of the object's real ports.
  void ShowPortSelector(bool Show, PObj Obj);
  // A click on an object in face-selection mode: toggles the sockets of the face nearest HitPos.
  void PortClicked(PObj Obj, const TVertex& HitPos);
  // A click on a placeholder: it becomes a real port on its socket.
  void PortFromPlaceholder(PPort Port);
  PPort FindPortByFacePos(PObj Obj, uint8_t FaceId, uint8_t PosId) const;
  // Moves Prt1's object so that Prt1 lines up with a second selected port of another object.
  void ClampToPort(PPort Prt1);
  TVertex Obj2PortPos(PObj Obj, uint8_t FaceId, uint8_t PosId) const;
  TVertex Port2ObjPos(PPort Prt) const;
  // The face (0..5) of Obj that HitPos lies nearest to, as PortClicked chooses it.
  static uint8_t FaceOfHit(const TObj& Obj, const TVertex& HitPos);

  // ---- Wires (work_wires.cpp)
  // Creates a wire between two real, free ports of two different objects, or with UpdateOnly
  // rewrites the wire WireId (given its own two ports) in place; routes it. nullptr, with nothing
  // changed, when the ports are missing, placeholders, on one object, already wired (to another
  // wire), or no wire has WireId.
  PWire CreateWire(bool UpdateOnly, PPort Prt1, PPort Prt2, uint8_t ColorId, uint8_t TypeId, bool ReversePath,
                   uint16_t WireId);
  void RouteWire(PWire Wire);
  void DeleteWire(PWire Wire);
  void ReversePath(PWire Wire);
  // Swaps the partners of Port and of a second selected port; refused, with a message and
  // nothing changed, when a new pairing would join an object to itself.
  void ExchangePorts(PPort Port);
  PWire FindAndConnectWire(uint8_t ColorId, uint8_t TypeId, bool ReversePath);
  bool FindTwoPorts(PPort& Prt1, PPort& Prt2, bool AllowSameDevice, bool OnlyFreePorts);
  PWire FindWireById(uint16_t Id) const;
  uint16_t CreateWireId() const;  // 0 when every identifier is taken
  void DrawWire(PWire Wire);
  // The frame's wire pass: every wire as DrawWire draws it, the shared state set once.
  void DrawWires();

  // ---- Links (work_links.cpp)
  // A new link between the objects ObjId1 and ObjId2 (LinkId 0 draws a free identifier), or with
  // UpdateOnly the link LinkId restyled and re-pointed in place. nullptr, nothing changed, without a
  // project, for ObjId1 = ObjId2, an unknown LinkId, or no free identifier. The objects need not
  // exist yet (a project file names them); a link whose object is missing goes at DelGarbageLinks.
  // ColorId outside the presets reads as White; TypeId above 4 draws as the dash of style 1.
  PLink CreateLink(bool UpdateOnly, uint16_t ObjId1, uint16_t ObjId2, uint8_t ColorId, uint8_t TypeId,
                   uint16_t LinkId);
  // Removes and frees Link; nothing for nullptr or a link not in the list.
  void DeleteLink(PLink Link);
  PLink FindLinkById(uint16_t Id) const;
  uint16_t CreateLinkId() const;  // 0 when every identifier is taken
  // The first two selected objects in ObjList order.
  bool FindTwoObjects(PObj& Obj1, PObj& Obj2);
  // The first link in list order between the two objects, in either order.
  PLink FindExistingLink(PObj Obj1, PObj Obj2);
  // Links the two selected objects, or restyles the link between them; without two selected
  // objects the user is told and nothing changes.
  PLink FindAndConnectLink(uint8_t ColorId, uint8_t TypeId);
  // Deletes the link between the two selected objects (told when fewer than two are selected).
  void FindAndDeleteLink();
  // Deletes every link one of whose objects no longer exists.
  void DelGarbageLinks();
  void DrawLink(PLink Link);
  // The frame's link pass: every link as DrawLink draws it, the shared state set once.
  void DrawLinks();

  // ---- Lights (work_lights.cpp)
  // A new lamp (LightId 0 draws a free identifier), or with UpdateOnly the lamp LightId rebuilt in
  // place (it keeps its light slot). Loc.Z below 0 is raised to 0; Height is limited to
  // 0..MaxLightHeight, the user told when it was out of range; Intensity is kept as given (OpenGL
  // limits the colours it scales). nullptr, nothing changed, without a project, for an unknown
  // identifier or one of another kind, a position, height or intensity that is not a number, or no
  // free identifier.
  PObj CreateLight(bool UpdateOnly, bool Active, int ColorId, TVertex Loc, double Height, float Intensity,
                   uint16_t FloorId, uint16_t LightId);
  // Switches a lamp on or off (a route's action script, a click); its slot and shadow follow. A lamp
  // without a slot asks for one, even to be switched off.
  void TurnLight(PObj Obj, bool Activate);
  // Gives a lamp without a slot the first free one; when all seven are taken, the slot of the lamp
  // farthest from the camera's eye, which is switched off and keeps no slot.
  void AttachLight(PObj Obj);
  // Copies the lamp's position, colours and switch into its slot and the OpenGL light record.
  void UpdateLight(PObj Obj);
  // Frees the lamp's slot (its OpenGL light off), then DelGarbageLinks; the caller frees the object.
  void DeleteLight(PObj Obj);
  uint32_t BuildBulbList(double Height);
  uint32_t BuildLampPostList(double Height);
  // Some slot is switched on. Timer thread: reads only the slots' atomic flags.
  bool AnyLightOn() const;

  // ---- Action scripts (work_scripts.cpp)
  // Appends one script item to the queue; the thread that runs the route's update.
  void ScriptAdd(const std::string& Action);
  // Takes the oldest queued item, if any, and runs it: switches a lamp, or plays, pauses, resumes or
  // stops a display's video. Window thread, at the start of every Draw, so one item runs per frame.
  void ScriptExecute();

  // ---- Object drawing (work_objects_draw.cpp)
  void DrawObject(PObj Obj);
  void DrawObjectOverlay(PObj Obj);
  // The frame's opaque object pass in batches: the pixels of DrawObject of every object in list
  // order (within the frame test's tolerance), with bodies and ports lit in one pass and materials
  // set only when they change, then every leader line, then every label from the glyph atlas.
  // Nodes, ports and arrows a few pixels wide are drawn with fewer segments, under a pixel not at all.
  void DrawObjects();
  // Shadows and glows batched by texture: the pixels of DrawShadows.
  void DrawShadowBatches();
  int ShadowMode(const TObj* obj, bool shadowOk) const;
  // Draw walks the objects one by one in list order (DrawShadows, DrawObject) instead of in
  // batches: the reference the batched frame is checked against.
  bool FrameInOrder = false;

  // ---- Pointer and click handling (work_pointer.cpp); the picking layer's events
  void PointedObject(void* RefData, uint8_t RefType, const TVertex& Pos, double Dis, TMouseButton DownButton,
                     bool Selected);
  void ClickedObject(void* RefData, uint8_t RefType, const TVertex& Pos, double Dis, TMouseButton ClickButton);
  void SelectionDebug(const std::string& Msg);
  void ProcessPostSel();  // after the frame: serves a scheduled menu request
  void DeselectAll();
  void DeselectNodes();
  void DeleteSelected();
  // Ends a running drag (armed or moving) and puts a moved selection back; false when none ran.
  bool CancelMoveAndUndo();
  bool Dragging() const { return TrackInfo.Prepare || TrackInfo.Active; }

  TOnPickPos OnPickPos;
  TOnMenu OnMenu;
  TOnNotifyDebug OnNotifyDebug;

  // ---- Fields, in the order of the class
  TWorkShell Shell;

  std::atomic<int32_t> FreeCnt{0};  // update ticks since Init; the pins turn one degree per tick
  std::atomic<double> FreeDbl{0.0}; // sin(pi * FreeCnt / 90)

  uint32_t FloorTex[FloorTexCount] = {};
  uint32_t ShadowcTex = 0, GlowcTex = 0, ShadowrTex = 0, GlowrTex = 0;
  uint32_t DispBakTex = 0;
  // Shared display lists; PortsDL and ArrowsDL are the first of six, one per face.
  uint32_t MarkPointDL = 0, NodeDL = 0, PortsDL = 0, ArrowsDL = 0, DotDL = 0, DiskDL = 0, HaloDL = 0,
           WireCubeDL = 0, DiskCubeDL = 0, ShadowDL = 0;
  uint32_t HaloTex = 0;
  uint32_t LogoDL = 0;
  // Coarser forms of the node sphere, port cones and arrows for far views, without shininess (the
  // object pass sets it once): LodLevels lists each, the last the exact geometry of NodeDL, PortsDL
  // and ArrowsDL; ports and arrows six per level, one per face.
  static constexpr int LodLevels = 4;
  uint32_t NodeLodDL = 0, PortLodDL = 0, ArrowLodDL = 0;
  // A device's box with one square per face for far views, edge 2 standing on the origin (scaled by
  // Rad), textured, one list per quarter turn of the texture; no material or texture of its own.
  uint32_t DeviceLodDL = 0;
  uint32_t LogoTex = 0;  // 0: no logo

  // Socket positions on the faces of a device and of a node, relative to the object's Pos.
  TVertex SocketMapDev[FaceCount][DeviceSocksPerFace] = {};
  TVertex SocketMapNod[FaceCount][NodeSocksPerFace] = {};

  std::vector<PObj> SelList;            // selected objects in selection order; never owns them
  TPlaneDef GroundPlane, AuxPlane;      // the scene's picking planes; their shapes' RefData
  std::atomic<bool> NoShadow{false};    // no scene light is on: shadows are not drawn
  std::mutex ScriptLock;                // guards ScriptLin
  std::deque<std::string> ScriptLin;    // queued action-script lines, oldest first

  // The project's lists; nullptr until InitProject and after DestroyProject. Beside each, its
  // identifier index, kept in step by every create and delete.
  std::unique_ptr<cList> FloorList, ObjList, WireList, LinkList;
  TIdIndex<TFloor> FloorIndex;
  TIdIndex<TObj> ObjIndex;
  TIdIndex<TWire> WireIndex;
  TIdIndex<TLink> LinkIndex;

  TLightSlot LightList[SceneLightSlots + 1];  // indexed 1..7; 0 unused

  TAct Act = ActNone;
  TPickInfo PickInfo;
  TTrackData TrackInfo;
  TMenuInfo MenuInfo;

 private:
  void FreeObject(PObj Obj);
  void FreeFloor(PFloor Floor);
  void FreeOwnedList(uint32_t& DL);
  void FreeSharedResources();
  void ForgetReferences(const void* Rec);  // pick, track and menu state that point at Rec
  void PlacementOverlay(const TVertex& Q, const TGlColor& TextColor);
  PFloor FloorForShadow(const TObj& Obj) const;
  PFloor HighestFloorBelow(const TVertex& s, const void* skip) const;
  void UpdateShadowOn(PObj Obj, PFloor Floor);  // UpdateShadow with FloorForShadow's answer known
  void ReindexFloorId(uint16_t Id);
  void RefreshShadows();  // UpdateShadow of every object
  // Planes
  void BuildPlane(TPlaneDef& Field, TKnd Kind, const TVertex& L, const TVertex& N, const TVertex& A, double R,
                  bool SingleSide);
  // Objects
  void ReindexObjId(uint16_t Id);
  void DeleteOneObj(PObj Obj);       // unlinks and frees one object of ObjList (cursor on it)
  void DropDeadLinks();
  // After links of these identifiers left the index: the next link with such an identifier (a
  // file may carry duplicates) takes its place. One walk, and none while no duplicate exists.
  void ReindexLinkIds(const std::vector<uint16_t>& Ids);
  void ReleaseLightSlot(PObj Obj);  // the lamp's slot freed and its OpenGL light flagged off
  void ReleaseDeviceList(PObj Obj);  // its display list and its texture reference
  uint32_t AcquireDevTexture(uint32_t UID);
  void ReleaseDevTexture(uint32_t UID);
  void FreeDevTextures();
  // After an object moved: its FloorId follows the floor below, its shape and shadow follow it.
  // Without RouteWires its wires are not routed but gathered in FTouchedWires (MovePorts).
  void ObjectMoved(PObj Obj, bool RouteWires = true);
  // Moves each object as ObjectMoved does, then re-routes every wire that touches them once, after all
  // have moved (a wire between two moved objects would otherwise be routed twice).
  void ObjectsMoved(const std::vector<PObj>& Objs);
  void SetSelected(PObj Obj, bool Sel);  // IsSelected, SelList and the shadow's size together
  // Pointer
  void DeselectObject(PObj Obj);
  void EndDrag();  // the drag stops where the objects are; every shape pickable again
  void MoveDragged();
  const std::vector<PObj>& ObjArray();  // ObjList in one array, made again when the list changed
  // Reads ahead for ObjectsMoved: the records that moving Objs[i + 1 ..] will touch.
  static void PrefetchMove(const std::vector<PObj>& Objs, size_t i);
  void DisplacementOverlay();
  // Ports and wires
  void FreePort(PPort Port);  // its shape, references to it and the record; not its list node
  void PlacePort(const TObj& Obj, TPort& Port) const;  // Conn from the object's position
  // UpdateConnPoints and UpdatePortShapes in one walk over the port array; a wire met the second
  // time in the step is routed at once, one met the first time is appended to FTouchedWires.
  void MovePorts(PObj Obj);
  const std::vector<PPort>& PortArray(TMai& Mai);  // Mai.PortArray, made again when stale
  void PortShape(PPort Port);  // registers the port's picking sphere at its Conn
  void ReindexWireId(uint16_t Id);
  void FreeAllWires();  // every wire, its ports left unconnected

  std::atomic<bool> FPauseSys{false};
  int FLinkIdDuplicates = 0;  // links whose identifier another link holds in LinkIndex
  int FWinWidth = 0;
  int FWinHeight = 0;
  bool FShowNodes = true;
  bool FInitDone = false;
  bool FDestroyed = false;
  bool FAuxPlaneOn = false;
  struct TDevTex {
    uint32_t Tex = 0;   // 0: the scene's question-mark picture
    int Refs = 0;
  };
  std::unordered_map<uint32_t, TDevTex> FDevTex;  // by device type
  std::vector<PWire> FTouchedWires;  // ObjectsMoved's wires of one step; kept to reuse its memory
  std::vector<PObj> FObjArray;       // ObjArray's copy of ObjList, as of FObjArrayVersion
  uint64_t FObjArrayVersion = 0;     // no list has version 0
  std::vector<PObj> FDragged;        // MoveDragged's objects of one step; kept to reuse its memory
  uint64_t FRouteStep = 0;           // ObjectsMoved's step, the mark of the wires it routed
  uint32_t FQuestTex = 0;
  bool FQuestTried = false;
};

// The material of every device's box.
inline constexpr float DeviceDiffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f}, DeviceAmbient[4] = {0.3f, 0.3f, 0.3f, 1.0f},
                       DeviceSpecular[4] = {0.9f, 0.9f, 0.9f, 1.0f};
inline constexpr float DeviceShininess = 50.0f;

// Wire path geometry (work_wires.cpp): stateless.
inline constexpr double WireStandOff = 50.0;    // straight run out of a port facing the same way
inline constexpr double WireCornerTol = 0.25;   // points this close in X, Y and Z are one point
// Appends to Points the polyline from P1, leaving along D1, to P2, entered along -D2.
void BuildWirePath(const TVertex& P1, const TVertex& D1, const TVertex& P2, const TVertex& D2, cPointList* Points);
// Appends at most one corner between A and B: horizontal at A's height first, then vertical.
void AddCornerPoints(const TVertex& A, const TVertex& B, cPointList* Points);
// Line stipple of a wire or link style: false for the solid style 0.
bool WireStipple(uint8_t TypeId, int& Factor, uint16_t& Pattern);

// The scene of the program; created and freed by the main window.
extern cWork* Work;
