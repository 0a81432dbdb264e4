#pragma once
// The shared value types of the scene: points and directions, colours and materials.

struct TVertex {
  double X = 0.0, Y = 0.0, Z = 0.0;
};

struct TGlColor {
  float R = 0.0f, G = 0.0f, B = 0.0f, A = 0.0f;
};

struct TExtColor {
  int Id = 0;  // colour preset 0..6, stored in files as ColorId
  TGlColor RGBA;
  float Ambient[4] = {0, 0, 0, 0};
  float Diffuse[4] = {0, 0, 0, 0};
  float Specular[4] = {0, 0, 0, 0};
  float Emission[4] = {0, 0, 0, 0};
};
