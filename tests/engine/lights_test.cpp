/*
 * Tests the per-light records (position, spot direction, three colours, enabled flag) and how
 * LightsApply pushes them into fixed-function OpenGL. Each test gets a headless 8 x 8 context with
 * an identity modelview and freshly reset records. The flag and colour setters change the records,
 * and OpenGL catches up only at the next LightsApply, which sends the enabled lights and switches
 * the rest off. LightEnable acts on both at once. Positions and spot directions go through the
 * modelview in force when they are sent.
 */
#include "engine/gl/lights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/gl/gl.h"
#include "tests/support/gl_context.h"

namespace {

class LightsTest : public ::testing::Test {
 protected:
  THeadlessGl Gl{8, 8};
  void SetUp() override {
    ASSERT_TRUE(Gl.Ok()) << Gl.Error();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    LightsReset();
  }
  // Transformed values carry float rounding of the matrix.
  static void ExpectLight(int i, GLenum what, float a, float b, float c, float d) {
    // Sentinel values make any component that glGetLightfv leaves unwritten fail the comparison.
    float v[4] = {-9, -9, -9, -9};
    glGetLightfv(GL_LIGHT0 + i, what, v);
    const float want[4] = {a, b, c, d};
    // A spot direction has three components, so the fourth is not compared.
    const int n = what == GL_SPOT_DIRECTION ? 3 : 4;
    // The tolerance is relative above magnitude 1: a wanted 300 allows an error of 3e-3, while a
    // wanted 0.2 allows 1e-5.
    for (int k = 0; k < n; ++k)
      EXPECT_NEAR(v[k], want[k], 1e-5 * std::max(1.0f, std::abs(want[k])))
          << "light " << i << " param " << what << " component " << k;
  }
};

TEST_F(LightsTest, ResetGivesDarkDirectionalLightsOff) {
  // Light 2 is given non-default values first so that the reset has something to undo.
  LightSetDiffuse(2, {1, 1, 1});
  LightSetPosition(2, {1, 2, 3});
  LightSetFlag(2, true);
  LightsReset();
  for (int i = 0; i < LightCount; ++i) {
    EXPECT_FALSE(LightEnabled[i]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(LightPosition[i][k], 0.0f);
    EXPECT_EQ(LightSpotDirection[i][0], 1.0f);
    EXPECT_EQ(LightSpotDirection[i][1], 0.0f);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(LightDiffuse[i][k] + LightAmbient[i][k] + LightSpecular[i][k], 0.0f);
  }
  // Switched on without a position: W stays 0, a directional light.
  LightSetFlag(5, true);
  LightsApply();
  EXPECT_TRUE(glIsEnabled(GL_LIGHT5));
  ExpectLight(5, GL_POSITION, 0, 0, 0, 0);
}

TEST_F(LightsTest, ApplyPushesEnabledRecordsAndSwitchesOthersOff) {
  for (int i = 0; i < LightCount; ++i) {
    // The values depend on i so that a light receiving another light's values is caught. The
    // records take three components, and OpenGL reports W as 1.
    LightSetSpecular(i, {0.1 * i, 0.2, 0.3});
    LightSetDiffuse(i, {0.4, 0.05 * i, 0.6});
    LightSetAmbient(i, {0.7, 0.8, 0.01 * i});
    LightSetPosition(i, {10.0 * i, -5, 2.5});
    // Lights 1, 4 and 7 are left off.
    LightSetFlag(i, i % 3 != 1);
  }
  glEnable(GL_LIGHT1);  // on in OpenGL but off in the record
  LightsApply();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  for (int i = 0; i < LightCount; ++i) {
    const bool on = i % 3 != 1;
    EXPECT_EQ(glIsEnabled(GL_LIGHT0 + i) != GL_FALSE, on) << "light " << i;
    EXPECT_EQ(LightIsEnabled(i), on);
    if (!on) continue;
    ExpectLight(i, GL_SPECULAR, 0.1f * i, 0.2f, 0.3f, 1);
    ExpectLight(i, GL_DIFFUSE, 0.4f, 0.05f * i, 0.6f, 1);
    ExpectLight(i, GL_AMBIENT, 0.7f, 0.8f, 0.01f * i, 1);
    ExpectLight(i, GL_POSITION, 10.0f * i, -5, 2.5f, 1);
  }
}

TEST_F(LightsTest, DisabledLightReceivesNothing) {
  LightSetDiffuse(3, {0.5, 0.5, 0.5});
  LightSetFlag(3, true);
  LightsApply();
  ExpectLight(3, GL_DIFFUSE, 0.5f, 0.5f, 0.5f, 1);

  LightSetFlag(3, false);
  // Between the flag and the next apply OpenGL still has it on.
  EXPECT_TRUE(LightIsEnabled(3));
  LightSetDiffuse(3, {0.9, 0.1, 0.2});
  LightsApply();
  EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
  ExpectLight(3, GL_DIFFUSE, 0.5f, 0.5f, 0.5f, 1);  // the new colour was not sent

  // LightEnable acts at once, on both.
  EXPECT_TRUE(LightEnable(3, true));
  EXPECT_TRUE(LightEnabled[3]);
  EXPECT_TRUE(glIsEnabled(GL_LIGHT3));
}

TEST_F(LightsTest, PositionsAndSpotDirectionFollowTheViewTransform) {
  LightSetPosition(0, {100, 200, 300});
  LightSetSpotDir(0, {0, 1, 0});
  LightSetFlag(0, true);
  glTranslatef(-100, 0, 0);
  glRotatef(90, 0, 0, 1);  // eye = T * R * world
  LightsApply();
  LightApplySpotDir(0);
  // Rotating (100, 200, 300) a quarter turn about Z gives (-200, 100, 300), and the translation
  // then moves X to -300.
  ExpectLight(0, GL_POSITION, -200 - 100, 100, 300, 1);
  // The direction (0, 1, 0) is only rotated, giving (-1, 0, 0), because the translation does not
  // apply to it.
  ExpectLight(0, GL_SPOT_DIRECTION, -1, 0, 0, 0);
}

TEST_F(LightsTest, IndexOutsideTheEightIsRefused) {
  LightSetDiffuse(0, {0.25, 0.5, 0.75});
  LightSetFlag(7, true);
  // The buffer holds all six record arrays back to back, so one byte comparison catches a write
  // through any refused index.
  char before[sizeof LightPosition + sizeof LightSpotDirection + sizeof LightEnabled +
              sizeof LightSpecular + sizeof LightDiffuse + sizeof LightAmbient];
  auto snapshot = [](char* out) {
    char* p = out;
    for (auto [src, n] : {std::pair<const void*, size_t>{LightPosition, sizeof LightPosition},
                          {LightSpotDirection, sizeof LightSpotDirection},
                          {LightEnabled, sizeof LightEnabled},
                          {LightSpecular, sizeof LightSpecular},
                          {LightDiffuse, sizeof LightDiffuse},
                          {LightAmbient, sizeof LightAmbient}}) {
      std::memcpy(p, src, n);
      p += n;
    }
  };
  snapshot(before);
  // The indices cover both sides of the range 0..7, the first values just outside it, and large
  // magnitudes.
  for (int bad : {-1, 8, 9, -100000, 1 << 30}) {
    const TVertex v{9, 9, 9};
    EXPECT_FALSE(LightSetPosition(bad, v));
    EXPECT_FALSE(LightSetSpotDir(bad, v));
    EXPECT_FALSE(LightSetSpecular(bad, v));
    EXPECT_FALSE(LightSetDiffuse(bad, v));
    EXPECT_FALSE(LightSetAmbient(bad, v));
    EXPECT_FALSE(LightSetFlag(bad, true));
    EXPECT_FALSE(LightEnable(bad, true));
    EXPECT_FALSE(LightIsEnabled(bad));
    EXPECT_FALSE(LightApplySpotDir(bad));
  }
  char after[sizeof before];
  snapshot(after);
  EXPECT_EQ(std::memcmp(before, after, sizeof before), 0);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
