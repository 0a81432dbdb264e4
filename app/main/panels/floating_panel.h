#pragma once
// A panel that floats over the window's client area and is dragged by its background; a strip of it
// always stays inside the host so it can be dragged back.
#include <QFrame>
#include <QPoint>

class TFloatingPanel : public QFrame {
 public:
  // A raised panel of a fixed size, with the move cursor over its background.
  TFloatingPanel(QWidget* host, int width, int height);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  bool FDragging = false;
  QPoint FDragOffset;
};
