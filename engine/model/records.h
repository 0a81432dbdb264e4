#pragma once
// The scene's records, enumerations and constants. The scene allocates floors, objects, ports,
// wires, links, light and display data and shadows one by one and keeps them in cList lists, which
// never own them; every delete operation frees the record itself.
//
// Coordinates are scene units, Z up, the ground at Z = 0. Angles are degrees.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/gl/types.h"
#include "engine/model/list.h"
#include "engine/model/point_list.h"

// ---- Enumerations. Ordinals are stored as bytes (picking shapes, editing modes, files): never
// reorder or insert.

// The scene's current editing action (cWork.Act). Ordinals 0..14 are the shell's editing modes.
enum TAct : uint8_t {
  ActNone = 0,
  ActCreateFloor = 1,
  ActEditFloor = 2,
  ActCreateDevice = 3,
  ActEditDevice = 4,
  ActCreateNode = 5,
  ActEditNode = 6,
  ActCreateWire = 7,
  ActEditWire = 8,
  ActCreateLink = 9,
  ActEditLink = 10,
  ActCreateLight = 11,
  ActEditLight = 12,
  ActCreateDisplay = 13,
  ActEditDisplay = 14,
  ActMoveObj = 15,
  ActDeleteObj = 16,
  ActPickPos = 17,
};

// The kind of a scene thing: TObj.Kind, every RefKind, the RefType byte of a picking shape.
// A RefData/RefKind pair always points to the record of that kind: KndFloor a TFloor; KndDevice,
// KndNode, KndLight, KndDisplay a TObj; KndPort a TPort; KndAux and KndGround the scene's auxiliary
// and ground planes; KndNone goes with nullptr.
enum TKnd : uint8_t {
  KndNone = 0,
  KndFloor = 1,
  KndDevice = 2,
  KndNode = 3,
  KndPort = 4,
  KndLight = 5,
  KndDisplay = 6,
  KndAux = 7,
  KndGround = 8,
};

// The kinds whose RefData is a TObj.
constexpr bool IsObjKind(TKnd k) {
  return k == KndDevice || k == KndNode || k == KndLight || k == KndDisplay;
}

enum TDisKnd : uint8_t {
  DisKndBlank = 0,
  DisKndPicture = 1,  // a JPEG picture
  DisKndVideo = 2,    // a video of the video manager
};

// ---- Constants.

inline constexpr uint8_t FloorTexCount = 20;
inline constexpr std::array<const char*, FloorTexCount> FloorTexNames = {
    "Marble 1", "Marble 2", "Marble 3", "Marble 4",   "Marble 5",   "Marble 6", "Stone 1",
    "Stone 2",  "Stone 3",  "Tile 1",   "Tile 2",     "Tile 3",     "Tile 4",   "Tile 5",
    "Concrete 1", "Concrete 2", "Wood 1", "Wood 2", "Wood 3", "Wood 4"};

inline constexpr double PickRange = 5000.0;     // farthest pick; half-extent of the auxiliary plane
inline constexpr double WorldLimit = 20000.0;   // far clipping; picked coordinates stay within ±
inline constexpr double GroundSize = 20000.0;   // half-extent of the ground plane
inline constexpr double DeviceSize = 50.0;      // Rad of a device created by a click
inline constexpr uint8_t DeviceSocksPerFace = 25;  // a 5 x 5 grid
inline constexpr double NodeSize = 10.0;        // Rad of a node created by a click
inline constexpr uint8_t NodeSocksPerFace = 1;
inline constexpr double PortHeight = 5.0;       // connection point out of the face; port cone height
inline constexpr double PortRadius = 5.0;       // base radius of the port cone
inline constexpr double DotRadius = 5.0;
inline constexpr double ArrowLength = 25.0;
inline constexpr double ArrowRadius = 6.5;
inline constexpr double ArrowGap = 10.0;        // arrow tip to the point it points at
inline constexpr double FloorGrid = 10.0;       // floor sizes are multiples of its integer part
inline constexpr double FloorThickness = 10.0;  // slab thickness below TFloor.Center
inline constexpr double LightSize = 20.0;       // Rad of a light; its lamp sphere
inline constexpr double DisplayPoleHeight = 50.0;
inline constexpr double DisplaySize = 10.0;     // Rad of a display; the sphere on its pole
inline constexpr double DisplayWidth = 495.0;
inline constexpr double DisplayHeight = 285.0;
inline constexpr double DisplayDepth = 5.0;
inline constexpr double DisplayScreenCell = 5.0;
inline constexpr double DisplayBackCell = 15.0;
inline constexpr double GroundDepth = 0.1;      // the ground plane lies this far below Z = 0

// Faces of devices and nodes: 0 top (+Z), 1 +Y, 2 -Y, 3 +X, 4 -X, 5 bottom (-Z).
inline constexpr int FaceCount = 6;
inline constexpr int MaxSocksPerFace = DeviceSocksPerFace;  // the larger of the two

// TShadow.Shape
inline constexpr uint8_t ShadowRound = 1;
inline constexpr uint8_t ShadowSquare = 2;

// ---- Identifiers of floors, objects, wires and links: 1..65534, unique within their list
// (devices, nodes, lights and displays share one). 0 means "none" / "draw one".
inline constexpr uint16_t MinId = 1;
inline constexpr uint16_t MaxId = 65534;
constexpr bool IsValidId(long id) { return id >= MinId && id <= MaxId; }

// Random draws before DrawFreeId falls back to a scan; the scan makes a nearly full space cheap
// and a full one a clean failure instead of an endless loop.
inline constexpr int IdRandomDraws = 1000;
using TIdInUse = std::function<bool(uint16_t)>;
// A free identifier: uniformly random in 1..65534 (a draw in 0..65533 plus 1) until inUse says no;
// after IdRandomDraws taken ones, the first free one found scanning from a random start.
// 0 when every identifier is in use.
uint16_t DrawFreeId(const TIdInUse& inUse);
uint16_t DrawFreeId(const TIdInUse& inUse, std::mt19937& rng);

// ---- Records.

struct TFloor;
class TFloorMesh;  // engine/model/floor_mesh.h
struct TObj;
struct TMai;
struct TPort;
struct TWire;
struct TLink;
struct TLig;
struct TDis;
struct TShadow;
struct TVid;  // one video display, created and freed by the video manager
struct TSolid;  // a picking shape, owned by the picking layer

using PFloor = TFloor*;
using PObj = TObj*;
using PMai = TMai*;
using PPort = TPort*;
using PWire = TWire*;
using PLink = TLink*;
using PLig = TLig*;
using PDis = TDis*;
using PShadow = TShadow*;
using PVid = TVid*;

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

// A floor slab (FloorList).
struct TFloor {
  std::string Name;         // label at the floor's corner; may be empty
  uint16_t Id = 0;
  std::string Description;  // second label line
  uint32_t ObjDL = 0;       // display list of the slab's corner guides and its faces' state
  std::shared_ptr<TFloorMesh> Mesh;  // the slab's faces, drawn after ObjDL
  TVertex Center;           // centre of the top face; Z >= 0
  int32_t Width = 0;        // along X, a multiple of 10
  int32_t Height = 0;       // along Y, a multiple of 10
  uint8_t TextureId = 0;    // 0..FloorTexCount-1
  TExtColor Color;          // saved as ColorId
  bool IsSelected = false;
};

// Ground shadow and selection glow of an object; owned by the object.
struct TShadow {
  bool Active = false;   // may be drawn (a light's follows its switch)
  TVertex Pos;           // the object's X, Y at the top of the floor below it
  uint8_t Shape = ShadowRound;
  double Radio = 0.0;    // base size, 4 x the object's Rad
  double Aspect = 1.0;
  double Distance = 0.0; // height of the object's Pos above the floor top
  uint16_t FloorId = 0;
  double FAlpha = 0.0;
  double FScale = 0.0;
};

// Port data of a device or node; owned by the object.
struct TMai {
  // PPort: real ports and socket placeholders. The list does not own them, and neither does
  // TMai: the scene deletes the ports (and first their wires) before it frees the TMai.
  cList PortList;
  uint8_t MaxSocksPerFace = DeviceSocksPerFace;  // or NodeSocksPerFace
  bool UsedSockets[FaceCount][::MaxSocksPerFace] = {};  // [FaceId][PosId], taken by a real port
  bool ShowSockets[FaceCount] = {};  // free sockets of the face shown as placeholders
  bool SelectFace = false;  // clicks on the object pick faces and sockets
  bool SelectPort = false;
  bool Concealable = false;  // with ShowNodes off: only arrows and labels, no shadow, no clicks
  // PortList's ports in one array, for walks over every port (a drag step): made again whenever
  // PortList's Version differs from PortArrayVersion (cWork::PortArray).
  std::vector<PPort> PortArray;
  uint64_t PortArrayVersion = UINT64_MAX;
  // Whether a port in PortList has a name, as the frame last counted it; the frame counts again
  // when PortLabelsKnown is false (AddPort and SetPortName clear it), so that objects without port
  // labels are not walked port by port for them every frame.
  bool PortLabelsKnown = false;
  bool HasPortLabels = false;
};

// A port on a face socket (in its owner's PortList).
struct TPort {
  std::string Name;  // its label; changed through cWork::SetPortName, which tells the frame
  PObj OwnerObj = nullptr;   // the device or node; not owned
  TExtColor Color;
  uint32_t ObjDL = 0;
  uint32_t ArrDL = 0;
  bool IsSelected = false;
  bool IsConnected = false;  // a wire ends here
  bool ShowArrow = false;
  uint8_t FaceId = 0;        // 0..5
  uint8_t PosId = 0;         // 0..MaxSocksPerFace-1
  TVertex Conn;              // socket position moved PortHeight out of the face
  PWire Wire = nullptr;      // the wire ending here when IsConnected; not owned
  bool SocketOnly = false;   // a placeholder on a free socket: never connected, counted or saved
  TSolid* Shape = nullptr;   // its picking sphere; the picking layer clears it when the shape goes
};

// A cable between two ports (WireList).
struct TWire {
  uint16_t Id = 0;
  TExtColor Color;
  PPort Prt1 = nullptr;  // not owned
  PPort Prt2 = nullptr;  // not owned
  uint8_t TypeId = 0;    // line style: 0 solid, 1..4 stipples
  bool ReversePath = false;
  cPointList Points;  // the polyline; its memory is reused by every re-routing
  uint64_t RouteStep = 0;  // the move step that met it: cWork::FRouteStep met once, + 1 routed

  TWire() = default;
  TWire(const TWire&) = delete;
  TWire& operator=(const TWire&) = delete;
  ~TWire();
};

// Empties the wire's polyline.
void FreeWirePoints(TWire& wire);

// A logical link between two objects (LinkList); refers to them by identifier.
struct TLink {
  uint16_t Id = 0;
  TExtColor Color;
  uint8_t TypeId = 0;
  uint16_t ObjId1 = 0;
  uint16_t ObjId2 = 0;
};

// Light data of a light object; owned by the object.
struct TLig {
  bool Active = false;
  int32_t Index = 0;        // scene light slot 1..7, 0 when it has none
  float Intensity = 1.0f;   // the panel gives 0.2..1.0
  double Height = 0.0;      // lamp above Pos
  uint32_t LampPost = 0;    // display list of the post
  float Ambient[4] = {0, 0, 0, 0};
  float Diffuse[4] = {0, 0, 0, 0};
  float Specular[4] = {0, 0, 0, 0};
};

// Display data of a display object; owned by the object.
struct TDis {
  TDisKnd Kind = DisKndBlank;
  double Angle = 0.0;        // turn about Z
  bool SelfIllum2 = false;   // the screen emits light
  bool AutoPlay = false;
  bool LoopedPlay = false;
  std::string VideoFile;     // ".vid"
  std::string StillFile;     // JPEG
  PVid VidMan = nullptr;     // owned by the video manager
  // Copies of the video record's values.
  uint32_t _VideoID = 0;
  int32_t _Width = 0;
  int32_t _Height = 0;
  int32_t _OffsetX = 0;
  int32_t _OffsetY = 0;
  uint32_t _Texture = 0;
};

// A device, node, light or display (ObjList).
struct TObj {
  TKnd Kind = KndNone;   // KndDevice, KndNode, KndLight or KndDisplay
  uint16_t Id = 0;
  TVertex Pos;           // bottom centre of a device, centre of a node, foot of a post or pole
  double Rad = 0.0;      // half edge of a device, radius of a node, LightSize, DisplaySize
  uint32_t UID = 0;      // device type: library id * 65536 + type id; 0 for none
  uint8_t TexRot = 0;    // quarter turns 0..3 of the device texture
  bool IsSelected = false;
  TVertex Del;           // during a displacement: Pos minus the drag start
  std::string Name;
  std::string Description;
  uint16_t FloorId = 0;  // floor below; 0 when none
  uint32_t ObjDL = 0;
  TExtColor Color;
  TSolid* Shape = nullptr;  // its picking shape; the picking layer clears it when the shape goes
  // Owned parts. The scene frees them explicitly in its delete order (ports and wires before Mai,
  // the light slot or video released before Lig or Dis); owning them here means an object can never
  // leak or double-free them.
  std::unique_ptr<TShadow> Shadow;  // nullptr when no floor was below it at creation
  std::unique_ptr<TMai> Mai;        // devices and nodes only
  std::unique_ptr<TLig> Lig;        // lights only
  std::unique_ptr<TDis> Dis;        // displays only
};

// The pick-a-position state (cWork.PickInfo).
struct TPickInfo {
  bool Active = false;    // set by the shell
  bool Pause = false;     // the pointer has left the floor or plane last reported
  TVertex Position;       // last reported position
  void* RefData = nullptr;  // the floor (KndFloor) or the auxiliary plane (KndAux)
  TKnd RefKind = KndNone;
  TAct PrevAct = ActNone;   // set by the shell: the action to return to
};

// Placement and displacement tracking (cWork.TrackInfo).
struct TTrackData {
  bool Prepare = false;   // a floor is pointed at, or a drag has been armed
  bool Active = false;    // the pin follows the pointer, or the drag moves objects
  TVertex IniPoint;       // where a drag started on the auxiliary plane
  TVertex ActPoint;       // placement pin, or the drag point after axis locks
  TVertex BakPoint;       // pointer position of the last applied drag step
  uint8_t FollowPlane = 0;  // 0 horizontal, 1 vertical
  void* RefData = nullptr;  // the floor under the pin, or the object leading the drag
  TKnd RefKind = KndNone;
};

// A deferred popup-menu request (cWork.MenuInfo), served after the frame.
struct TMenuInfo {
  bool Scheduled = false;
  TPoint Point;            // cursor in the view, pixels
  void* RefData = nullptr;
  TKnd RefKind = KndNone;
};

// A camera set-up: heading 0 looks along +Y and grows clockwise seen from above; pitch > 0 looks up.
struct TCamDef {
  TVertex Src;
  double AngV = 0.0;
  double AngH = 0.0;
  double Dist = 0.0;  // eye to target
};

// ---- Events.
// (action to return to, position, floor name, floor id (empty and 0 on the auxiliary plane),
//  pick goes on: true while pointing, false for the final click)
using TOnPickPos =
    std::function<void(TAct refAct, const TVertex& loc, const std::string& floorName, uint16_t floorId, bool active)>;
using TOnMenu = std::function<void()>;
