/*
 * Adapts the Qt OpenGL widget to the scene's callbacks: each GL callback and input event is handed
 * to an optional std::function hook, called only when one is set. Pointer positions are scaled to
 * device pixels, and modifiers and held mouse buttons are packed into one shift word. TGlGuard
 * makes the view's context current for work done outside painting, and undoes only what it did
 * itself.
 */
#include "app/main/gl_panel.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLContext>

#include "engine/view/camera.h"

TGlPanel::TGlPanel(QWidget* parent) : QOpenGLWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);
  QFont f("Arial");
  f.setPixelSize(12);
  setFont(f);
}

void TGlPanel::initializeGL() {
  if (OnInitialize) OnInitialize();
}

void TGlPanel::resizeGL(int w, int h) {
  if (OnResize) {
    const qreal dpr = devicePixelRatioF();
    // Sizes are scaled and rounded, and the height is kept at least 1: with a ratio of 1.5, w=101
    // gives qRound(151.5)=152, and h=0 gives 1.
    OnResize(qRound(w * dpr), qMax(1, qRound(h * dpr)));
  }
}

void TGlPanel::paintGL() {
  if (OnPaint) OnPaint();
}

TGlGuard::TGlGuard(QOpenGLWidget* view) : FView(view) {
  // Without a view or context, Ok stays false and the destructor releases nothing.
  if (!FView || !FView->context()) return;
  if (QOpenGLContext::currentContext() == FView->context()) {
    FOk = true;
    return;
  }
  FView->makeCurrent();
  FMadeCurrent = true;
  // Ok holds only if makeCurrent really left this context current.
  FOk = QOpenGLContext::currentContext() == FView->context();
}

TGlGuard::~TGlGuard() {
  // Only a context this guard made current is released; one that was current already stays with
  // its owner.
  if (FMadeCurrent) FView->doneCurrent();
}

QPoint TGlPanel::DevicePixels(const QPointF& p) const {
  const qreal dpr = devicePixelRatioF();
  return QPoint(qRound(p.x() * dpr), qRound(p.y() * dpr));
}

// Mouse events also set button bits; key events carry only the modifier bits.
uint16_t TGlPanel::ShiftOf(const QInputEvent* e) const {
  uint16_t s = 0;
  const Qt::KeyboardModifiers m = e->modifiers();
  if (m & Qt::ShiftModifier) s |= ssShift;
  if (m & Qt::AltModifier) s |= ssAlt;
  if (m & Qt::ControlModifier) s |= ssCtrl;
  if (const auto* me = dynamic_cast<const QMouseEvent*>(e)) {
    if (me->buttons() & Qt::LeftButton) s |= ssLeft;
    if (me->buttons() & Qt::RightButton) s |= ssRight;
    if (me->buttons() & Qt::MiddleButton) s |= ssMiddle;
  }
  return s;
}

namespace {
int ButtonNumber(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 3;
    // Buttons other than left, right and middle give 0.
    default: return 0;
  }
}
}  // namespace

void TGlPanel::mousePressEvent(QMouseEvent* e) {
  const QPoint p = DevicePixels(e->position());
  // The button that went down counts as held, as the press event's shift state says on Windows.
  uint16_t shift = ShiftOf(e);
  if (OnMouseDown) OnMouseDown(p.x(), p.y(), ButtonNumber(e->button()), shift);
}

void TGlPanel::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = DevicePixels(e->position());
  // Qt's buttons() on release leaves out the button that went up, so its bit is absent here.
  if (OnMouseUp) OnMouseUp(p.x(), p.y(), ButtonNumber(e->button()), ShiftOf(e));
}

void TGlPanel::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = DevicePixels(e->position());
  if (OnMouseMove) OnMouseMove(p.x(), p.y(), ShiftOf(e));
}

// Keys typed into the view stay with the view: none travels on to the window or moves the focus.
void TGlPanel::keyPressEvent(QKeyEvent* e) {
  if (OnKeyDown) OnKeyDown(e);
  e->accept();
}

void TGlPanel::keyReleaseEvent(QKeyEvent* e) {
  if (OnKeyUp) OnKeyUp(e);
  e->accept();
}

bool TGlPanel::focusNextPrevChild(bool) {
  // Tab and Backtab reach keyPressEvent as keys instead of moving the focus to the panels.
  return false;
}

void TGlPanel::focusInEvent(QFocusEvent* e) {
  QOpenGLWidget::focusInEvent(e);
  if (OnEnter) OnEnter();
}

void TGlPanel::focusOutEvent(QFocusEvent* e) {
  QOpenGLWidget::focusOutEvent(e);
  if (OnExit) OnExit();
}

void TGlPanel::leaveEvent(QEvent* e) {
  QOpenGLWidget::leaveEvent(e);
  if (OnLeave) OnLeave();
}
