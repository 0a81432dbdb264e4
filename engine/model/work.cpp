/*
 * Implements the scene's life cycle. Construction fills the socket maps without GL. Init loads the
 * textures and shared display lists and hooks up the picking layer's events. InitProject makes
 * empty project lists and resets the light slots, camera and metadata, while DestroyProject frees
 * every record in a fixed order. Destroy runs DestroyProject, detaches the picking events and
 * frees the shared GL resources once, and the destructor calls it if it has not run. Update is the
 * timer tick that advances the animation counter and its sine and refreshes the shadow flag;
 * creates need InitProject first, since the lists are null until then.
 */
#include "engine/model/work.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "engine/gl/gl.h"
#include "engine/gl/lights.h"
#include "engine/gl/texture_files.h"
#include "engine/model/project_info.h"
#include "engine/model/work_displays.h"
#include "engine/view/camera.h"
#include "engine/view/selection.h"
#include "platform/overlay_sink.h"

cWork* Work = nullptr;

// The socket maps are plain data: built here, so a scene without GL (the project reader's tests)
// has them too.
cWork::cWork() {
  BuildSocketMapDev(DeviceSize);
  BuildSocketMapNod(NodeSize);
}

bool cWork::PauseSelection() const { return Selection ? Selection->PauseSys() : false; }

void cWork::SetPauseSelection(bool v) {
  // Writes only when the value differs, so an unchanged value makes no call into the picking
  // layer.
  if (Selection && Selection->PauseSys() != v) Selection->SetPauseSys(v);
}

cWork::~cWork() {
  // Skips a second teardown when Destroy already ran at shutdown.
  if (!FDestroyed) Destroy();
}

void cWork::ShowMsg(const std::string& Text, const TGlColor& Color) const {
  // The shell's sink takes precedence; the overlay is used only when none is set, with the colour
  // copied field by field into the overlay's type.
  if (Shell.DisplayMsg) {
    Shell.DisplayMsg(Text, Color);
    return;
  }
  OverlayMessage(Text, TSinkColor{Color.R, Color.G, Color.B, Color.A});
}

void cWork::Init() {
  // Restarts the animation counter and its sine, so Update counts from zero after Init.
  FreeCnt.store(0);
  FreeDbl.store(0.0);

  if (Selection) {
    // These lambdas capture this; Destroy clears them so that the picking layer never calls into a
    // freed scene.
    Selection->OnPointedObject = [this](void* ref, uint8_t type, const TVertex& pos, double dis, TMouseButton down,
                                        bool selected) { PointedObject(ref, type, pos, dis, down, selected); };
    Selection->OnClickedObject = [this](void* ref, uint8_t type, const TVertex& pos, double dis,
                                        TMouseButton button) { ClickedObject(ref, type, pos, dis, button); };
    Selection->OnNotifyDebug = [this](const std::string& msg) { SelectionDebug(msg); };
  }

  // Floor textures: repeating and mipmapped.
  for (int i = 0; i < FloorTexCount; ++i) {
    char name[16];
    // Names run from floor00.jpg to floor19.jpg; a failed load leaves that texture slot 0.
    std::snprintf(name, sizeof name, "floor%02d.jpg", i);
    GLuint tex = 0;
    if (JpgResourceTexture(name, tex, true)) FloorTex[i] = tex;
  }
  // Pairs each fixed texture file with the field it fills, so one loop loads them all; a failed
  // load leaves the field 0.
  struct {
    const char* Name;
    uint32_t* Tex;
  } const fixed[] = {{"halo.jpg", &HaloTex},       {"shadowc.jpg", &ShadowcTex}, {"glowc.jpg", &GlowcTex},
                     {"shadowr.jpg", &ShadowrTex}, {"glowr.jpg", &GlowrTex},     {"titanium.jpg", &DispBakTex}};
  for (const auto& f : fixed) {
    GLuint tex = 0;
    if (LoadTexture(f.Name, tex, true)) *f.Tex = tex;
  }

  LoadDisplayBitmaps();

  // Textures modulate the lit colour throughout the scene.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  BuildSharedLists();
  // FreeSharedResources checks this flag before deleting shared GL lists and textures, so it never
  // deletes ones that were not made.
  FInitDone = true;
}

// Call after DestroyProject when a project is open: replacing the lists here does not free the
// records they point to.
void cWork::InitProject() {
  Act = ActNone;
  FShowNodes = true;
  if (Shell.SetShowNodesButton) Shell.SetShowNodesButton(true);

  // Light 0 is the shell's camera light; it is switched on and its button is shown down to match.
  if (!LightIsEnabled(0)) LightSetFlag(0, true);
  if (Shell.SetCameraLightButton) Shell.SetCameraLightButton(true);

  // Shadows are allowed until the next tenth Update tick recomputes the flag from the lights.
  NoShadow.store(false);

  FloorList = std::make_unique<cList>();
  ObjList = std::make_unique<cList>();
  WireList = std::make_unique<cList>();
  LinkList = std::make_unique<cList>();
  FloorIndex.Clear();
  ObjIndex.Clear();
  WireIndex.Clear();
  LinkIndex.Clear();
  // An empty link list holds no duplicate identifiers.
  FLinkIdDuplicates = 0;

  // Covers slots 1..7 only, since index 0 is unused; each gets the same default colours as
  // TLightSlot's initialisers.
  for (int i = 1; i <= SceneLightSlots; ++i) {
    TLightSlot& s = LightList[i];
    s.Used = false;
    s.Active.store(false);
    s.Position = TVertex{};
    s.Owner = nullptr;
    const float amb[4] = {0.1f, 0.1f, 0.1f, 1.0f}, dif[4] = {0.57f, 0.57f, 0.57f, 1.0f},
                spe[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (int k = 0; k < 4; ++k) {
      s.Ambient[k] = amb[k];
      s.Diffuse[k] = dif[k];
      s.Specular[k] = spe[k];
    }
  }

  // The camera goes back to the shell's default set-up.
  if (Camera && Shell.DefaultCamera) {
    const TCamDef def = Shell.DefaultCamera();
    // UserIni is written and ResetPos applied as one step under the camera's pose lock.
    std::lock_guard<std::recursive_mutex> g(Camera->PoseLock);
    Camera->UserIni.Src = def.Src;
    Camera->UserIni.AngV = def.AngV;
    Camera->UserIni.AngH = def.AngH;
    Camera->UserIni.Dist = def.Dist;
    Camera->ResetPos();
  }

  CreateGroundPlane();

  ProjectInfo.Created = NowZ();
  // A new project has a creation time but no save time until it is saved.
  ProjectInfo.Modified.Exists = false;
  ProjectInfo.Author.clear();
  ProjectInfo.Company.clear();
  ProjectInfo.Title.clear();
  ProjectInfo.Description.clear();
  ProjectInfo.Comments.clear();
  ProjectInfo.LogoFile.clear();

  LoadLogoFile("");

  // Clears the editing state, so that none of it points at a record of the earlier project.
  PickInfo = TPickInfo{};
  TrackInfo = TTrackData{};
  MenuInfo = TMenuInfo{};
}

void cWork::FreeOwnedList(uint32_t& DL) {
  // A shared list belongs to the scene, not the record, so only a record's own list is deleted;
  // the field is zeroed either way.
  if (DL != 0 && !IsSharedList(DL)) glDeleteLists(DL, 1);
  DL = 0;
}

void cWork::FreeObject(PObj Obj) {
  if (!Obj) return;
  // The order matters: first the device list and texture reference, then the ports with their
  // wires before the port data, the light slot before the light data, and the video and texture
  // before the display data; the object's own list goes last.
  ReleaseDeviceList(Obj);
  Obj->Shadow.reset();
  if (Obj->Mai) {
    // Ports first, each with the wire ending on it.
    DeleteObjPorts(Obj, true);
    Obj->Mai.reset();
  }
  if (Obj->Lig) {
    ReleaseLightSlot(Obj);
    FreeOwnedList(Obj->Lig->LampPost);
    Obj->Lig.reset();
  }
  if (Obj->Dis) {
    DeleteDisplay(Obj);  // its video stops, its texture goes
    Obj->Dis.reset();
  }
  FreeOwnedList(Obj->ObjDL);
  delete Obj;
}

void cWork::FreeFloor(PFloor Floor) {
  if (!Floor) return;
  FreeOwnedList(Floor->ObjDL);
  delete Floor;
}

void cWork::DestroyProject() {
  // The picking layer's objects are removed before the records they may name are freed.
  if (Selection) Selection->DeleteAllObjects();
  AuxPlane = TPlaneDef{};
  GroundPlane = TPlaneDef{};
  FAuxPlaneOn = false;
  PickInfo = TPickInfo{};
  // TrackInfo keeps its points and FollowPlane; only its reference and flags are cleared.
  TrackInfo.RefData = nullptr;
  TrackInfo.RefKind = KndNone;
  TrackInfo.Active = TrackInfo.Prepare = false;
  MenuInfo = TMenuInfo{};
  // The selection and the queued script lines name objects of the project going away.
  SelList.clear();
  {
    // Lines are queued from the route's thread, so the queue is cleared under its lock.
    std::lock_guard<std::mutex> g(ScriptLock);
    ScriptLin.clear();
  }

  if (LinkList) {
    // A link holds only identifiers, so it is deleted directly with nothing else to release.
    for (LinkList->First(); !LinkList->Eof(); LinkList->Next()) delete static_cast<PLink>(LinkList->Current());
    LinkList.reset();
  }
  LinkIndex.Clear();
  FLinkIdDuplicates = 0;

  // Wires go before the objects, in one walk, so that no object deletes its wires one by one.
  FreeAllWires();
  WireList.reset();
  WireIndex.Clear();

  if (ObjList) {
    // The wires are already gone and their ports left unconnected, so freeing each object's ports
    // deletes no wires.
    for (ObjList->First(); !ObjList->Eof(); ObjList->Next()) FreeObject(static_cast<PObj>(ObjList->Current()));
    ObjList.reset();
  }
  ObjIndex.Clear();

  if (FloorList) {
    for (FloorList->First(); !FloorList->Eof(); FloorList->Next()) FreeFloor(static_cast<PFloor>(FloorList->Current()));
    FloorList.reset();
  }
  FloorIndex.Clear();

  // Every scene slot is freed and its OpenGL light switched off; light 0 stays as the shell set
  // it.
  for (int i = 1; i <= SceneLightSlots; ++i) {
    LightList[i].Used = false;
    LightList[i].Active.store(false);
    LightList[i].Owner = nullptr;
    LightSetFlag(i, false);
  }
}

void cWork::FreeSharedResources() {
  FreeDevTextures();
  // Device textures are freed even before Init; everything below exists only after Init.
  if (!FInitDone) return;
  // Deletes n consecutive lists starting at dl: six for PortsDL and ArrowsDL, LodLevels or
  // LodLevels x 6 for the coarser forms.
  auto freeList = [](uint32_t& dl, int n) {
    if (dl) glDeleteLists(dl, n);
    dl = 0;
  };
  freeList(MarkPointDL, 1);
  freeList(NodeDL, 1);
  freeList(PortsDL, FaceCount);
  freeList(ArrowsDL, FaceCount);
  freeList(DotDL, 1);
  freeList(DiskDL, 1);
  freeList(HaloDL, 1);
  freeList(WireCubeDL, 1);
  freeList(DiskCubeDL, 1);
  freeList(ShadowDL, 1);
  freeList(LogoDL, 1);
  freeList(NodeLodDL, LodLevels);
  freeList(PortLodDL, LodLevels * FaceCount);
  freeList(ArrowLodDL, LodLevels * FaceCount);
  // Four lists, one per quarter turn of the texture.
  freeList(DeviceLodDL, 4);
  auto freeTex = [](uint32_t& t) {
    if (t) {
      GLuint id = t;
      glDeleteTextures(1, &id);
    }
    t = 0;
  };
  // A texture is deleted only when it is nonzero, and its field is zeroed so that a second call
  // does nothing.
  for (auto& t : FloorTex) freeTex(t);
  freeTex(ShadowcTex);
  freeTex(GlowcTex);
  freeTex(ShadowrTex);
  freeTex(GlowrTex);
  freeTex(DispBakTex);
  freeTex(HaloTex);
  freeTex(LogoTex);
  FInitDone = false;
}

void cWork::Destroy() {
  if (FDestroyed) return;
  DestroyProject();
  // The picking layer may outlive the scene: its events must not call into a freed one.
  if (Selection) {
    Selection->OnPointedObject = nullptr;
    Selection->OnClickedObject = nullptr;
    Selection->OnNotifyDebug = nullptr;
  }
  // Shared GL resources go after the project, since its records may point at shared lists.
  FreeSharedResources();
  FreeDisplayBitmaps();
  FDestroyed = true;
}

void cWork::Update() {
  // While paused, the counter, its sine and the shadow flag all stay frozen.
  if (FPauseSys.load(std::memory_order_relaxed)) return;
  const int32_t cnt = FreeCnt.load(std::memory_order_relaxed);
  // The lights are polled every tenth tick, at counts 0, 10, 20 and so on, so the flag may lag a
  // light switch by up to ten ticks.
  if (cnt % 10 == 0) {
    NoShadow.store(!AnyLightOn(), std::memory_order_relaxed);
  }
  // Wraps to 0 at the top of the range instead of overflowing (after years of ticks).
  const int32_t next = cnt == INT32_MAX ? 0 : cnt + 1;
  FreeCnt.store(next, std::memory_order_relaxed);
  const long double pi = 3.141592653589793238462643383279502884L;
  // One full sine cycle takes 180 ticks: next 45 gives sin(pi/2) = 1, and next 90 gives 0. The
  // value is computed in long double and narrowed to double.
  FreeDbl.store(static_cast<double>(std::sin(static_cast<long double>(next) * pi / 90.0L)),
                std::memory_order_relaxed);
}
