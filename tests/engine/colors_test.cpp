/*
 * Checks the colour preset tables in engine/gl/colors.h and the call that hands a material to
 * OpenGL. Presets come in two families looked up by index, the object set (ExtColorPreset,
 * GlColorPreset) and the light set (the Light variants). The tests compare selected rows value by
 * value, check that all rows are opaque and named in index order, and check that indices outside
 * the tables fall back to White (index 6). Only the last test needs a GL context, made headless by
 * THeadlessGl.
 */
#include "engine/gl/colors.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/support/gl_context.h"

namespace {

using V4 = std::array<float, 4>;
// Both overloads turn a colour into a std::array, so a whole colour compares with one EXPECT_EQ
// and prints on failure.
V4 Of(const float v[4]) { return {v[0], v[1], v[2], v[3]}; }
V4 Of(const TGlColor& c) { return {c.R, c.G, c.B, c.A}; }

// One expected table row. Emission is never listed, because the tests expect it to equal Diffuse.
struct ObjRow { int Id; V4 RGBA, Ambient, Diffuse, Specular; };

TEST(ColorPresets, ObjectRowsAreVerbatim) {
  // Only some rows are spelled out: Red, Blue, Cyan, Yellow and White.
  const ObjRow rows[] = {
      {0, {1, 0.23f, 0.25f, 1}, {0.1f, 0, 0, 1}, {0.98f, 0.1f, 0.1f, 1}, {1, 0.9f, 0.9f, 1}},
      {2, {0.35f, 0.33f, 1, 1}, {0, 0, 0.1f, 1}, {0.3f, 0.35f, 1, 1}, {0.9f, 0.9f, 1, 1}},
      {3, {0.2f, 0.87f, 0.95f, 1}, {0, 0.1f, 0.1f, 1}, {0, 0.55f, 0.65f, 1}, {0.9f, 1, 1, 1}},
      {5, {0.95f, 0.97f, 0.2f, 1}, {0.1f, 0.1f, 0, 1}, {0.6f, 0.5f, 0, 1}, {1, 1, 0.9f, 1}},
      {6, {0.9f, 0.9f, 0.9f, 1}, {0.1f, 0.1f, 0.1f, 1}, {0.57f, 0.57f, 0.57f, 1}, {1, 1, 1, 1}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Id);
    TExtColor c = ExtColorPreset(r.Id);
    EXPECT_EQ(c.Id, r.Id);
    EXPECT_EQ(Of(c.RGBA), r.RGBA);
    // GlColorPreset must return the same RGBA as the full record.
    EXPECT_EQ(Of(GlColorPreset(r.Id)), r.RGBA);
    EXPECT_EQ(Of(c.Ambient), r.Ambient);
    EXPECT_EQ(Of(c.Diffuse), r.Diffuse);
    // For object presets, emission repeats the diffuse colour.
    EXPECT_EQ(Of(c.Emission), r.Diffuse);
    EXPECT_EQ(Of(c.Specular), r.Specular);
  }
}

TEST(ColorPresets, LightRowsAreVerbatim) {
  // In the light set, ambient, diffuse and emission all hold the same colour.
  const ObjRow rows[] = {
      // Id, RGBA, Ambient = Diffuse = Emission (given twice), Specular
      {0, {1, 0.6f, 0.6f, 1}, {0.98f, 0.5f, 0.55f, 1}, {0.98f, 0.5f, 0.55f, 1}, {1, 0.9f, 0.9f, 1}},
      {1, {0.5f, 0.9f, 0.5f, 1}, {0.4f, 0.67f, 0.4f, 1}, {0.4f, 0.67f, 0.4f, 1}, {0.9f, 1, 0.9f, 1}},
      {4, {1, 0.6f, 1, 1}, {0.76f, 0.5f, 0.76f, 1}, {0.76f, 0.5f, 0.76f, 1}, {1, 0.9f, 1, 1}},
      {5, {0.9f, 0.83f, 0.5f, 1}, {0.65f, 0.6f, 0.43f, 1}, {0.65f, 0.6f, 0.43f, 1}, {1, 1, 0.9f, 1}},
      {6, {0.9f, 0.9f, 0.9f, 1}, {0.67f, 0.67f, 0.67f, 1}, {0.67f, 0.67f, 0.67f, 1}, {1, 1, 1, 1}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Id);
    TExtColor c = ExtColorPresetLight(r.Id);
    EXPECT_EQ(c.Id, r.Id);
    EXPECT_EQ(Of(c.RGBA), r.RGBA);
    EXPECT_EQ(Of(GlColorPresetLight(r.Id)), r.RGBA);
    EXPECT_EQ(Of(c.Ambient), r.Ambient);
    EXPECT_EQ(Of(c.Diffuse), r.Diffuse);
    EXPECT_EQ(Of(c.Emission), r.Diffuse);
    EXPECT_EQ(Of(c.Specular), r.Specular);
  }
}

TEST(ColorPresets, EveryRowIsOpaqueAndNamed) {
  // The seven names in index order; the loop below expects the first ColorPresetCount of them.
  const char* names[] = {"Red", "Green", "Blue", "Cyan", "Magenta", "Yellow", "White"};
  for (int i = 0; i < ColorPresetCount; ++i) {
    EXPECT_STREQ(ColorPresetNames[i], names[i]);
    for (const TExtColor& c : {ExtColorPreset(i), ExtColorPresetLight(i)}) {
      EXPECT_EQ(c.RGBA.A, 1.0f);
      EXPECT_EQ(c.Ambient[3], 1.0f);
      EXPECT_EQ(c.Diffuse[3], 1.0f);
      EXPECT_EQ(c.Specular[3], 1.0f);
      EXPECT_EQ(c.Emission[3], 1.0f);
    }
  }
}

// A ColorId from a project file may be anything: it reads as White, and the record says so.
TEST(ColorPresets, IndexOutsideTheTablesFallsBackToWhite) {
  // The reference White records are taken from index 6 of each family.
  const TExtColor white = ExtColorPreset(6), whiteLight = ExtColorPresetLight(6);
  // Both large and negative indices are tried. 256 would land on Red (0) if the index were cut to
  // a byte, yet White is expected.
  for (int index : {7, 8, 200, 255, 256, -1, -100000}) {
    SCOPED_TRACE(index);
    TExtColor c = ExtColorPreset(index);
    // Id is reset to 6 too, so the record itself says White.
    EXPECT_EQ(c.Id, 6);
    EXPECT_EQ(Of(c.RGBA), Of(white.RGBA));
    EXPECT_EQ(Of(c.Diffuse), Of(white.Diffuse));
    EXPECT_EQ(Of(c.Specular), Of(white.Specular));
    EXPECT_EQ(Of(GlColorPreset(index)), Of(white.RGBA));
    TExtColor l = ExtColorPresetLight(index);
    EXPECT_EQ(l.Id, 6);
    EXPECT_EQ(Of(l.Emission), Of(whiteLight.Emission));
    EXPECT_EQ(Of(GlColorPresetLight(index)), Of(whiteLight.RGBA));
  }
}

// The arguments land in R, G, B and A in the order given.
TEST(ColorPresets, SetGlColorKeepsArgumentOrder) {
  EXPECT_EQ(Of(SetGlColor(0.1f, 0.2f, 0.3f, 0.4f)), (V4{0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST(ColorPresets, ApplyMaterialReachesOpenGl) {
  THeadlessGl gl(8, 8);
  ASSERT_TRUE(gl.Ok()) << gl.Error();
  // Emission is preset to MatNoEmission, so the check below holds whether ApplyMaterial leaves
  // emission alone or writes MatNoEmission.
  glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, MatNoEmission);
  const TExtColor blue = ExtColorPreset(2);
  ApplyMaterial(blue, GL_FRONT_AND_BACK, false);
  float v[4];
  // GL_FRONT_AND_BACK sets both faces, so each face is queried separately.
  for (GLenum face : {GL_FRONT, GL_BACK}) {
    glGetMaterialfv(face, GL_AMBIENT, v);
    EXPECT_EQ(Of(v), Of(blue.Ambient));
    glGetMaterialfv(face, GL_DIFFUSE, v);
    EXPECT_EQ(Of(v), Of(blue.Diffuse));
    glGetMaterialfv(face, GL_SPECULAR, v);
    EXPECT_EQ(Of(v), Of(blue.Specular));
    glGetMaterialfv(face, GL_EMISSION, v);
    EXPECT_EQ(Of(v), Of(MatNoEmission));  // emission only when asked for
  }
  // With emission requested, the front face takes the preset's emission colour.
  ApplyMaterial(blue, GL_FRONT, true);
  glGetMaterialfv(GL_FRONT, GL_EMISSION, v);
  EXPECT_EQ(Of(v), Of(blue.Emission));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
