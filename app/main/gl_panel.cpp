#include "app/main/gl_panel.h"

#include <QOpenGLContext>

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
    OnResize(qRound(w * dpr), qMax(1, qRound(h * dpr)));
  }
}

void TGlPanel::paintGL() {
  if (OnPaint) OnPaint();
}

TGlGuard::TGlGuard(QOpenGLWidget* view) : FView(view) {
  if (!FView || !FView->context()) return;
  if (QOpenGLContext::currentContext() == FView->context()) {
    FOk = true;
    return;
  }
  FView->makeCurrent();
  FMadeCurrent = true;
  FOk = QOpenGLContext::currentContext() == FView->context();
}

TGlGuard::~TGlGuard() {
  if (FMadeCurrent) FView->doneCurrent();
}
