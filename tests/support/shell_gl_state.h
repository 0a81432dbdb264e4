#pragma once
// The main window's fixed OpenGL state and lights, and the perspective of its view, for tests and
// benchmarks that draw a frame as the window does.
#include "engine/gl/gl.h"
#include "engine/gl/glview.h"
#include "engine/gl/shell_state.h"

inline void ShellGlState(int width, int height) {
  const TGlView view;
  SetFixedGlState();
  SetViewProjection(view, width, height);
}
