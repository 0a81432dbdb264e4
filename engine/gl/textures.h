#pragma once
// Texture builders shared by the scene, the bitmap-to-RGB conversion for uploads, the camera-facing
// matrix and the OpenGL version test. Window thread, context current.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/gl/gl.h"

// A 24-bit picture as a bitmap holds it: rows top first, each pixel blue, green, red, rows Stride bytes
// apart (Stride >= 3 * Width). It does not own its bytes.
struct TBgrPicture {
  int Width = 0;
  int Height = 0;
  const uint8_t* Rows = nullptr;
  size_t Stride = 0;
};

// A new texture (left bound) with mipmaps, linear filtering and GL_REPEAT wrapping, environment mode
// GL_DECAL. Format GL_RGBA takes 4 bytes per pixel, anything else 3 (GL_RGB). Rows bottom first,
// tightly packed.
GLuint TextureFromBuffer(int Width, int Height, GLenum Format, const void* Pixels);

// A new RGB texture (left bound) without mipmaps, linear filtering, environment mode GL_MODULATE.
// With Pixels (Width * Height * 3 bytes, rows bottom first, packed) the image is defined; without,
// the caller defines it later.
GLuint TextureFromBufferSub(int Width, int Height, const void* Pixels);

// Rows from the bottom row up, each pixel red, green, blue, packed: Width * Height * 3 bytes.
// False, with Buffer emptied, when there is no picture or its description is inconsistent.
bool BitmapToRGBBuffer(const TBgrPicture* Bitmap, std::vector<uint8_t>& Buffer);

// Replaces the rotation part of the current modelview matrix by the identity, keeping the translation.
void BillboardMatrix();

// True when the current context's GL_VERSION is 3.0 or higher.
bool GlVersionAtLeast3();
// The test on a version text: its first three characters read as a number ('.' or ','), else 0.
bool GlVersionTextAtLeast3(const char* Version);
