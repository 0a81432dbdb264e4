// Lamps: a bulb on a tapered post that lights the scene through one of the seven light slots
// (OpenGL lights 1..7; light 0 is the camera light). More lamps than slots may exist: a lamp that
// needs a slot when all are taken takes the one of the lamp farthest from the camera.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "engine/gl/colors.h"
#include "engine/gl/gl.h"
#include "engine/gl/lights.h"
#include "engine/gl/primitives.h"
#include "engine/gl/vector.h"
#include "engine/model/work.h"
#include "engine/view/camera.h"
#include "engine/view/selection.h"

namespace {

const TGlColor MsgRed{1.0f, 0.2f, 0.2f, 1.0f};

// The pick sphere surrounds the bulb, Height above the foot.
TShapeSphere LampShape(const TVertex& pos, double height) {
  TShapeSphere s;
  s.ObjPos = pos;
  s.DeltaPosition = {0, 0, height};
  s.Sphere.Radius = LightSize;
  cSelection::UpdateObjectPoints(s);
  return s;
}

bool ValidSlot(int i) { return i >= 1 && i <= SceneLightSlots; }

TVertex Rgb(const float c[4], float k) { return TVertex{c[0] * k, c[1] * k, c[2] * k}; }

}  // namespace

// ---- Creation

PObj cWork::CreateLight(bool UpdateOnly, bool Active, int ColorId, TVertex Loc, double Height, float Intensity,
                        uint16_t FloorId, uint16_t LightId) {
  if (!ObjList) return nullptr;
  uint16_t id = 0;
  PObj obj = BeginCreateObject(UpdateOnly, KndLight, Loc, LightSize, LightId, "Light", id);
  if (!obj) return nullptr;
  const bool isNew = !UpdateOnly;
  if (!std::isfinite(Height) || !std::isfinite(Intensity)) {
    if (isNew) delete obj;
    ShowMsg(std::string("Light not created: its ") + (std::isfinite(Height) ? "intensity" : "height") +
                " is not a number",
            MsgRed);
    return nullptr;
  }
  // Values from a file or a script may be anything: a huge post would be a huge display list.
  if (Height < 0 || Height > MaxLightHeight) {
    Height = std::clamp(Height, 0.0, MaxLightHeight);
    ShowMsg("Light height limited to 0.." + std::to_string(static_cast<int>(MaxLightHeight)), MsgRed);
  }

  if (!isNew) {
    // The old lists go; an update leaves the selection, so the list must too.
    FreeOwnedList(obj->ObjDL);
    if (obj->Lig) FreeOwnedList(obj->Lig->LampPost);
    SelListRemove(obj);
  }
  obj->Kind = KndLight;
  obj->Id = id;
  obj->Rad = LightSize;
  PlaceObject(obj, isNew, Loc, FloorId);
  obj->UID = 0;
  obj->TexRot = 0;
  obj->IsSelected = false;
  obj->Del = {};
  obj->Name.clear();
  obj->Description.clear();
  obj->Color = ExtColorPresetLight(ColorId);
  obj->Mai.reset();
  obj->Dis.reset();
  if (!obj->Lig) obj->Lig = std::make_unique<TLig>();
  TLig& g = *obj->Lig;
  g.Active = false;
  g.Intensity = Intensity;
  g.Height = Height;
  for (int k = 0; k < 4; ++k) {
    g.Ambient[k] = obj->Color.Ambient[k];
    g.Diffuse[k] = obj->Color.Diffuse[k];
    g.Specular[k] = obj->Color.Specular[k];
  }

  const TShapeSphere shape = LampShape(Loc, Height);
  if (isNew) {
    CreateShadow(obj);
    g.Index = 0;
    if (Selection) Selection->AddObject(obj, KndLight, true, cSelection::CreateDetectionShape(shape), &obj->Shape);
  } else {
    if (Selection) Selection->UpdateDetectionShape(shape, obj);
    UpdateShadow(obj);
  }
  obj->ObjDL = BuildBulbList(Height);
  g.LampPost = BuildLampPostList(Height);
  TurnLight(obj, Active);
  if (isNew) {
    ObjList->Add(obj);
    ObjIndex.Add(obj->Id, obj);
  }
  return obj;
}

// ---- Switching and slots

void cWork::TurnLight(PObj Obj, bool Activate) {
  if (!Obj || !Obj->Lig) return;
  TLig& g = *Obj->Lig;
  g.Active = Activate;
  if (g.Index == 0) AttachLight(Obj);
  else UpdateLight(Obj);
  if (Obj->Shadow) Obj->Shadow->Active = g.Active;
}

void cWork::AttachLight(PObj Obj) {
  if (!Obj || !Obj->Lig) return;
  TLig& g = *Obj->Lig;
  if (ValidSlot(g.Index) && LightList[g.Index].Owner == Obj) {
    UpdateLight(Obj);  // it has its slot already
    return;
  }
  g.Index = 0;
  int slot = 0;
  for (int i = 1; i <= SceneLightSlots && slot == 0; ++i)
    if (!LightList[i].Used) slot = i;

  if (slot == 0) {
    TVertex eye;
    if (Camera) {
      std::lock_guard<std::recursive_mutex> pose(Camera->PoseLock);
      eye = Camera->Src;
    }
    double best = 0.0;  // an owner standing at the eye is never chosen
    for (int i = 1; i <= SceneLightSlots; ++i) {
      const PObj owner = LightList[i].Owner;
      if (!owner || owner == Obj) continue;
      const double d = VecDistance(owner->Pos, eye);
      if (d > best) {
        best = d;
        slot = i;
      }
    }
    if (slot == 0) return;  // it stays dark without a slot
    TLightSlot& s = LightList[slot];
    const PObj old = s.Owner;
    s.Used = false;
    s.Active.store(false);
    s.Owner = nullptr;
    LightSetFlag(slot, false);
    if (old->Lig) {
      old->Lig->Active = false;
      old->Lig->Index = 0;
    }
    // A dark lamp casts no shadow.
    if (old->Shadow) old->Shadow->Active = false;
  }
  g.Index = slot;
  UpdateLight(Obj);
}

void cWork::UpdateLight(PObj Obj) {
  if (!Obj || !Obj->Lig) return;
  TakeFloorBelow(Obj, false);
  const TLig& g = *Obj->Lig;
  const int i = g.Index;
  if (!ValidSlot(i)) return;
  TLightSlot& s = LightList[i];
  s.Used = true;
  s.Owner = Obj;
  s.Position = VecAdd(Obj->Pos, TVertex{0, 0, g.Height});
  for (int k = 0; k < 3; ++k) {
    s.Ambient[k] = g.Ambient[k] * g.Intensity;
    s.Diffuse[k] = g.Diffuse[k] * g.Intensity;
    s.Specular[k] = g.Specular[k] * g.Intensity;
  }
  LightSetPosition(i, s.Position);
  LightSetAmbient(i, Rgb(g.Ambient, g.Intensity));
  LightSetDiffuse(i, Rgb(g.Diffuse, g.Intensity));
  LightSetSpecular(i, Rgb(g.Specular, g.Intensity));
  s.Active.store(g.Active);
  LightSetFlag(i, g.Active);
}

void cWork::ReleaseLightSlot(PObj Obj) {
  if (!Obj || !Obj->Lig) return;
  const int i = Obj->Lig->Index;
  Obj->Lig->Index = 0;
  // Only its own slot: a stale index must not switch off another lamp.
  if (!ValidSlot(i) || LightList[i].Owner != Obj) return;
  TLightSlot& s = LightList[i];
  s.Used = false;
  s.Active.store(false);
  s.Owner = nullptr;
  LightSetFlag(i, false);
}

void cWork::DeleteLight(PObj Obj) {
  ReleaseLightSlot(Obj);
  DelGarbageLinks();
}

bool cWork::AnyLightOn() const {
  for (int i = 1; i <= SceneLightSlots; ++i)
    if (LightList[i].Active.load(std::memory_order_relaxed)) return true;
  return false;
}

// ---- Display lists

uint32_t cWork::BuildBulbList(double Height) {
  const uint32_t dl = glGenLists(1);
  if (dl == 0) return 0;
  glNewList(dl, GL_COMPILE);
  // No push: the caller draws the list between its own push and pop.
  glTranslated(0, 0, Height);
  const float diffuse[4] = {0.6f, 0.6f, 0.6f, 1.0f}, ambient[4] = {0.05f, 0.05f, 0.05f, 1.0f},
              specular[4] = {0.47f, 0.47f, 0.47f, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  DrawSphere(false, 32, LightSize, LightSize, LightSize);
  glEndList();
  return dl;
}

uint32_t cWork::BuildLampPostList(double Height) {
  const uint32_t dl = glGenLists(1);
  if (dl == 0) return 0;
  auto shape = [](auto draw) {
    if (GLUquadric* q = gluNewQuadric()) {
      draw(q);
      gluDeleteQuadric(q);
    }
  };
  glNewList(dl, GL_COMPILE);
  glPushMatrix();
  const float diffuse[4] = {0.47f, 0.47f, 0.47f, 1.0f}, ambient[4] = {0.05f, 0.05f, 0.05f, 1.0f},
              specular[4] = {0.4f, 0.4f, 0.3f, 1.0f};
  SetMaterial(GL_FRONT_AND_BACK, diffuse, ambient, specular, 10.0f);
  // The post: one stack per 25 units, none (no post) below 25.
  const int stacks = static_cast<int>(std::trunc(Height / 25.0));
  shape([&](GLUquadric* q) { gluCylinder(q, 8, 4, Height, 16, stacks); });
  // The shade around the bulb, closed from below.
  glTranslated(0, 0, Height - LightSize);
  const float white[4] = {1, 1, 1, 1};
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
  shape([](GLUquadric* q) { gluCylinder(q, 12, 12, 4, 16, 1); });
  glRotated(180, 1, 0, 0);
  shape([](GLUquadric* q) { gluDisk(q, 0, 12, 16, 1); });
  glPopMatrix();
  glEndList();
  return dl;
}
