/*
 * A fixed-size panel dragged with the left button on its own background: press records the
 * cursor's offset from the panel's origin, move places it at cursor minus offset, clamped to the
 * host, and release ends the drag. Other buttons pass to QFrame.
 */
#include "app/main/panels/floating_panel.h"

#include <QMouseEvent>

#include <algorithm>

TFloatingPanel::TFloatingPanel(QWidget* host, int width, int height) : QFrame(host) {
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Raised);
  setAutoFillBackground(true);
  setFixedSize(width, height);
  setCursor(Qt::SizeAllCursor);
}

void TFloatingPanel::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QFrame::mousePressEvent(e);
  raise();
  FDragging = true;
  FDragOffset = e->globalPosition().toPoint() - pos();
  e->accept();
}

void TFloatingPanel::mouseMoveEvent(QMouseEvent* e) {
  if (!FDragging) return QFrame::mouseMoveEvent(e);
  QPoint p = e->globalPosition().toPoint() - FDragOffset;
  if (QWidget* host = parentWidget()) {
    const int keep = 40;
    // At least 40 pixels stay inside horizontally; std::max keeps the bounds ordered for narrow
    // hosts. Host 800, panel 360: x runs from -320 to 760.
    p.setX(std::clamp(p.x(), keep - width(), std::max(keep - width(), host->width() - keep)));
    // The top edge never leaves the host's top.
    p.setY(std::clamp(p.y(), 0, std::max(0, host->height() - keep)));
  }
  move(p);
  e->accept();
}

void TFloatingPanel::mouseReleaseEvent(QMouseEvent* e) {
  if (FDragging && e->button() == Qt::LeftButton) {
    FDragging = false;
    e->accept();
    return;
  }
  QFrame::mouseReleaseEvent(e);
}
