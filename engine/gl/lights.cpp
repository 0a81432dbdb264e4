/*
 * Keeps the eight light records as global arrays and reconciles OpenGL with them. The setters only
 * write a record after checking the index. LightEnable also switches OpenGL at once, while
 * LightSetFlag leaves that to LightsApply. LightsApply compares each record's flag with what
 * OpenGL reports, then pushes colours and position for the lights that end up on. Spot directions
 * are never sent by LightsApply; LightApplySpotDir has to be called for that.
 */
#include "engine/gl/lights.h"

#include "engine/gl/gl.h"

// After LightsReset, W is 0, which OpenGL treats as a directional light; LightSetPosition makes it
// positional.
float LightPosition[LightCount][4];
float LightSpotDirection[LightCount][3];
bool LightEnabled[LightCount];
float LightSpecular[LightCount][3];
float LightDiffuse[LightCount][3];
float LightAmbient[LightCount][3];

namespace {

bool Valid(int index) { return index >= 0 && index < LightCount; }

// OpenGL numbers its lights consecutively from GL_LIGHT0, so index 3 maps to GL_LIGHT3.
GLenum LightOf(int index) { return static_cast<GLenum>(GL_LIGHT0 + index); }

void SetThree(float (&dst)[3], const TVertex& v) {
  dst[0] = static_cast<float>(v.X);
  dst[1] = static_cast<float>(v.Y);
  dst[2] = static_cast<float>(v.Z);
}

// Light colours go to OpenGL with alpha 1; the lit alpha comes from the material anyway.
void SendColor(GLenum light, GLenum what, const float (&rgb)[3]) {
  const float rgba[4] = {rgb[0], rgb[1], rgb[2], 1.0f};
  glLightfv(light, what, rgba);
}

}  // namespace

void LightsReset() {
  for (int i = 0; i < LightCount; ++i) {
    for (float& c : LightPosition[i]) c = 0.0f;
    LightSpotDirection[i][0] = 1.0f;
    LightSpotDirection[i][1] = 0.0f;
    LightSpotDirection[i][2] = 0.0f;
    for (int k = 0; k < 3; ++k) LightSpecular[i][k] = LightDiffuse[i][k] = LightAmbient[i][k] = 0.0f;
    LightEnabled[i] = false;
  }
}

bool LightEnable(int Index, bool Value) {
  if (!Valid(Index)) return false;
  if (Value)
    glEnable(LightOf(Index));
  else
    glDisable(LightOf(Index));
  LightEnabled[Index] = Value;
  return true;
}

bool LightSetFlag(int Index, bool Value) {
  if (!Valid(Index)) return false;
  LightEnabled[Index] = Value;
  return true;
}

bool LightIsEnabled(int Index) {
  // Valid is tested first, so an out-of-range index never reaches glIsEnabled; an in-range one
  // needs a current context.
  return Valid(Index) && glIsEnabled(LightOf(Index)) != GL_FALSE;
}

bool LightSetPosition(int Index, const TVertex& V) {
  if (!Valid(Index)) return false;
  LightPosition[Index][0] = static_cast<float>(V.X);
  LightPosition[Index][1] = static_cast<float>(V.Y);
  LightPosition[Index][2] = static_cast<float>(V.Z);
  // W = 1 makes OpenGL treat the point as a position rather than a direction.
  LightPosition[Index][3] = 1.0f;
  return true;
}

bool LightSetSpotDir(int Index, const TVertex& V) {
  if (!Valid(Index)) return false;
  SetThree(LightSpotDirection[Index], V);
  return true;
}

bool LightSetSpecular(int Index, const TVertex& V) {
  if (!Valid(Index)) return false;
  SetThree(LightSpecular[Index], V);
  return true;
}

bool LightSetDiffuse(int Index, const TVertex& V) {
  if (!Valid(Index)) return false;
  SetThree(LightDiffuse[Index], V);
  return true;
}

bool LightSetAmbient(int Index, const TVertex& V) {
  if (!Valid(Index)) return false;
  SetThree(LightAmbient[Index], V);
  return true;
}

void LightsApply() {
  for (int i = 0; i < LightCount; ++i) {
    // OpenGL is only switched when its state differs from the record, so an unchanged light costs
    // no glEnable or glDisable.
    const bool on = LightIsEnabled(i);
    if (LightEnabled[i] && !on)
      LightEnable(i, true);
    else if (!LightEnabled[i] && on)
      LightEnable(i, false);
    // This asks OpenGL again after the switch above, so colours go only to lights that really
    // ended up on.
    if (LightIsEnabled(i)) {
      const GLenum light = LightOf(i);
      SendColor(light, GL_SPECULAR, LightSpecular[i]);
      SendColor(light, GL_DIFFUSE, LightDiffuse[i]);
      SendColor(light, GL_AMBIENT, LightAmbient[i]);
      // OpenGL transforms the position by the modelview matrix current at this call, not the one
      // current when LightSetPosition ran.
      glLightfv(light, GL_POSITION, LightPosition[i]);
    }
  }
}

// OpenGL also transforms the spot direction by the current modelview, so this belongs after the
// view transform like LightsApply.
bool LightApplySpotDir(int Index) {
  if (!Valid(Index)) return false;
  glLightfv(LightOf(Index), GL_SPOT_DIRECTION, LightSpotDirection[Index]);
  return true;
}
