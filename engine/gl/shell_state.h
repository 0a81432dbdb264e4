#pragma once
// The view's fixed OpenGL state and its lights, set once when its context is made: light 0 follows
// the camera, 1..7 are the scene's lamps. The context must be current.
void SetFixedGlState();

// The viewport and the view's perspective for a picture of width x height.
struct TGlView;
void SetViewProjection(const TGlView& view, int width, int height);
