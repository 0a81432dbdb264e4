/*
 * Turns a preset index into fixed object or light colour vectors and writes materials into the
 * fixed-function OpenGL state. Every preset lookup passes the index through ValidColorPreset
 * first, so any int selects a real table row. The Ext variants copy whole rows into a TExtColor,
 * which ApplyMaterial later hands to glMaterialfv. SetMaterial takes loose vectors instead of a
 * preset.
 */
#include "engine/gl/colors.h"

#include <cstring>

// Index order here must match every table below. All arrays are sized by ColorPresetCount, so a
// row left out is silently zero-filled rather than rejected.
const char* const ColorPresetNames[ColorPresetCount] = {"Red", "Green", "Blue", "Cyan", "Magenta", "Yellow", "White"};

const float MatNoEmission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
const float MatWhiteEmission[4] = {1.0f, 1.0f, 1.0f, 1.0f};

namespace {

// Object presets, one constant per vector. Emission equals Diffuse in every row.
const float ObjRGBA[ColorPresetCount][4] = {
    {1.0f, 0.23f, 0.25f, 1.0f},  {0.2f, 0.87f, 0.2f, 1.0f},  {0.35f, 0.33f, 1.0f, 1.0f},
    {0.2f, 0.87f, 0.95f, 1.0f},  {1.0f, 0.2f, 1.0f, 1.0f},   {0.95f, 0.97f, 0.2f, 1.0f},
    {0.9f, 0.9f, 0.9f, 1.0f}};
const float ObjAmbient[ColorPresetCount][4] = {
    {0.1f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.1f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.1f, 1.0f}, {0.0f, 0.1f, 0.1f, 1.0f},
    {0.1f, 0.0f, 0.1f, 1.0f}, {0.1f, 0.1f, 0.0f, 1.0f}, {0.1f, 0.1f, 0.1f, 1.0f}};
const float ObjDiffuse[ColorPresetCount][4] = {
    {0.98f, 0.1f, 0.1f, 1.0f}, {0.0f, 0.6f, 0.0f, 1.0f}, {0.3f, 0.35f, 1.0f, 1.0f}, {0.0f, 0.55f, 0.65f, 1.0f},
    {0.88f, 0.0f, 0.9f, 1.0f}, {0.6f, 0.5f, 0.0f, 1.0f}, {0.57f, 0.57f, 0.57f, 1.0f}};
const float ObjSpecular[ColorPresetCount][4] = {
    {1.0f, 0.9f, 0.9f, 1.0f}, {0.9f, 1.0f, 0.9f, 1.0f}, {0.9f, 0.9f, 1.0f, 1.0f}, {0.9f, 1.0f, 1.0f, 1.0f},
    {1.0f, 0.9f, 1.0f, 1.0f}, {1.0f, 1.0f, 0.9f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};

// Light presets. Ambient, Diffuse and Emission are equal in every row.
const float LightRGBA[ColorPresetCount][4] = {
    {1.0f, 0.6f, 0.6f, 1.0f},  {0.5f, 0.9f, 0.5f, 1.0f}, {0.65f, 0.6f, 1.0f, 1.0f}, {0.55f, 0.8f, 0.9f, 1.0f},
    {1.0f, 0.6f, 1.0f, 1.0f},  {0.9f, 0.83f, 0.5f, 1.0f}, {0.9f, 0.9f, 0.9f, 1.0f}};
const float LightColor[ColorPresetCount][4] = {
    {0.98f, 0.5f, 0.55f, 1.0f}, {0.4f, 0.67f, 0.4f, 1.0f},  {0.6f, 0.55f, 0.98f, 1.0f},
    {0.4f, 0.67f, 0.69f, 1.0f}, {0.76f, 0.5f, 0.76f, 1.0f}, {0.65f, 0.6f, 0.43f, 1.0f},
    {0.67f, 0.67f, 0.67f, 1.0f}};
const float LightSpecular[ColorPresetCount][4] = {
    {1.0f, 0.9f, 0.9f, 1.0f}, {0.9f, 1.0f, 0.9f, 1.0f}, {0.9f, 0.9f, 1.0f, 1.0f}, {0.9f, 1.0f, 1.0f, 1.0f},
    {1.0f, 0.9f, 1.0f, 1.0f}, {1.0f, 1.0f, 0.9f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};

// Reads exactly four floats from a table row, in R, G, B, A order.
TGlColor ToGlColor(const float v[4]) { return SetGlColor(v[0], v[1], v[2], v[3]); }
void Copy4(float dst[4], const float src[4]) { std::memcpy(dst, src, 4 * sizeof(float)); }

}  // namespace

// For example, Index 3 gives 3, while -1 or 9 give 6 (White).
int ValidColorPreset(int Index) {
  return Index >= 0 && Index < ColorPresetCount ? Index : ColorPresetFallback;
}

TGlColor SetGlColor(float R, float G, float B, float A) {
  TGlColor c;
  c.R = R;
  c.G = G;
  c.B = B;
  c.A = A;
  return c;
}

// Gives only the flat RGBA row, with none of the material vectors.
TGlColor GlColorPreset(int Index) { return ToGlColor(ObjRGBA[ValidColorPreset(Index)]); }

TExtColor ExtColorPreset(int Index) {
  const int i = ValidColorPreset(Index);
  TExtColor c;
  c.Id = i;
  c.RGBA = ToGlColor(ObjRGBA[i]);
  Copy4(c.Ambient, ObjAmbient[i]);
  Copy4(c.Diffuse, ObjDiffuse[i]);
  Copy4(c.Specular, ObjSpecular[i]);
  // Emission reuses the diffuse row rather than a table of its own, so editing ObjDiffuse changes
  // both.
  Copy4(c.Emission, ObjDiffuse[i]);
  return c;
}

TGlColor GlColorPresetLight(int Index) { return ToGlColor(LightRGBA[ValidColorPreset(Index)]); }

TExtColor ExtColorPresetLight(int Index) {
  const int i = ValidColorPreset(Index);
  TExtColor c;
  c.Id = i;
  c.RGBA = ToGlColor(LightRGBA[i]);
  // Ambient, diffuse and emission all copy LightColor, while RGBA comes from the separate
  // LightRGBA table.
  Copy4(c.Ambient, LightColor[i]);
  Copy4(c.Diffuse, LightColor[i]);
  Copy4(c.Specular, LightSpecular[i]);
  Copy4(c.Emission, LightColor[i]);
  return c;
}

void ApplyMaterial(const TExtColor& Color, GLenum Face, bool WithEmission) {
  glMaterialfv(Face, GL_AMBIENT, Color.Ambient);
  glMaterialfv(Face, GL_DIFFUSE, Color.Diffuse);
  glMaterialfv(Face, GL_SPECULAR, Color.Specular);
  // When WithEmission is false, the face keeps whatever emission an earlier call set, such as
  // MatWhiteEmission.
  if (WithEmission) glMaterialfv(Face, GL_EMISSION, Color.Emission);
}

// Sets no emission, so the emission already current for Face stays in effect.
void SetMaterial(GLenum Face, const float Diffuse[4], const float Ambient[4], const float Specular[4],
                 float Shininess) {
  glMaterialfv(Face, GL_DIFFUSE, Diffuse);
  glMaterialfv(Face, GL_AMBIENT, Ambient);
  glMaterialfv(Face, GL_SPECULAR, Specular);
  glMaterialf(Face, GL_SHININESS, Shininess);
}
