// Drawing of the route: way points with their labels and target cones, and the smoothed path.
#include <string>

#include "engine/gl/font.h"
#include "engine/gl/gl.h"
#include "engine/route/route.h"

cRoute::~cRoute() {
  // Freed by the main window with the view's context current.
  if (ArrowDL) glDeleteLists(ArrowDL, 1);
}

void cRoute::BuildArrow() {
  // A cone with its tip at the target, opening backwards along the view axis, closed by a disk.
  ArrowDL = glGenLists(1);
  GLUquadric* q = gluNewQuadric();
  glNewList(ArrowDL, GL_COMPILE);
  glRotated(90.0, 1, 0, 0);
  gluCylinder(q, 0.0, 3.0, 25.0, 32, 1);
  glTranslated(0, 0, 25.0);
  gluDisk(q, 0.0, 3.0, 32, 1);
  glEndList();
  gluDeleteQuadric(q);
}

void cRoute::Draw() {
  if (!FShowPts.load()) return;
  if (ArrowDL == 0) BuildArrow();
  static const float specular[4] = {1, 1, 1, 1};
  static const float diffuse[4] = {0.0f, 0.6f, 0.0f, 1.0f}, ambient[4] = {0.0f, 0.1f, 0.0f, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 30.0f);
  int n = 0;
  for (const auto& p : FPntList) {
    ++n;
    glDisable(GL_LIGHTING);
    glBegin(GL_LINES);
    glColor3f(0.7f, 0.7f, 0.0f);
    glVertex3d(p->Src.X, p->Src.Y, p->Src.Z);
    glColor3f(0.0f, 0.7f, 0.0f);
    glVertex3d(p->Dst.X, p->Dst.Y, p->Dst.Z);
    glEnd();
    // Labels stacked above the eye: number, delay, script.
    glColor3f(1.0f, 1.0f, 1.0f);
    double z = p->Src.Z + 15.0;
    GlPrint3D("#" + std::to_string(n), p->Src.X, p->Src.Y, z);
    if (p->Delay > 0) {
      z += 15.0;
      GlPrint3D(std::to_string(p->Delay) + "ms", p->Src.X, p->Src.Y, z);
    }
    if (!p->Script.empty()) {
      z += 15.0;
      GlPrint3D(p->Script, p->Src.X, p->Src.Y, z);
    }
    glEnable(GL_LIGHTING);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glPushMatrix();
    glTranslated(p->Dst.X, p->Dst.Y, p->Dst.Z);
    glRotated(p->AngH, 0, 0, -1);
    glRotated(p->AngV, 1, 0, 0);
    glCallList(ArrowDL);
    glPopMatrix();
  }
  DrawSteps();
}

void cRoute::DrawSteps() {
  std::lock_guard<std::mutex> g(RouteLock);
  if (RteList.empty()) return;
  const int flown = RteList[static_cast<size_t>(RouteIdx)].Idx;
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glEnable(GL_LINE_SMOOTH);
  // The path of the eye and of the target; the segment being flown stands out.
  glBegin(GL_LINE_LOOP);
  for (const TCmd& c : RteList) {
    glColor4f(1.0f, 1.0f, 0.3f, c.Idx == flown ? 1.0f : 0.3f);
    glVertex3d(c.Src.X, c.Src.Y, c.Src.Z);
  }
  glEnd();
  glBegin(GL_LINE_LOOP);
  for (const TCmd& c : RteList) {
    glColor4f(0.3f, 1.0f, 0.3f, c.Idx == flown ? 1.0f : 0.3f);
    glVertex3d(c.Dst.X, c.Dst.Y, c.Dst.Z);
  }
  glEnd();
  glDisable(GL_LINE_SMOOTH);
  // The steps as dots; the current step and the way points in red.
  glEnable(GL_POINT_SMOOTH);
  glPointSize(5.0f);
  glBegin(GL_POINTS);
  for (size_t i = 0; i < RteList.size(); ++i) {
    const TCmd& c = RteList[i];
    const bool mark = c.Key || static_cast<int>(i) == RouteIdx;
    if (mark) glColor4f(1.0f, 0.1f, 0.1f, 1.0f);
    else glColor4f(0.5f, 0.5f, 0.0f, 0.3f);
    glVertex3d(c.Src.X, c.Src.Y, c.Src.Z);
    if (mark) glColor4f(1.0f, 0.1f, 0.1f, 1.0f);
    else glColor4f(0.0f, 0.5f, 0.0f, 0.3f);
    glVertex3d(c.Dst.X, c.Dst.Y, c.Dst.Z);
  }
  glEnd();
  glPointSize(1.0f);
  glDisable(GL_POINT_SMOOTH);
  glDisable(GL_BLEND);
  glEnable(GL_LIGHTING);
}
