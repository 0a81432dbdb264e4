// Floors: look-up, creation and in-place update, deletion, the slab's display list and its drawing,
// and carrying what stands on a floor when it moves.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/gl/colors.h"
#include "engine/gl/font.h"
#include "engine/gl/gl.h"
#include "engine/model/floor_mesh.h"
#include "engine/model/work.h"
#include "engine/view/selection.h"

namespace {

const TGlColor MsgRed{1.0f, 0.2f, 0.2f, 1.0f};

bool Finite(const TVertex& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

// Cells along one side of a floor's top and bottom mesh.
int MeshCells(int side) {
  const int n = static_cast<int>(side / FloorGrid);
  return std::min(n, MaxFloorMeshCells);
}

// The texture repeats every 200 units whatever the cell size.
constexpr double TexPerUnit = 0.05 / FloorGrid;

// The implementation's largest texture anisotropy, capped at 8; 0 without anisotropic filtering.
float FloorAnisotropy() {
  float aniso = 0.0f;
  while (glGetError() != GL_NO_ERROR) {
  }
  glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &aniso);
  if (glGetError() != GL_NO_ERROR || aniso < 1.0f) return 0.0f;
  return std::min(aniso, 8.0f);
}

// The current model frame seen from eye coordinates: the inverse of the modelview matrix.
struct TModelFrame {
  double Inv[3][3] = {};  // of the modelview's 3 x 3 part
  double T[3] = {};       // the modelview's translation
  bool Ok = false;
  bool KeepsWinding = false;  // no mirror

  TModelFrame() {
    GLdouble m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);  // column-major
    const double a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], k = m[10];
    const double det = a * (e * k - f * h) - b * (d * k - f * g) + c * (d * h - e * g);
    if (!std::isfinite(det) || det == 0.0) return;
    const double inv[3][3] = {{e * k - f * h, c * h - b * k, b * f - c * e},
                              {f * g - d * k, a * k - c * g, c * d - a * f},
                              {d * h - e * g, b * g - a * h, a * e - b * d}};
    for (int r = 0; r < 3; ++r)
      for (int col = 0; col < 3; ++col) Inv[r][col] = inv[r][col] / det;
    T[0] = m[12];
    T[1] = m[13];
    T[2] = m[14];
    Ok = true;
    KeepsWinding = det > 0.0;
  }
  // A point given in eye coordinates, in the model frame.
  TVertex Point(double x, double y, double z) const {
    const double p[3] = {x - T[0], y - T[1], z - T[2]};
    return {Inv[0][0] * p[0] + Inv[0][1] * p[1] + Inv[0][2] * p[2],
            Inv[1][0] * p[0] + Inv[1][1] * p[1] + Inv[1][2] * p[2],
            Inv[2][0] * p[0] + Inv[2][1] * p[1] + Inv[2][2] * p[2]};
  }
};

// Back faces are culled with counter-clockwise front faces, as the frame sets it up.
bool CullsBackFaces() {
  if (!glIsEnabled(GL_CULL_FACE)) return false;
  GLint mode = 0, front = 0;
  glGetIntegerv(GL_CULL_FACE_MODE, &mode);
  glGetIntegerv(GL_FRONT_FACE, &front);
  return mode == GL_BACK && front == GL_CCW;
}

// The lights that are on, in the model frame. A directional light stands in as a light far away
// in its direction that does not fade.
void LightsInModel(const TModelFrame& frame, std::vector<TFloorLight>& lights) {
  lights.clear();
  if (!glIsEnabled(GL_LIGHTING)) return;
  constexpr double Far = 1.0e7;
  const TVertex eye = frame.Point(0, 0, 0);
  GLint count = 8;
  glGetIntegerv(GL_MAX_LIGHTS, &count);
  for (int i = 0; i < count; ++i) {
    const GLenum id = GL_LIGHT0 + i;
    if (!glIsEnabled(id)) continue;
    GLfloat p[4], spec[4], diff[4], amb[4], kc = 1, kl = 0, kq = 0;
    glGetLightfv(id, GL_POSITION, p);  // eye coordinates
    glGetLightfv(id, GL_SPECULAR, spec);
    glGetLightfv(id, GL_DIFFUSE, diff);
    glGetLightfv(id, GL_AMBIENT, amb);
    TFloorLight l;
    if (p[3] != 0.0f) {
      glGetLightfv(id, GL_CONSTANT_ATTENUATION, &kc);
      glGetLightfv(id, GL_LINEAR_ATTENUATION, &kl);
      glGetLightfv(id, GL_QUADRATIC_ATTENUATION, &kq);
      l.Pos = frame.Point(p[0] / p[3], p[1] / p[3], p[2] / p[3]);
      l.Kc = kc;
      l.Kl = kl;
      l.Kq = kq;
      GLfloat cutoff = 180.0f, exponent = 0.0f, dir[4] = {0, 0, -1, 0};
      glGetLightfv(id, GL_SPOT_CUTOFF, &cutoff);
      glGetLightfv(id, GL_SPOT_EXPONENT, &exponent);
      glGetLightfv(id, GL_SPOT_DIRECTION, dir);  // eye coordinates
      const TVertex to = frame.Point(dir[0], dir[1], dir[2]);
      const TVertex d{to.X - eye.X, to.Y - eye.Y, to.Z - eye.Z};
      const double n = std::sqrt(d.X * d.X + d.Y * d.Y + d.Z * d.Z);
      if (cutoff < 180.0f && n > 0.0) {
        l.SpotDir = {d.X / n, d.Y / n, d.Z / n};
        l.SpotCutoff = cutoff;
        l.SpotExponent = exponent;
      }
    } else {
      l.Positional = false;
      // Towards the light, turned into the model frame (the eye is the image of the origin).
      const TVertex at = frame.Point(p[0], p[1], p[2]);
      const TVertex dir{at.X - eye.X, at.Y - eye.Y, at.Z - eye.Z};
      const double n = std::sqrt(dir.X * dir.X + dir.Y * dir.Y + dir.Z * dir.Z);
      if (!(n > 0.0)) continue;
      l.Pos = {eye.X + dir.X / n * Far, eye.Y + dir.Y / n * Far, eye.Z + dir.Z / n * Far};
    }
    l.Specular = std::max({spec[0], spec[1], spec[2], 0.0f});
    l.Diffuse = {diff[0], diff[1], diff[2]};
    l.Ambient = {amb[0], amb[1], amb[2]};
    l.SpecularRGB = {spec[0], spec[1], spec[2]};
    lights.push_back(l);
  }
}

// The slab's faces after its list: the top with the texture's anisotropy, the bottom without, then
// the sides in the floor's colour. A face the culling would drop whole is not sent.
void DrawSlab(const TFloor& f, TFloorMesh& mesh) {
  glPushMatrix();
  glTranslated(f.Center.X - f.Width / 2.0, f.Center.Y - f.Height / 2.0, f.Center.Z);
  const TModelFrame frame;
  static thread_local std::vector<TFloorLight> lights;
  lights.clear();
  if (frame.Ok) LightsInModel(frame, lights);
  GLfloat ambient[4] = {0, 0, 0, 0}, emission[4] = {0, 0, 0, 0};
  glGetFloatv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glGetMaterialfv(GL_FRONT, GL_EMISSION, emission);
  mesh.BaseLight = {emission[0] + FloorAmbient * ambient[0], emission[1] + FloorAmbient * ambient[1],
                    emission[2] + FloorAmbient * ambient[2]};
  TVertex eye = frame.Ok ? frame.Point(0, 0, 0) : TVertex{};
  const bool cull = frame.Ok && frame.KeepsWinding && CullsBackFaces();
  // The faces come from client arrays: whatever array state the frame has is put back after them.
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glClientActiveTexture(GL_TEXTURE0);
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  if (mesh.Anisotropy >= 1.0f) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, mesh.Anisotropy);
  if (!(cull && eye.Z <= 0.0)) mesh.DrawFace(true, eye, lights, !frame.Ok);
  if (mesh.Anisotropy >= 1.0f) glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
  glTranslated(0, 0, -FloorThickness);
  eye.Z += FloorThickness;
  for (TFloorLight& l : lights) l.Pos.Z += FloorThickness;
  if (!(cull && eye.Z >= 0.0)) mesh.DrawFace(false, eye, lights, !frame.Ok);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_COLOR_MATERIAL);
  mesh.DrawSides(cull && mesh.SkipHiddenSides ? &eye : nullptr);
  glDisable(GL_COLOR_MATERIAL);
  glPopClientAttrib();
  glPopMatrix();
}

// A point counts as standing on a floor top this close below it: a floor moved by no more than
// this does not carry its objects along, and they still stand on it.
constexpr double OnFloorTolerance = 0.01;

// The floor's picking shape: its top rectangle, hit from above and below.
TShapePlane FloorShape(const TFloor& f) {
  TShapePlane p;
  const double w = f.Width / 2.0, h = f.Height / 2.0;
  p.ObjPos = f.Center;
  p.DeltaPts[0] = {-w, -h, 0};
  p.DeltaPts[1] = {-w, h, 0};
  p.DeltaPts[2] = {w, h, 0};
  p.DeltaPts[3] = {w, -h, 0};
  p.SingleSide = false;
  p.Plane.Normal = {0, 0, 1};
  // Each side points inwards from the edge that starts at its corner.
  p.Plane.Sides[0] = {1, 0, 0};
  p.Plane.Sides[1] = {0, -1, 0};
  p.Plane.Sides[2] = {-1, 0, 0};
  p.Plane.Sides[3] = {0, 1, 0};
  cSelection::UpdateObjectPoints(p);
  return p;
}

}  // namespace

PFloor cWork::FindFloorById(uint16_t Id) const {
  if (!FloorList || Id == 0) return nullptr;
  return FloorIndex.Find(Id);
}

uint16_t cWork::CreateFloorId() const {
  return DrawFreeId([this](uint16_t id) { return FloorIndex.Contains(id); });
}

// After the indexed floor of Id left, the next floor of the list with the same Id (a project may
// carry duplicates) takes its place, so FindFloorById keeps giving the first one in list order.
void cWork::ReindexFloorId(uint16_t Id) {
  if (!FloorList || FloorIndex.Contains(Id)) return;
  FloorList->PushLocation();
  for (FloorList->First(); !FloorList->Eof(); FloorList->Next()) {
    auto* f = static_cast<PFloor>(FloorList->Current());
    if (f && f->Id == Id) {
      FloorIndex.Add(Id, f);
      break;
    }
  }
  FloorList->PopLocation();
}

TFloorResult cWork::CreateFloor(bool UpdateOnly, TVertex Loc, int w, int h, int TextureId, int ColId,
                                const std::string& FloorName, const std::string& FloorDesc, uint16_t FloorId) {
  if (!FloorList) return TFloorResult::NoProject;

  PFloor floor = UpdateOnly ? FindFloorById(FloorId) : nullptr;
  if (UpdateOnly && !floor) return TFloorResult::UnknownId;

  if (!Finite(Loc)) {
    ShowMsg("Floor not created: its position is not a number", MsgRed);
    return TFloorResult::BadPosition;
  }

  // A size from a file may be anything: beyond twice the world it would only build a huge mesh.
  bool clamped = false;
  if (w < 0 || w > MaxFloorSide || h < 0 || h > MaxFloorSide) {
    w = std::clamp(w, 0, MaxFloorSide);
    h = std::clamp(h, 0, MaxFloorSide);
    clamped = true;
    ShowMsg("Floor size limited to " + std::to_string(MaxFloorSide) + " x " + std::to_string(MaxFloorSide),
            MsgRed);
  }
  const int g = static_cast<int>(FloorGrid);
  w = (w / g) * g;
  h = (h / g) * g;
  if (Loc.Z < 0) Loc.Z = 0;
  if (TextureId < 0 || TextureId >= FloorTexCount) TextureId = 0;

  uint16_t id = FloorId;
  if (!UpdateOnly && id == 0) {
    id = CreateFloorId();
    if (id == 0) {
      ShowMsg("Floor not created: no free identifier", MsgRed);
      return TFloorResult::NoFreeId;
    }
  }

  const bool isNew = !UpdateOnly;
  if (isNew) floor = new TFloor();
  floor->Name = FloorName;
  floor->Id = id;
  floor->Description = FloorDesc;
  floor->Center = Loc;
  floor->Width = w;
  floor->Height = h;
  floor->TextureId = static_cast<uint8_t>(TextureId);
  floor->Color = ExtColorPreset(ColId);
  floor->IsSelected = false;

  if (Selection) {
    const TShapePlane shape = FloorShape(*floor);
    if (isNew) Selection->AddObject(floor, KndFloor, false, cSelection::CreateDetectionShape(shape));
    else Selection->UpdateDetectionShape(shape, floor);
  }
  if (!isNew) FreeOwnedList(floor->ObjDL);
  floor->ObjDL = BuildFloorList(floor->Center, floor->Width, floor->Height, floor->TextureId, floor->Color.RGBA);
  floor->Mesh = std::make_shared<TFloorMesh>(floor->Width, floor->Height, MeshCells(floor->Width),
                                             MeshCells(floor->Height), TexPerUnit);
  floor->Mesh->Anisotropy = FloorAnisotropy();

  if (isNew) {
    FloorList->Add(floor);
    FloorIndex.Add(floor->Id, floor);  // a duplicate keeps the first floor indexed
  } else {
    // Shadows follow the floor's new height, or go when it no longer lies below them.
    RefreshShadows();
  }
  if (clamped) return TFloorResult::Clamped;
  return isNew ? TFloorResult::Created : TFloorResult::Updated;
}

TFloorResult cWork::ChangeFloor(uint16_t FloorId, TVertex Loc, int w, int h, int TextureId, int ColId,
                                const std::string& FloorName, const std::string& FloorDesc, bool Broadcast) {
  PFloor floor = FindFloorById(FloorId);
  const TVertex old = floor ? floor->Center : TVertex{};
  const TFloorResult r = CreateFloor(true, Loc, w, h, TextureId, ColId, FloorName, FloorDesc, FloorId);
  if (Broadcast && floor && FloorResultOk(r)) {
    const TVertex delta{floor->Center.X - old.X, floor->Center.Y - old.Y, floor->Center.Z - old.Z};
    BroadcastFloorPos(floor, delta);
  }
  return r;
}

void cWork::ForgetReferences(const void* Rec) {
  if (!Rec) return;
  if (PickInfo.RefData == Rec) {
    PickInfo.RefData = nullptr;
    PickInfo.RefKind = KndNone;
  }
  if (TrackInfo.RefData == Rec) {
    TrackInfo.RefData = nullptr;
    TrackInfo.RefKind = KndNone;
    TrackInfo.Active = TrackInfo.Prepare = false;
  }
  if (MenuInfo.RefData == Rec) {
    MenuInfo.RefData = nullptr;
    MenuInfo.RefKind = KndNone;
    MenuInfo.Scheduled = false;
  }
}

void cWork::DeleteFloor(PFloor Floor) {
  if (!Floor || !FloorList) return;
  if (!FloorList->MoveToP(Floor)) return;  // not one of ours
  FloorList->Delete();
  const uint16_t id = Floor->Id;
  const bool indexed = FloorIndex.Remove(id, Floor);
  ForgetReferences(Floor);

  if (ObjList) {
    for (ObjList->First(); !ObjList->Eof(); ObjList->Next()) {
      auto* obj = static_cast<PObj>(ObjList->Current());
      if (obj && obj->FloorId == id) obj->FloorId = 0;  // the object stays where it is
    }
  }
  if (indexed) ReindexFloorId(id);
  if (Selection) Selection->DeleteObject(Floor);
  FreeFloor(Floor);
  // Shadows that lay on the floor move to what is below now, or go off.
  RefreshShadows();
}

void cWork::RefreshShadows() {
  if (!ObjList) return;
  for (ObjList->First(); !ObjList->Eof(); ObjList->Next()) UpdateShadow(static_cast<PObj>(ObjList->Current()));
}

void cWork::BroadcastFloorPos(PFloor Floor, const TVertex& Delta) {
  if (!Floor || !ObjList || !Finite(Delta)) return;
  if (std::fabs(Delta.X) <= 0.01 && std::fabs(Delta.Y) <= 0.01 && std::fabs(Delta.Z) <= 0.01) return;
  const uint16_t id = Floor->Id;
  std::vector<PObj> moved;
  for (ObjList->First(); !ObjList->Eof(); ObjList->Next()) {
    auto* obj = static_cast<PObj>(ObjList->Current());
    if (!obj || obj->FloorId != id) continue;
    obj->Pos.X += Delta.X;
    obj->Pos.Y += Delta.Y;
    obj->Pos.Z += Delta.Z;
    moved.push_back(obj);
  }
  // Ports and wires, floor below, picking shape and shadow follow.
  ObjectsMoved(moved);
}

namespace {

// Where the search for the floor below a floor or object starts.
bool LowerSearchStart(const void* RefObj, TKnd RefKind, TVertex& s) {
  if (!RefObj) return false;
  if (RefKind == KndFloor) {
    s = static_cast<const TFloor*>(RefObj)->Center;
    s.Z -= FloorThickness;  // its underside
  } else if (IsObjKind(RefKind)) {
    const auto* o = static_cast<const TObj*>(RefObj);
    s = o->Pos;
    if (RefKind == KndNode) s.Z -= o->Rad;  // the sphere's lowest point
  } else {
    return false;
  }
  return Finite(s);
}

// The floor's top lies below s (or s stands on it) by less than PickRange, within its rectangle.
bool FloorBelowPoint(const TFloor& f, const TVertex& s) {
  const double below = s.Z - f.Center.Z;
  if (below < -OnFloorTolerance || below >= PickRange) return false;
  return std::fabs(s.X - f.Center.X) <= f.Width / 2.0 && std::fabs(s.Y - f.Center.Y) <= f.Height / 2.0;
}

}  // namespace

// The object's own floor while it still lies below it; else whatever floor does.
PFloor cWork::FloorForShadow(const TObj& Obj) const {
  TVertex s;
  if (!LowerSearchStart(&Obj, Obj.Kind, s)) return nullptr;
  if (PFloor f = FindFloorById(Obj.FloorId); f && FloorBelowPoint(*f, s)) return f;
  return FindLowerFloor(&Obj, Obj.Kind);
}

PFloor cWork::FindLowerFloor(const void* RefObj, TKnd RefKind) const {
  TVertex s;
  if (!FloorList || !LowerSearchStart(RefObj, RefKind, s)) return nullptr;
  return HighestFloorBelow(s, RefKind == KndFloor ? RefObj : nullptr);
}

PFloor cWork::FindFloorBelowPoint(const TVertex& Point) const {
  if (!FloorList || !Finite(Point)) return nullptr;
  return HighestFloorBelow(Point, nullptr);
}

PFloor cWork::HighestFloorBelow(const TVertex& s, const void* skip) const {
  PFloor best = nullptr;
  // The list is walked with its own cursor saved: callers may be walking the floors themselves.
  FloorList->PushLocation();
  for (FloorList->First(); !FloorList->Eof(); FloorList->Next()) {
    auto* f = static_cast<PFloor>(FloorList->Current());
    if (!f || f == skip) continue;
    if (!FloorBelowPoint(*f, s)) continue;
    if (!best || f->Center.Z > best->Center.Z) best = f;
  }
  FloorList->PopLocation();
  return best;
}

uint32_t cWork::BuildFloorList(const TVertex& Center, int Width, int Height, uint8_t TextureId,
                               const TGlColor& Color) {
  if (TextureId >= FloorTexCount) TextureId = 0;
  Width = std::clamp(Width, 0, MaxFloorSide);
  Height = std::clamp(Height, 0, MaxFloorSide);
  const double x0 = Center.X - Width / 2.0, y0 = Center.Y - Height / 2.0;
  const double x1 = x0 + Width, y1 = y0 + Height, z = Center.Z;

  const uint32_t dl = glGenLists(1);
  glNewList(dl, GL_COMPILE);

  // Corner guides: along both edges out from the corner, and down from it.
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  const double cx[4] = {x0, x1, x1, x0}, cy[4] = {y0, y0, y1, y1};
  for (int k = 0; k < 4; ++k) {
    const double outX = cx[k] == x0 ? -150.0 : 150.0;
    const double outY = cy[k] == y0 ? -150.0 : 150.0;
    glBegin(GL_LINE_STRIP);
    glColor4d(0, 0, 0, 0.7);
    glVertex3d(cx[k] + outX, cy[k], z);
    glColor4d(0.1, 0.5, 0.1, 0.7);
    glVertex3d(cx[k], cy[k], z);
    glColor4d(0, 0, 0, 0.7);
    glVertex3d(cx[k], cy[k] + outY, z);
    glEnd();
    glBegin(GL_LINE_STRIP);
    glColor4d(0.1, 0.5, 0.1, 0.7);
    glVertex3d(cx[k], cy[k], z);
    glColor4d(0, 0, 0, 0.7);
    glVertex3d(cx[k], cy[k], z - 100);
    glEnd();
  }

  glDisable(GL_BLEND);
  glEnable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  const float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f}, ambient[4] = {0.25f, 0.25f, 0.25f, 1.0f},
              specular[4] = {0.65f, 0.65f, 0.55f, 1.0f};
  SetMaterial(GL_FRONT_AND_BACK, diffuse, ambient, specular, 50.0f);
  glColor3f(Color.R, Color.G, Color.B);
  glBindTexture(GL_TEXTURE_2D, FloorTex[TextureId]);
  // The faces follow from the floor's mesh (DrawSlab), which leaves texturing off.
  glEndList();
  return dl;
}

void cWork::DrawFloor(PFloor Floor) {
  if (!Floor) return;
  glPushMatrix();
  if (Floor->IsSelected) glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, Floor->Color.Emission);
  glCallList(Floor->ObjDL);
  if (Floor->Mesh) DrawSlab(*Floor, *Floor->Mesh);
  if (Floor->IsSelected) glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, MatNoEmission);
  glPopMatrix();

  glDisable(GL_LIGHTING);
  if (!Floor->Name.empty() || !Floor->Description.empty()) {
    const double cx = Floor->Center.X + Floor->Width / 2.0, cy = Floor->Center.Y + Floor->Height / 2.0;
    const double z = Floor->Center.Z;
    glEnable(GL_BLEND);
    glBegin(GL_LINES);
    glColor4d(0, 0, 0, 0.6);
    glVertex3d(cx, cy, z);
    glColor4d(1, 1, 1, 0.6);
    glVertex3d(cx + 50, cy + 50, z + 50);
    glEnd();
    glDisable(GL_BLEND);
    glColor3f(Floor->Color.RGBA.R, Floor->Color.RGBA.G, Floor->Color.RGBA.B);
    if (!Floor->Name.empty()) GlPrint3D(Floor->Name, cx + 50, cy + 50, z + 50);
    if (!Floor->Description.empty()) GlPrint3D(Floor->Description, cx + 50, cy + 50, z + 30);
  }
  glEnable(GL_LIGHTING);
}
