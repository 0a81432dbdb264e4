#pragma once
// The about box: the product's name and version, two lines of information, a gradient panel and
// the links to the home and contact pages. Borderless, modal, dragged by its background.
#include <QDialog>
#include <QPoint>
#include <string>

class QColor;
class QFrame;
class QLabel;
class QOpenGLWidget;
class QPushButton;
class QToolButton;

class TAboutForm : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutForm(QWidget* owner);

  // A drag of the window has started and the window has not moved yet.
  bool MoveWin = false;

  QWidget* BakPanel;
  QLabel* IconImage;
  QLabel* OrvandeImage;
  QLabel* ProdNameLabel;
  QLabel* OrvandeLabel;
  QFrame* InfoPanel;
  QLabel* BakImage;
  QLabel* InfoLabel;
  QPushButton* HomeBt;
  QPushButton* ContactBt;
  QToolButton* CloseBt;

 protected:
  void showEvent(QShowEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void OrvandeLabelClick();
  void HomeBtClick();
  void ContactBtClick();
  // A press on the background: the system moves the window, or, where it cannot, the window follows
  // the pointer until the button is released.
  void StartDrag(const QPoint& globalPos);

  std::string FLabelUrl;
  bool FFollowing = false;
  QPoint FGrabOffset;
};

// The about box while it is shown, else nullptr.
extern TAboutForm* AboutForm;

// Fills `picture` (at its size) from c1 in the top-left corner towards c2 at the right and bottom
// edges: cos(x·π/2/W)·cos(y·π/2/H)·(c1 − c2) + c2 per channel, rounded half to even.
void PaintGradient(const QColor& c1, const QColor& c2, QLabel* picture);

// The OpenGL driver's version, vendor and renderer as three overlay lines. The context must be current.
void ShowGlDriverLines();

// The about button: the driver lines (read through the view's context), then the about box, modal.
void ShowAboutBox(QWidget* owner, QOpenGLWidget* view);
