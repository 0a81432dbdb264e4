/*
 * Builds bound OpenGL textures from packed pixel buffers, turns a top-down BGR bitmap into the
 * bottom-up RGB rows they take, strips the rotation from the modelview matrix and tests the
 * version text. Each builder leaves its new name bound, so the texture calls that follow act on
 * it.
 */
#include "engine/gl/textures.h"

#include <charconv>
#include <string>

namespace {

// Packed RGB rows need byte alignment; whatever was set before is put back.
class TUnpackAlignment {
 public:
  // Saves the current alignment before setting the new one, so the destructor restores the
  // caller's setting rather than a fixed value.
  explicit TUnpackAlignment(GLint value) {
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &FOld);
    glPixelStorei(GL_UNPACK_ALIGNMENT, value);
  }
  ~TUnpackAlignment() { glPixelStorei(GL_UNPACK_ALIGNMENT, FOld); }

 private:
  GLint FOld = 4;
};

}  // namespace

GLuint TextureFromBuffer(int Width, int Height, GLenum Format, const void* Pixels) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_R, GL_REPEAT);
  // Without pixels or with an empty size, the texture gets its parameters but no image, and its
  // name is still returned.
  if (Pixels && Width > 0 && Height > 0) {
    // At the default alignment of 4, a 5-pixel RGB row of 15 bytes would be read as 16, skewing
    // every later row.
    TUnpackAlignment align(1);
    if (Format == GL_RGBA)
      gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Pixels);
    else
      gluBuild2DMipmaps(GL_TEXTURE_2D, 3, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, Pixels);
  }
  return tex;
}

GLuint TextureFromBufferSub(int Width, int Height, const void* Pixels) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  if (Pixels && Width > 0 && Height > 0) {
    TUnpackAlignment align(1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, Width, Height, 0, GL_RGB, GL_UNSIGNED_BYTE, Pixels);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, Pixels);
  }
  return tex;
}

bool BitmapToRGBBuffer(const TBgrPicture* Bitmap, std::vector<uint8_t>& Buffer) {
  Buffer.clear();
  if (!Bitmap || !Bitmap->Rows || Bitmap->Width <= 0 || Bitmap->Height <= 0) return false;
  const size_t w = size_t(Bitmap->Width), h = size_t(Bitmap->Height);
  if (Bitmap->Stride < w * 3) return false;
  Buffer.resize(w * h * 3);
  uint8_t* out = Buffer.data();
  // row runs from h - 1 down to 0, so the bitmap's bottom row is written first; blue and red swap
  // in each pixel.
  for (size_t row = h; row-- > 0;) {  // bottom row first
    const uint8_t* in = Bitmap->Rows + row * Bitmap->Stride;
    for (size_t x = 0; x < w; ++x, in += 3, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  return true;
}

void BillboardMatrix() {
  GLdouble m[16];
  glGetDoublev(GL_MODELVIEW_MATRIX, m);
  // Column-major: indices col*4+row for col and row below 3 form the rotation block; the
  // translation in m[12..14] stays.
  for (int col = 0; col < 3; ++col)
    for (int row = 0; row < 3; ++row) m[col * 4 + row] = col == row ? 1.0 : 0.0;
  glLoadMatrixd(m);
}

bool GlVersionTextAtLeast3(const char* Version) {
  if (!Version) return false;
  std::string head;
  // "4.6.0" gives "4.6" and "3,1" gives "3.1".
  for (int i = 0; i < 3 && Version[i]; ++i) head += Version[i] == ',' ? '.' : Version[i];
  if (!head.empty() && head.back() == '.') head.pop_back();  // "10." reads as 10
  double v = 0.0;
  auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), v);
  // Text that is not wholly a number, such as "Ope" from "OpenGL ES", counts as 0.
  if (ec != std::errc() || end != head.data() + head.size()) v = 0.0;
  return v >= 3.0;
}

bool GlVersionAtLeast3() {
  return GlVersionTextAtLeast3(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
}
