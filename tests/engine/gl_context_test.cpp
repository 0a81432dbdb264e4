/*
 * Smoke test of the headless context: a red clear reads back at the far corner of a 32 by 16
 * buffer, and a version string exists.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "tests/support/gl_context.h"

TEST(HeadlessGl, ClearsAndReadsBack) {
  THeadlessGl gl(32, 16);
  ASSERT_TRUE(gl.Ok()) << gl.Error();
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  auto p = gl.At(31, 15);
  EXPECT_EQ(p.R, 255);
  EXPECT_EQ(p.G, 0);
  EXPECT_NE(std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))), "");
}
