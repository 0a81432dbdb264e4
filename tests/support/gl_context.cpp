/*
 * Gives tests an OpenGL target with no window: a surfaceless Mesa EGL display, a
 * compatibility-profile context made current without a surface, and a framebuffer object with an
 * RGBA8 colour and a 24/8 depth-stencil renderbuffer of the requested size. The constructor stops
 * at the first failing step with FError set and FOk false, and the destructor releases what was
 * created. The readback methods read whichever framebuffer is bound in the current context, with y
 * counted from the bottom as OpenGL does; SavePng flips the rows and writes a PNG by hand with
 * zlib.
 */
#include "tests/support/gl_context.h"

// Makes glext.h declare the framebuffer functions used below, so they are called directly without
// loading pointers.
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>

THeadlessGl::THeadlessGl(int width, int height) : FWidth(width), FHeight(height) {
  // eglGetPlatformDisplayEXT is an extension fetched at run time; when it is missing, dpy stays
  // EGL_NO_DISPLAY and the first error is reported.
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  EGLDisplay dpy = EGL_NO_DISPLAY;
  if (getPlatformDisplay) dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (dpy == EGL_NO_DISPLAY) {
    FError = "no EGL surfaceless display";
    return;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(dpy, &major, &minor)) {
    FError = "eglInitialize failed";
    return;
  }
  // FDisplay is set only after initialisation succeeds; the destructor uses it together with
  // FContext.
  FDisplay = dpy;
  if (!eglBindAPI(EGL_OPENGL_API)) {
    FError = "eglBindAPI(OpenGL) failed";
    return;
  }
  const EGLint ctxAttr[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                            EGL_NONE};
  // No config is chosen: the context never gets a surface and draws only into the framebuffer
  // object below.
  EGLContext ctx = eglCreateContext(dpy, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, ctxAttr);
  if (ctx == EGL_NO_CONTEXT) {
    FError = "eglCreateContext failed";
    return;
  }
  FContext = ctx;
  if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
    FError = "eglMakeCurrent failed";
    return;
  }
  // With no default framebuffer, all drawing and reading go through this object, which stays
  // bound.
  glGenFramebuffers(1, &FFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, FFbo);
  glGenRenderbuffers(1, &FColor);
  glBindRenderbuffer(GL_RENDERBUFFER, FColor);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, FColor);
  glGenRenderbuffers(1, &FDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, FDepth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, FDepth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    FError = "framebuffer incomplete";
    return;
  }
  glViewport(0, 0, width, height);
  FOk = true;
}

THeadlessGl::~THeadlessGl() {
  // FContext is set only once a context exists; the framebuffer names are deleted only if
  // generation had begun.
  if (FContext) {
    if (FFbo) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      glDeleteFramebuffers(1, &FFbo);
      glDeleteRenderbuffers(1, &FColor);
      glDeleteRenderbuffers(1, &FDepth);
    }
    eglMakeCurrent(FDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(FDisplay, FContext);
  }
  // The display stays initialised: Mesa keeps it for the process, and terminating it while
  // another fixture lives would pull its context away.
}

std::vector<THeadlessGl::Pixel> THeadlessGl::ReadPixels() const {
  std::vector<Pixel> px(size_t(FWidth) * FHeight);
  // Alignment 1 packs rows with no padding, so the vector holds exactly width*height pixels, the
  // bottom row first.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, FWidth, FHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  return px;
}

THeadlessGl::Pixel THeadlessGl::At(int x, int y) const {
  Pixel p{};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
  return p;
}

// One glReadPixels call per pixel: r = 2 gives 25 reads; n is at least 1 whenever r is not
// negative.
THeadlessGl::TMean THeadlessGl::MeanAround(int x, int y, int r) const {
  TMean m;
  int n = 0;
  for (int yy = y - r; yy <= y + r; ++yy)
    for (int xx = x - r; xx <= x + r; ++xx) {
      const Pixel p = At(xx, yy);
      m.R += p.R;
      m.G += p.G;
      m.B += p.B;
      ++n;
    }
  m.R /= n;
  m.G /= n;
  m.B /= n;
  return m;
}

namespace {
// PNG stores numbers big-endian, most significant byte first.
void PutBE32(std::vector<uint8_t>& b, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}
// A PNG chunk: the data length, then type and data, then a CRC computed over the type and data
// together.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBE32(out, uint32_t(data.size()));
  std::vector<uint8_t> td(type, type + 4);
  td.insert(td.end(), data.begin(), data.end());
  out.insert(out.end(), td.begin(), td.end());
  PutBE32(out, uint32_t(crc32(0, td.data(), uInt(td.size()))));
}
}  // namespace

bool THeadlessGl::SavePng(const std::string& path) const {
  auto px = ReadPixels();
  std::vector<uint8_t> raw;
  // OpenGL rows run bottom-up, so the loop starts at the last one to put the top row first; each
  // row gets filter byte 0 (none).
  for (int y = FHeight - 1; y >= 0; --y) {
    raw.push_back(0);
    const uint8_t* row = reinterpret_cast<const uint8_t*>(&px[size_t(y) * FWidth]);
    raw.insert(raw.end(), row, row + size_t(FWidth) * 4);
  }
  // compressBound gives the worst-case size; the buffer is then trimmed to what compress wrote.
  uLongf zlen = compressBound(uLong(raw.size()));
  std::vector<uint8_t> z(zlen);
  if (compress(z.data(), &zlen, raw.data(), uLong(raw.size())) != Z_OK) return false;
  z.resize(zlen);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> ihdr;
  PutBE32(ihdr, uint32_t(FWidth));
  PutBE32(ihdr, uint32_t(FHeight));
  // Bit depth 8, colour type 6 (RGBA), then default compression, filter and no interlace.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  Chunk(out, "IHDR", ihdr);
  Chunk(out, "IDAT", z);
  Chunk(out, "IEND", {});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose can fail while flushing buffered data, so its result counts as well as fwrite's.
  return std::fclose(f) == 0 && ok;
}
