/*
 * Sets the view's one-time fixed-function state. It fills the light records through the lights.h
 * setters, but never calls LightsApply, so colours, positions and on/off flags reach OpenGL only
 * at the next LightsApply. Attenuation and spot parameters go straight to OpenGL.
 * SetViewProjection rebuilds both the projection and modelview matrices for one picture size.
 */
#include "engine/gl/shell_state.h"

#include <algorithm>

#include "engine/gl/gl.h"
#include "engine/gl/glview.h"
#include "engine/gl/lights.h"

void SetFixedGlState() {
  glClearColor(0.28f, 0.28f, 0.30f, 0.0f);
  glShadeModel(GL_SMOOTH);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glClearDepth(1.0);
  // This is additive blending weighted by source alpha; it only takes effect where GL_BLEND is
  // later enabled, since it is disabled below.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glHint(GL_POINT_SMOOTH_HINT, GL_FASTEST);
  glHint(GL_LINE_SMOOTH_HINT, GL_FASTEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  // Resetting first gives all eight records known defaults before lights 0..7 get their own
  // values.
  LightsReset();
  glEnable(GL_LIGHTING);
  const GLfloat modelAmbient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, modelAmbient);
  glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GL_TRUE);
  LightSetAmbient(0, TVertex{0.05, 0.05, 0.05});
  LightSetDiffuse(0, TVertex{1, 1, 1});
  LightSetSpecular(0, TVertex{1, 1, 1});
  glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 0.6f);
  glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 0.002f);
  glLightf(GL_LIGHT0, GL_SPOT_EXPONENT, 0.0f);
  glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 35.0f);
  // Only the record is set; GL_LIGHT0 is actually switched on by the next LightsApply.
  LightSetFlag(0, true);
  for (int i = 1; i < LightCount; ++i) {
    // Positions of lights 1..7 get W = 1, so they are point lights at the origin until the scene
    // moves them.
    LightSetPosition(i, TVertex{0, 0, 0});
    LightSetAmbient(i, TVertex{0.05, 0.05, 0.05});
    LightSetDiffuse(i, TVertex{1, 1, 1});
    LightSetSpecular(i, TVertex{1, 1, 1});
    glLightf(GL_LIGHT0 + i, GL_CONSTANT_ATTENUATION, 0.005f);
    glLightf(GL_LIGHT0 + i, GL_LINEAR_ATTENUATION, 0.004f);
    glLightf(GL_LIGHT0 + i, GL_QUADRATIC_ATTENUATION, 1.0e-7f);
    LightSetFlag(i, false);
  }
  glEnable(GL_DEPTH_TEST);
  // This keeps normals unit length under scaled modelviews, such as DrawSphere's glScaled.
  glEnable(GL_NORMALIZE);
}

void SetViewProjection(const TGlView& view, int width, int height) {
  glViewport(0, 0, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Clamping the height to 1 keeps the aspect finite when a window has collapsed to zero height.
  gluPerspective(view.FovY, static_cast<double>(width) / static_cast<double>(std::max(1, height)), view.ZNear,
                 view.ZFar);
  glMatrixMode(GL_MODELVIEW);
  // Modelview is left as identity, so callers apply the view transform, and then LightsApply,
  // after this.
  glLoadIdentity();
}
