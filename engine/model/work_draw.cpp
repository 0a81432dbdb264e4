// The scene's frame: pass order, shadows and glows, editing overlays, the logo and the shared lists.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <vector>

#include "base/text_utils.h"
#include "engine/gl/colors.h"
#include "engine/gl/font.h"
#include "engine/gl/gl.h"
#include "engine/gl/primitives.h"
#include "engine/gl/texture_files.h"
#include "engine/gl/vector.h"
#include "engine/gl/vertex.h"
#include "engine/model/work.h"

namespace {

// Turns +Z onto the outward direction of face f (0 +Z, 1 +Y, 2 -Y, 3 +X, 4 -X, 5 -Z).
void FaceRotation(int f) {
  // Each case is a single rotation about X or Y; face 0, and any f outside 1..5, leaves the matrix
  // as it is.
  switch (f) {
    case 1: glRotated(-90, 1, 0, 0); break;
    case 2: glRotated(90, 1, 0, 0); break;
    case 3: glRotated(90, 0, 1, 0); break;
    case 4: glRotated(-90, 0, 1, 0); break;
    case 5: glRotated(180, 0, 1, 0); break;
    default: break;
  }
}

// Called inside list compilation, so each shared list that calls it records its own shininess and
// sets it for whatever draws after it.
void Shininess(float s) { glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, s); }

// A textured square from (-h, -h) to (h, h) at z 0, facing +Z.
void TexturedQuad(double h) {
  // Texture coordinates run 0..1 counter-clockwise from the lower left corner, so seen from +Z the
  // texture sits upright with +Y up.
  glBegin(GL_QUADS);
  glNormal3d(0, 0, 1);
  glTexCoord2d(0, 0);
  glVertex3d(-h, -h, 0);
  glTexCoord2d(1, 0);
  glVertex3d(h, -h, 0);
  glTexCoord2d(1, 1);
  glVertex3d(h, h, 0);
  glTexCoord2d(0, 1);
  glVertex3d(-h, h, 0);
  glEnd();
}

// Two spaces separate the fields; both overlays label positions with this text.
std::string CoordText(const TVertex& v) {
  return "X=" + FloatToText1(v.X) + "  Y=" + FloatToText1(v.Y) + "  Z=" + FloatToText1(v.Z);
}

}  // namespace

// ---- Shared display lists

void cWork::BuildSharedLists() {
  // The pin of the placement and pick overlays.
  MarkPointDL = glGenLists(1);
  // A vertical shaft up to z 100 and two V shapes at right angles with legs out to (±30, 0, 70)
  // and (0, ±30, 70). Each line fades from opaque green at the origin to faint red at its far end.
  glNewList(MarkPointDL, GL_COMPILE);
  // Blending is switched on and off inside the list, so calling it leaves GL_BLEND disabled
  // whatever it was before.
  glEnable(GL_BLEND);
  glBegin(GL_LINE_STRIP);
  glColor4d(0, 1, 0, 1);
  glVertex3d(0, 0, 0);
  glColor4d(1, 0, 0, 0.2);
  glVertex3d(0, 0, 100);
  glEnd();
  glBegin(GL_LINE_STRIP);
  glColor4d(1, 0, 0, 0.2);
  glVertex3d(30, 0, 70);
  glColor4d(0, 1, 0, 1);
  glVertex3d(0, 0, 0);
  glColor4d(1, 0, 0, 0.2);
  glVertex3d(-30, 0, 70);
  glEnd();
  glBegin(GL_LINE_STRIP);
  glColor4d(1, 0, 0, 0.2);
  glVertex3d(0, 30, 70);
  glColor4d(0, 1, 0, 1);
  glVertex3d(0, 0, 0);
  glColor4d(1, 0, 0, 0.2);
  glVertex3d(0, -30, 70);
  glEnd();
  glDisable(GL_BLEND);
  glEndList();

  // 48 subdivisions, the same count as the exact level of NodeLodDL.
  NodeDL = glGenLists(1);
  glNewList(NodeDL, GL_COMPILE);
  Shininess(50);
  DrawSphere(false, 48, NodeSize, NodeSize, NodeSize);
  glEndList();

  // FaceCount consecutive names, with PortsDL + f for face f. Each is a cone with base radius
  // PortRadius at the origin and its tip PortHeight out along the face direction.
  PortsDL = glGenLists(FaceCount);
  for (int f = 0; f < FaceCount; ++f) {
    // The quadric is needed only while compiling. The list records the geometry, so the quadric is
    // freed right after glEndList.
    GLUquadric* q = gluNewQuadric();
    glNewList(PortsDL + f, GL_COMPILE);
    Shininess(80);
    glPushMatrix();
    FaceRotation(f);
    gluCylinder(q, PortRadius, 0, PortHeight, 24, 1);
    glPopMatrix();
    glEndList();
    gluDeleteQuadric(q);
  }

  // Arrow cones: base ArrowLength + ArrowGap out along the face direction, tip ArrowGap short of
  // the origin, the base closed by a disk facing outwards.
  ArrowsDL = glGenLists(FaceCount);
  for (int f = 0; f < FaceCount; ++f) {
    GLUquadric* cone = gluNewQuadric();
    GLUquadric* disk = gluNewQuadric();
    glNewList(ArrowsDL + f, GL_COMPILE);
    Shininess(80);
    glPushMatrix();
    FaceRotation(f);
    glTranslated(0, 0, ArrowLength + ArrowGap);
    gluDisk(disk, 0, ArrowRadius, 32, 1);
    // The disk was drawn before this flip, so its normal still faces outwards. The cone drawn
    // after it points back towards the origin.
    glRotated(180, 1, 0, 0);
    gluCylinder(cone, ArrowRadius, 0, ArrowLength, 32, 3);
    glPopMatrix();
    glEndList();
    gluDeleteQuadric(disk);
    gluDeleteQuadric(cone);
  }

  DotDL = glGenLists(1);
  glNewList(DotDL, GL_COMPILE);
  Shininess(50);
  DrawSphere(true, 16, DotRadius, DotRadius, DotRadius);
  glEndList();

  {
    GLUquadric* q = gluNewQuadric();
    DiskDL = glGenLists(1);
    glNewList(DiskDL, GL_COMPILE);
    // A flat ring from radius 150 to 200 in the XY plane. DisplacementOverlay draws it around the
    // dragged object.
    gluDisk(q, 150, 200, 64, 1);
    glEndList();
    gluDeleteQuadric(q);
  }

  HaloDL = glGenLists(1);
  glNewList(HaloDL, GL_COMPILE);
  // The texture name is compiled into the list. HaloTex must hold its texture before this runs,
  // and a later change to HaloTex does not reach the list.
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, HaloTex);
  TexturedQuad(1);
  glDisable(GL_TEXTURE_2D);
  glEndList();

  // Twelve cube edges, each corner with its own colour at alpha 0.5.
  WireCubeDL = glGenLists(1);
  glNewList(WireCubeDL, GL_COMPILE);
  {
    struct Corner {
      double x, y, z;
      float r, g, b;
    };
    // Corners 0-3 lie on x = -0.5 and corners 4-7 on x = +0.5 in the same order. Edges 0-7 are
    // therefore the two end squares and edges 8-11 join them. Each edge blends between the colours
    // of its two corners.
    const Corner c[8] = {
        {-0.5, -0.5, -0.5, 1, 0, 0}, {-0.5, -0.5, 0.5, 1, 0, 1}, {-0.5, 0.5, 0.5, 0, 0, 1}, {-0.5, 0.5, -0.5, 1, 1, 1},
        {0.5, -0.5, -0.5, 1, 1, 0},  {0.5, -0.5, 0.5, 1, 1, 1},  {0.5, 0.5, 0.5, 0, 1, 1},  {0.5, 0.5, -0.5, 0, 1, 0},
    };
    const int edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                              {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    for (const auto& e : edges) {
      glBegin(GL_LINE_STRIP);
      for (int k : e) {
        glColor4f(c[k].r, c[k].g, c[k].b, 0.5f);
        glVertex3d(c[k].x, c[k].y, c[k].z);
      }
      glEnd();
    }
  }
  glEndList();

  // A ring in the middle of each face of the cube +-1, lying in that face.
  {
    GLUquadric* q = gluNewQuadric();
    DiskCubeDL = glGenLists(1);
    glNewList(DiskCubeDL, GL_COMPILE);
    // With colour material on, the colour the caller sets before glCallList tints all six rings.
    glEnable(GL_COLOR_MATERIAL);
    for (int f = 0; f < FaceCount; ++f) {
      glPushMatrix();
      FaceRotation(f);
      // Pushed out to 1 along the face direction, so each ring, radius 0.8 to 1, lies in that face
      // of the cube ±1.
      glTranslated(0, 0, 1);
      gluDisk(q, 0.8, 1, 64, 1);
      glPopMatrix();
    }
    glDisable(GL_COLOR_MATERIAL);
    glEndList();
    gluDeleteQuadric(q);
  }

  // The caller binds the shadow or glow texture.
  ShadowDL = glGenLists(1);
  glNewList(ShadowDL, GL_COMPILE);
  glEnable(GL_TEXTURE_2D);
  // Half-size 0.5 makes a unit square, so a scale of FScale makes the quad FScale wide.
  TexturedQuad(0.5);
  glDisable(GL_TEXTURE_2D);
  glEndList();

  // Unlike HaloDL, this list binds no texture. DrawInfo binds LogoTex before each call, so a logo
  // loaded later still shows.
  LogoDL = glGenLists(1);
  glNewList(LogoDL, GL_COMPILE);
  TexturedQuad(1);
  glEndList();

  // Levels of detail, coarse to exact; the exact level repeats the geometry of the lists above.
  const int sphereN[LodLevels] = {8, 16, 24, 48};
  // The last entries match the counts of NodeDL, PortsDL and ArrowsDL (48, 24 and 32), which is
  // what makes that level exact.
  const int portSlices[LodLevels] = {6, 12, 18, 24};
  const int arrowSlices[LodLevels] = {8, 16, 24, 32};
  NodeLodDL = glGenLists(LodLevels);
  // The lists are stored level by level: level l, face f is at base + l * FaceCount + f. For
  // example, level 2, face 3 is base + 2 * FaceCount + 3.
  PortLodDL = glGenLists(LodLevels * FaceCount);
  ArrowLodDL = glGenLists(LodLevels * FaceCount);
  // One quadric serves every level-of-detail list, because the geometry is copied into each list
  // as it compiles.
  GLUquadric* q = gluNewQuadric();
  for (int l = 0; l < LodLevels; ++l) {
    // Unlike NodeDL, PortsDL and ArrowsDL, these lists set no shininess, so they draw with
    // whatever the caller last set.
    glNewList(NodeLodDL + l, GL_COMPILE);
    DrawSphere(false, sphereN[l], NodeSize, NodeSize, NodeSize);
    glEndList();
    for (int f = 0; f < FaceCount; ++f) {
      glNewList(PortLodDL + l * FaceCount + f, GL_COMPILE);
      glPushMatrix();
      FaceRotation(f);
      gluCylinder(q, PortRadius, 0, PortHeight, portSlices[l], 1);
      glPopMatrix();
      glEndList();
      glNewList(ArrowLodDL + l * FaceCount + f, GL_COMPILE);
      glPushMatrix();
      FaceRotation(f);
      glTranslated(0, 0, ArrowLength + ArrowGap);
      gluDisk(q, 0, ArrowRadius, arrowSlices[l], 1);
      glRotated(180, 1, 0, 0);
      // Three stacks only at the exact level, matching ArrowsDL; the coarser levels use one.
      gluCylinder(q, ArrowRadius, 0, ArrowLength, arrowSlices[l], l == LodLevels - 1 ? 3 : 1);
      glPopMatrix();
      glEndList();
    }
  }
  gluDeleteQuadric(q);
  // Four lists that differ only in the index r passed to DrawCube. IsSharedList counts them as a
  // run of four names.
  DeviceLodDL = glGenLists(4);
  for (int r = 0; r < 4; ++r) {
    glNewList(DeviceLodDL + r, GL_COMPILE);
    DrawCube(true, static_cast<uint8_t>(r), 1.0, 2.0);
    glEndList();
  }
}

// Name 0 is never a list. Each shared list is a run of names from its base. A base still 0, never
// generated, is skipped so that it cannot claim the names 0..n-1.
bool cWork::IsSharedList(uint32_t DL) const {
  if (DL == 0) return false;
  auto in = [DL](uint32_t first, uint32_t n) { return first != 0 && DL >= first && DL < first + n; };
  return in(MarkPointDL, 1) || in(NodeDL, 1) || in(PortsDL, FaceCount) || in(ArrowsDL, FaceCount) ||
         in(DotDL, 1) || in(DiskDL, 1) || in(HaloDL, 1) || in(WireCubeDL, 1) || in(DiskCubeDL, 1) ||
         in(ShadowDL, 1) || in(LogoDL, 1) || in(NodeLodDL, LodLevels) || in(PortLodDL, LodLevels * FaceCount) ||
         in(ArrowLodDL, LodLevels * FaceCount) || in(DeviceLodDL, 4);
}

// ---- Shadow rules

double cWork::ShadowAlpha(TKnd Kind, double d) {
  if (!(d > 0)) d = 0;  // negative (and NaN) heights count as standing on the floor
  switch (Kind) {
    // The shadow fades linearly to nothing at a height of 100 for devices and lights, and 50 for
    // nodes and displays. For example, a device 40 above its floor gets 0.45 - 0.45 * 40 / 100 =
    // 0.27.
    case KndDevice: return d < 100 ? 0.45 - 0.45 * d / 100 : 0.0;
    case KndNode: return d < 50 ? 0.15 - 0.15 * d / 50 : 0.0;
    case KndLight: return d < 100 ? 0.55 - 0.55 * d / 100 : 0.0;
    case KndDisplay: return d < 50 ? 0.25 - 0.25 * d / 50 : 0.0;
    default: return 0.0;
  }
}

double cWork::ShadowScale(TKnd Kind, double d) {
  if (!(d > 0)) d = 0;
  switch (Kind) {
    // The shadow shrinks 0.5% per unit of height up to the cap. A device at 40 gets 0.8, and one
    // at 100 or more gets 0.5. Nodes and displays stop at 0.75, and lights get twice the device
    // value.
    case KndDevice: return 1 - 0.005 * std::min(d, 100.0);
    case KndNode: return 1 - 0.005 * std::min(d, 50.0);
    case KndLight: return 2 * (1 - 0.005 * std::min(d, 100.0));
    case KndDisplay: return 1 - 0.005 * std::min(d, 50.0);
    default: return 0.5;
  }
}

double cWork::GlowScale(TKnd Kind, double d) {
  if (!(d > 0)) d = 0;
  switch (Kind) {
    // Unlike the shadow, the glow grows without a cap. A device at 40 gets 1.4, and a node at 40
    // gets 1.8.
    case KndDevice: return 1 + d / 100;
    case KndNode: return 1 + d / 50;
    case KndLight: return 1 + d / 100;
    case KndDisplay: return 1 + d / 50;
    default: return 0.5;
  }
}

void cWork::CreateShadow(PObj Obj) {
  if (!Obj) return;
  // The old shadow is dropped first, so an object with no floor below ends with no shadow at all.
  // UpdateShadowOn, by contrast, keeps the shadow and only deactivates it.
  Obj->Shadow.reset();
  PFloor floor = FloorForShadow(*Obj);
  if (!floor) return;
  auto s = std::make_unique<TShadow>();
  // Directly under the object, at the height of the floor's top.
  s->Pos = TVertex{Obj->Pos.X, Obj->Pos.Y, floor->Center.Z};
  s->Radio = 4 * Obj->Rad;
  s->Aspect = 1;
  s->Distance = Obj->Pos.Z - floor->Center.Z;
  s->FloorId = Obj->FloorId;
  s->FAlpha = ShadowAlpha(Obj->Kind, s->Distance);
  // For example, Rad 10 gives Radio 40, and a device 40 above the floor gets FScale 0.8 * 40 = 32.
  // FScale here always comes from ShadowScale, while UpdateShadowOn uses GlowScale for a selected
  // object.
  s->FScale = ShadowScale(Obj->Kind, s->Distance) * s->Radio;
  switch (Obj->Kind) {
    case KndDevice:
      s->Active = true;
      s->Shape = ShadowSquare;
      break;
    case KndLight:
      // A light object without Lig gets an inactive shadow.
      s->Active = Obj->Lig && Obj->Lig->Active;
      s->Shape = ShadowRound;
      break;
    default:
      s->Active = true;
      s->Shape = ShadowRound;
      break;
  }
  Obj->Shadow = std::move(s);
}

void cWork::UpdateShadow(PObj Obj) {
  // Only an existing shadow is updated; an object without one needs CreateShadow.
  if (!Obj || !Obj->Shadow) return;
  UpdateShadowOn(Obj, FloorForShadow(*Obj));
}

void cWork::UpdateShadowOn(PObj Obj, PFloor floor) {
  if (!Obj || !Obj->Shadow) return;
  TShadow& s = *Obj->Shadow;
  if (!floor) {
    // Nothing below any more: a shadow on a floor that is gone would hang in the air.
    s.Active = false;
    return;
  }
  // Activity is worked out again on every update, so a light switched back on, or a floor found
  // below again, shows the shadow once more.
  s.Active = Obj->Kind == KndLight ? (Obj->Lig && Obj->Lig->Active) : true;
  s.Pos = TVertex{Obj->Pos.X, Obj->Pos.Y, floor->Center.Z};
  s.Distance = Obj->Pos.Z - floor->Center.Z;
  s.FloorId = Obj->FloorId;
  s.FAlpha = ShadowAlpha(Obj->Kind, s.Distance);
  // Radio is left as CreateShadow set it, so a change of Rad shows only after CreateShadow runs
  // again.
  s.FScale = (Obj->IsSelected ? GlowScale(Obj->Kind, s.Distance) : ShadowScale(Obj->Kind, s.Distance)) * s.Radio;
}

// ---- The frame

void cWork::Draw() {
  // With any of the four lists missing, the frame draws nothing, and no script item runs.
  if (!FloorList || !ObjList || !WireList || !LinkList) return;
  // One queued action-script item per frame.
  ScriptExecute();

  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(0, 1);  // the floors are pushed back

  // Floors go first so that the shadow pass, with depth writes off, blends onto them.
  for (FloorList->First(); !FloorList->Eof(); FloorList->Next()) DrawFloor(static_cast<PFloor>(FloorList->Current()));

  if (!ObjList->IsEmpty()) {
    // With FrameInOrder, shadows and glows draw one object at a time in list order. Otherwise they
    // are grouped into four batches by texture.
    if (FrameInOrder) DrawShadows();
    else DrawShadowBatches();
  }
  // Without objects the shadow pass, which ends the offset, does not run.
  glDisable(GL_POLYGON_OFFSET_FILL);

  // The same choice applies to the objects themselves.
  if (FrameInOrder)
    for (ObjList->First(); !ObjList->Eof(); ObjList->Next()) DrawObject(static_cast<PObj>(ObjList->Current()));
  else
    DrawObjects();

  DrawWires();
  DrawLinks();

  if (!ObjList->IsEmpty()) {
    // The current colour is saved and restored around the overlays. Depth writes are off so
    // translucent overlays do not hide one another.
    glPushAttrib(GL_CURRENT_BIT);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    for (ObjList->First(); !ObjList->Eof(); ObjList->Next())
      DrawObjectOverlay(static_cast<PObj>(ObjList->Current()));
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // Depth testing is left enabled after the pass, whatever its state before.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glPopAttrib();
  }

  switch (Act) {
    case ActCreateDevice:
    case ActCreateNode:
    case ActCreateLight:
    case ActCreateDisplay:
      // Drawn only while tracking is active and has an object to refer to, with white text.
      if (TrackInfo.Active && TrackInfo.RefData) PlacementOverlay(TrackInfo.ActPoint, TGlColor{1, 1, 1, 1});
      break;
    case ActMoveObj:
      if (TrackInfo.Active && TrackInfo.RefData) DisplacementOverlay();
      break;
    case ActPickPos:
      // A paused pick shows no pin; the text is pale blue.
      if (PickInfo.Active && !PickInfo.Pause) PlacementOverlay(PickInfo.Position, TGlColor{0.7f, 0.7f, 1, 1});
      break;
    default:
      break;
  }
}

void cWork::PlacementOverlay(const TVertex& Q, const TGlColor& TextColor) {
  // Lighting is off so the lines keep their vertex colours. Afterwards lighting is on and blending
  // off, whatever they were before.
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glEnable(GL_LINE_SMOOTH);
  glPushMatrix();
  glTranslated(Q.X, Q.Y, Q.Z);
  glRotated(FreeCnt.load(std::memory_order_relaxed) % 360, 0, 0, 1);  // one degree per update tick
  glCallList(MarkPointDL);
  glPopMatrix();
  glColor3f(TextColor.R, TextColor.G, TextColor.B);
  // The label sits 20 units off the pin along each axis.
  GlPrint3D(CoordText(Q), Q.X + 20, Q.Y + 20, Q.Z + 20);
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_BLEND);
  glEnable(GL_LIGHTING);
}

// Guide lines across the drag plane, the path from where the leading object started, its
// position and bearing, and a ring around it in the drag plane.
void cWork::DisplacementOverlay() {
  // RefData is used as an object here. Draw calls this only when RefData is set.
  const auto* o = static_cast<const TObj*>(TrackInfo.RefData);
  const TVertex p0 = VecAdd(TrackInfo.IniPoint, o->Del);
  // FollowPlane 1 is the vertical drag plane, which changes the guide lines, the angle shown and
  // how the ring is turned.
  const bool vertical = TrackInfo.FollowPlane == 1;
  const TPlaneDef& a = AuxPlane;
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glEnable(GL_LINE_SMOOTH);

  for (int k = 0; k < 4; ++k) {
    const TVertex from = vertical && k == 1 ? TVertex{p0.X, p0.Y, 0} : VecAdd(a.Point, TVertex{0, 0, 1});
    glBegin(GL_LINE_STRIP);
    glColor4d(1, 0, 0, 0.4);
    glVertex3d(from.X, from.Y, from.Z);
    glColor4d(1, 0, 0, 0);
    glVertex3d(a.Points[k].X, a.Points[k].Y, a.Points[k].Z);
    glEnd();
  }

  // The stipple is enabled only between this push and its pop.
  glPushAttrib(GL_ENABLE_BIT);
  glLineStipple(5, 0xAAAA);
  glEnable(GL_LINE_STIPPLE);
  // A blue-to-green path: up from the ground under the object, across at 2 above the two points,
  // and down to the ground under p0.
  glBegin(GL_LINE_STRIP);
  glColor4d(0, 0, 0.7, 1);
  glVertex3d(o->Pos.X, o->Pos.Y, 0);
  glColor4d(0, 0.7, 0, 1);
  glVertex3d(o->Pos.X, o->Pos.Y, o->Pos.Z + 2);
  glVertex3d(p0.X, p0.Y, p0.Z + 2);
  glColor4d(0, 0, 0.7, 1);
  glVertex3d(p0.X, p0.Y, 0);
  glEnd();
  glPopAttrib();

  double h = 0, v = 0;
  // Angles from p0 to the object. The vertical plane shows v as a number, and the horizontal plane
  // shows h as a heading. The label sits 2 * Rad + 20 above the object.
  CalcAngles(h, v, p0.X, p0.Y, p0.Z, o->Pos.X, o->Pos.Y, o->Pos.Z);
  glColor4d(1, 1, 1, 1);
  const std::string angle = vertical ? FloatToText1(v) : HeadingToText(h);
  GlPrint3D(CoordText(o->Pos) + "  a=" + angle + "\u00b0", o->Pos.X, o->Pos.Y, o->Pos.Z + 2 * o->Rad + 20);

  glPushMatrix();
  glColor4d(1, 0.2, 0.2, 0.15);
  glTranslated(o->Pos.X, o->Pos.Y, o->Pos.Z + 1.5);
  // In the vertical plane the ring is stood upright, then turned by the plane normal's horizontal
  // angle.
  if (vertical) {
    glRotated(-90, 1, 0, 0);
    glRotated(Angle2D(0, 0, a.Normal.X, a.Normal.Y), 0, 1, 0);
  }
  glCallList(DiskDL);
  glPopMatrix();

  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_BLEND);
  glEnable(GL_LIGHTING);
}

// What goes under an object: 0 nothing, 1 its shadow, 2 the selection glow.
int cWork::ShadowMode(const TObj* obj, bool shadowOk) const {
  switch (obj->Kind) {
    case KndDevice:
      // A selected device always glows, even when it may not cast a shadow.
      return obj->IsSelected ? 2 : (shadowOk ? 1 : 0);
    case KndNode: {
      const bool concealed = !FShowNodes && obj->Mai && obj->Mai->Concealable;
      // A selected node glows even when concealed. An unselected concealed node gets neither a
      // shadow nor a glow.
      if (shadowOk && !obj->IsSelected && !concealed) return 1;
      return obj->IsSelected ? 2 : 0;
    }
    case KndLight:
    case KndDisplay:
      // Lights and displays never glow, selected or not.
      return shadowOk ? 1 : 0;
    default:
      return 0;
  }
}

namespace {

// The state both shadow passes draw in, and the frame's state they leave behind (the polygon
// offset the floors started ends with them).
void BeginShadowPass() {
  glPolygonOffset(-1, -1);  // shadows are pulled in front of the floors
  // Depth writes are off so overlapping shadows all blend instead of the first hiding the rest.
  // Culling is off so a quad shows from either side.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glEnable(GL_COLOR_MATERIAL);
}

// Restores fixed values rather than the state before the pass, so the frame must expect lighting
// and culling on and blending off after it.
void EndShadowPass() {
  glDisable(GL_COLOR_MATERIAL);
  glEnable(GL_LIGHTING);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

}  // namespace

void cWork::DrawShadows() {
  if (!ObjList) return;
  BeginShadowPass();

  // Read once, so every object in the pass sees the same setting.
  const bool noShadow = NoShadow.load(std::memory_order_relaxed);
  for (ObjList->First(); !ObjList->Eof(); ObjList->Next()) {
    auto* obj = static_cast<PObj>(ObjList->Current());
    if (!obj || !obj->Shadow) continue;
    const TShadow& s = *obj->Shadow;
    // NoShadow suppresses only shadows; a selected device or node still glows.
    const int mode = ShadowMode(obj, s.Active && !noShadow);
    if (mode == 0) continue;

    if (mode == 1) {
      // The quad multiplies what lies below. Colour and alpha are both FAlpha, so the shadow
      // weakens as the object rises.
      glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
      glColor4d(s.FAlpha, s.FAlpha, s.FAlpha, s.FAlpha);
      glBindTexture(GL_TEXTURE_2D, s.Shape == ShadowSquare ? ShadowrTex : ShadowcTex);
    } else {
      // A glow uses the blend function current at this point; each shadow sets it back to additive
      // after its quad.
      glColor4d(obj->Color.RGBA.R, obj->Color.RGBA.G, obj->Color.RGBA.B, s.FAlpha);
      glBindTexture(GL_TEXTURE_2D, s.Shape == ShadowSquare ? GlowrTex : GlowcTex);
    }
    glPushMatrix();
    glTranslated(s.Pos.X, s.Pos.Y, s.Pos.Z);
    // Scale z 0 flattens the quad onto the floor height. For example, FScale 32 makes ShadowDL's
    // unit square 32 wide.
    glScaled(s.FScale, s.FScale, 0);
    glCallList(ShadowDL);
    if (mode == 1) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glPopMatrix();
  }

  EndShadowPass();
}

namespace {

// The shadow quads of one texture: per corner x, y, z, s, t, r, g, b, a.
struct TShadowBatch {
  uint32_t Tex = 0;
  std::vector<float> V;
  void Add(const TShadow& s, float r, float g, float b, float a) {
    // Half of FScale either side of the centre, so a batched quad covers the same area as ShadowDL
    // scaled in DrawShadows. Corners follow TexturedQuad's order and texture coordinates.
    const double h = 0.5 * s.FScale;
    const float x0 = float(s.Pos.X - h), x1 = float(s.Pos.X + h), y0 = float(s.Pos.Y - h), y1 = float(s.Pos.Y + h),
                z = float(s.Pos.Z);
    V.insert(V.end(), {x0, y0, z, 0, 0, r, g, b, a, x1, y0, z, 1, 0, r, g, b, a,
                       x1, y1, z, 1, 1, r, g, b, a, x0, y1, z, 0, 1, r, g, b, a});
  }
  void Draw() {
    if (V.empty()) return;
    glBindTexture(GL_TEXTURE_2D, Tex);
    glVertexPointer(3, GL_FLOAT, 9 * sizeof(float), V.data());
    glTexCoordPointer(2, GL_FLOAT, 9 * sizeof(float), V.data() + 3);
    glColorPointer(4, GL_FLOAT, 9 * sizeof(float), V.data() + 5);
    // Nine floats per vertex and four vertices per quad. clear keeps the capacity for the next
    // frame.
    glDrawArrays(GL_QUADS, 0, static_cast<GLsizei>(V.size() / 9));
    V.clear();
  }
};

// Shadows (square, round), then glows (square, round); kept between frames for their buffers.
TShadowBatch ShadowBatches[4];

}  // namespace

// Shadows darken what lies below them and glows add to it, both commutative, so each texture's
// quads go in one draw; all shadows come before all glows, as a glow seen after a shadow.
void cWork::DrawShadowBatches() {
  if (!ObjList) return;
  // Texture names are set again every frame, so a reloaded texture is picked up.
  ShadowBatches[0].Tex = ShadowrTex;
  ShadowBatches[1].Tex = ShadowcTex;
  ShadowBatches[2].Tex = GlowrTex;
  ShadowBatches[3].Tex = GlowcTex;
  const bool noShadow = NoShadow.load(std::memory_order_relaxed);
  for (ObjList->First(); !ObjList->Eof(); ObjList->Next()) {
    auto* obj = static_cast<PObj>(ObjList->Current());
    if (!obj || !obj->Shadow) continue;
    const TShadow& s = *obj->Shadow;
    const int mode = ShadowMode(obj, s.Active && !noShadow);
    // 0 for square and 1 for round; glows sit two slots further on.
    const int square = s.Shape == ShadowSquare ? 0 : 1;
    const auto a = static_cast<float>(s.FAlpha);
    if (mode == 1)
      ShadowBatches[square].Add(s, a, a, a, a);
    else if (mode == 2)
      ShadowBatches[2 + square].Add(s, obj->Color.RGBA.R, obj->Color.RGBA.G, obj->Color.RGBA.B, a);
  }

  BeginShadowPass();
  glEnable(GL_TEXTURE_2D);
  // The pushed client state restores the array enables. The normal array is off, so the single +Z
  // normal set next applies to every vertex.
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  glNormal3d(0, 0, 1);
  // With no shadows the blend function is not set here, and the glows draw with the one already
  // current.
  const bool anyShadow = !ShadowBatches[0].V.empty() || !ShadowBatches[1].V.empty();
  if (anyShadow) {
    glBlendFunc(GL_DST_COLOR, GL_ONE_MINUS_SRC_ALPHA);
    ShadowBatches[0].Draw();
    ShadowBatches[1].Draw();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  }
  ShadowBatches[2].Draw();
  ShadowBatches[3].Draw();
  glPopClientAttrib();
  glDisable(GL_TEXTURE_2D);

  EndShadowPass();
}

// ---- The logo

void cWork::DrawInfo() {
  // With no logo loaded, nothing is drawn and no state changes.
  if (LogoTex == 0) return;
  glDisable(GL_LIGHTING);
  // Depth testing is restored as it was, while lighting is switched on unconditionally at the end.
  const GLboolean depth = glIsEnabled(GL_DEPTH_TEST);
  glDisable(GL_DEPTH_TEST);

  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // One unit per window pixel, with the origin at the bottom left.
  glOrtho(0, FWinWidth, 0, FWinHeight, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();

  glColor3d(1, 1, 1);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_ALPHA_TEST);
  // Texels with alpha 0.8 or less are dropped rather than blended, giving the logo a hard edge.
  glAlphaFunc(GL_GREATER, 0.8f);

  glPushMatrix();
  // LogoDL spans -1..1, so scale 25 makes it 50 pixels wide. Centred 35 pixels in from the top
  // right, it covers 10 to 60 pixels from each of those edges.
  glTranslated(FWinWidth - 35, FWinHeight - 35, 0);
  glBindTexture(GL_TEXTURE_2D, LogoTex);
  glScaled(25, 25, 0);
  glCallList(LogoDL);
  glPopMatrix();

  glDisable(GL_ALPHA_TEST);
  glDisable(GL_TEXTURE_2D);
  if (depth) glEnable(GL_DEPTH_TEST);
  // The projection and modelview matrices are popped in the same modes they were pushed in.
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glEnable(GL_LIGHTING);
}

void cWork::LoadLogoFile(const std::string& FileName) {
  // The old texture goes first, so an empty name or a failed load leaves no logo at all.
  if (LogoTex != 0) {
    GLuint id = LogoTex;
    glDeleteTextures(1, &id);
    LogoTex = 0;
  }
  if (FileName.empty()) return;
  // Read from where the project's folder puts it; the messages name it as the project gives it.
  const std::string path = Shell.MediaPath ? Shell.MediaPath(FileName) : FileName;
  std::error_code ec;
  // The error_code form reports failure through ec instead of throwing. A missing path, or one
  // that is not a regular file, leaves no logo.
  if (!std::filesystem::is_regular_file(path, ec)) return;
  GLuint tex = 0;
  // LogoTex changes only on success.
  if (LoadTextureFile(path, FileName, tex)) LogoTex = tex;
}
