#pragma once
// The 3D view: an OpenGL widget whose context the whole scene draws with.
#include <QOpenGLWidget>
#include <cstdint>
#include <functional>

class QKeyEvent;
class QInputEvent;

class TGlPanel : public QOpenGLWidget {
  Q_OBJECT
 public:
  explicit TGlPanel(QWidget* parent);

  std::function<void()> OnInitialize;            // the context exists and is current
  std::function<void(int, int)> OnResize;        // size in device pixels
  std::function<void()> OnPaint;                 // draw one frame into defaultFramebufferObject()
  // Mouse over the view, in device pixels; Button 1 left, 2 right, 3 middle.
  std::function<void(int x, int y, int button, uint16_t shift)> OnMouseDown, OnMouseUp;
  std::function<void(int x, int y, uint16_t shift)> OnMouseMove;
  // Keys while the view has the focus (Tab included); the view keeps every keystroke.
  std::function<bool(QKeyEvent*)> OnKeyDown, OnKeyUp;
  std::function<void()> OnEnter, OnExit;  // the view gains or loses the input focus
  std::function<void()> OnLeave;          // the pointer left the view

 protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  bool focusNextPrevChild(bool next) override;
  void leaveEvent(QEvent* e) override;

 private:
  QPoint DevicePixels(const QPointF& p) const;
  uint16_t ShiftOf(const QInputEvent* e) const;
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
