#pragma once
// The seven colour presets (Red, Green, Blue, Cyan, Magenta, Yellow, White) of every colour list,
// their material values, and helpers to put a material into OpenGL.
#include <cstdint>

#include "engine/gl/gl.h"
#include "engine/gl/types.h"

constexpr int ColorPresetCount = 7;
// An index outside 0..6 (a ColorId from someone else's project file) reads as this preset.
constexpr int ColorPresetFallback = 6;  // White

// Item texts of the colour lists, in preset order.
extern const char* const ColorPresetNames[ColorPresetCount];

// Further material vectors shared by the drawing code.
extern const float MatNoEmission[4];     // (0, 0, 0, 1)
extern const float MatWhiteEmission[4];  // (1, 1, 1, 1)

// The index itself when it names a preset, else ColorPresetFallback.
int ValidColorPreset(int Index);

TGlColor SetGlColor(float R, float G, float B, float A);

// Object presets: floors, devices, nodes, wires, links, displays.
TGlColor GlColorPreset(int Index);
TExtColor ExtColorPreset(int Index);  // Id is the preset actually used

// Light presets: the light objects.
TGlColor GlColorPresetLight(int Index);
TExtColor ExtColorPresetLight(int Index);

// glMaterialfv of ambient, diffuse and specular (and emission when asked) for Face.
void ApplyMaterial(const TExtColor& Color, GLenum Face = GL_FRONT_AND_BACK, bool WithEmission = false);
// A material given as vectors, with its shininess, for Face.
void SetMaterial(GLenum Face, const float Diffuse[4], const float Ambient[4], const float Specular[4],
                 float Shininess);
