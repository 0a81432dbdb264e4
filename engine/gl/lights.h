#pragma once
// The records of OpenGL's eight fixed-function lights, pushed to OpenGL once per frame.
// Light 0 is the shell's camera light; 1..7 belong to the scene's lamps. Window thread only.
// Every operation refuses an index outside 0..7 and then touches nothing.
#include "engine/gl/types.h"

constexpr int LightCount = 8;

extern float LightPosition[LightCount][4];       // X, Y, Z, W (W is 1 once set)
extern float LightSpotDirection[LightCount][3];
extern bool LightEnabled[LightCount];            // the light should be on
extern float LightSpecular[LightCount][3];       // R, G, B
extern float LightDiffuse[LightCount][3];
extern float LightAmbient[LightCount][3];

// Every record: position (0, 0, 0, 0), spot direction (1, 0, 0), black colours, off. No GL call.
void LightsReset();
// Switches GL_LIGHT0 + Index on or off now and records it.
bool LightEnable(int Index, bool Value);
// Records the flag only; OpenGL follows at the next LightsApply.
bool LightSetFlag(int Index, bool Value);
// Asks OpenGL, not the record; false for an index outside 0..7.
bool LightIsEnabled(int Index);
bool LightSetPosition(int Index, const TVertex& V);  // W := 1
bool LightSetSpotDir(int Index, const TVertex& V);
// Colours: V carries R, G, B in X, Y, Z.
bool LightSetSpecular(int Index, const TVertex& V);
bool LightSetDiffuse(int Index, const TVertex& V);
bool LightSetAmbient(int Index, const TVertex& V);
// Makes OpenGL follow all eight records: on/off, then colours and position of the lights on.
// Positions are taken in the modelview of the moment: call after the view transform.
void LightsApply();
// Sends the record's spot direction of one light.
bool LightApplySpotDir(int Index);
