// Vexolumen: the program entry.
#include <QApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>

#include <cstdio>
#include <cstdlib>

#include "app/main/main_form.h"
#include "platform/message_box.h"
#include "platform/qt/qt_platform.h"

namespace {
// Double-buffered RGBA, 32-bit colour, 32-bit depth (24 where 32 cannot be had), 8-bit stencil,
// compatibility profile: the fixed-function scene needs it.
QSurfaceFormat RequestedFormat(int depth) {
  QSurfaceFormat f;
  f.setRenderableType(QSurfaceFormat::OpenGL);
  f.setProfile(QSurfaceFormat::CompatibilityProfile);
  f.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
  f.setRedBufferSize(8);
  f.setGreenBufferSize(8);
  f.setBlueBufferSize(8);
  f.setAlphaBufferSize(8);
  f.setDepthBufferSize(depth);
  f.setStencilBufferSize(8);
  return f;
}

[[noreturn]] void Fatal(const char* text) {
  ShowMessageBox(text, "Error", TMsgIcon::Error);
  std::exit(1);
}
}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
    // Without a display there is no window to show a box in.
    std::fprintf(stderr, "Error: Unable to get a device context.\n");
    return 1;
  }
  QSurfaceFormat::setDefaultFormat(RequestedFormat(32));
  QApplication app(argc, argv);
  QApplication::setApplicationName("Vexolumen");
  QApplication::setApplicationDisplayName("Vexolumen");
  InstallQtPlatform();

  if (!QGuiApplication::primaryScreen()) Fatal("Unable to get a device context.");
  {
    // Try the format before the window exists, so a failure is reported, not a black view.
    QOffscreenSurface surface;
    surface.create();
    QOpenGLContext probe;
    probe.setFormat(RequestedFormat(32));
    if (!probe.create()) {
      QSurfaceFormat::setDefaultFormat(RequestedFormat(24));
      probe.setFormat(RequestedFormat(24));
      if (!probe.create()) Fatal("Unable to create an OpenGL rendering context.");
    }
    if (!probe.makeCurrent(&surface)) Fatal("Unable to create an OpenGL rendering context.");
    probe.doneCurrent();
  }

  int rc = 0;
  {
    TMainForm form;
    WatchTerminationSignals(&form, [&form] { form.close(); });
    form.show();
    rc = app.exec();
  }
  UninstallQtPlatform();
  return rc;
}
