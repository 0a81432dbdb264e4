#pragma once
// The 3D view: an OpenGL widget whose context the whole scene draws with.
#include <QOpenGLWidget>
#include <functional>

class TGlPanel : public QOpenGLWidget {
  Q_OBJECT
 public:
  explicit TGlPanel(QWidget* parent);

  std::function<void()> OnInitialize;            // the context exists and is current
  std::function<void(int, int)> OnResize;        // size in device pixels
  std::function<void()> OnPaint;                 // draw one frame into defaultFramebufferObject()

 protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
};

// Makes the view's context current for scene calls made outside painting (panels, menus, start-up);
// leaves it alone when it is current already.
class TGlGuard {
 public:
  explicit TGlGuard(QOpenGLWidget* view);
  ~TGlGuard();
  TGlGuard(const TGlGuard&) = delete;
  TGlGuard& operator=(const TGlGuard&) = delete;
  bool Ok() const { return FOk; }

 private:
  QOpenGLWidget* FView;
  bool FMadeCurrent = false;
  bool FOk = false;
};
