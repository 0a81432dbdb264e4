/*
 * Builds the frameless, always-on-top About dialog from fixed geometry: a coloured background with
 * icon, badge, product name and link label, and an inset info panel holding the version text,
 * Home, Contact and close buttons. Presses on the passive widgets reach the dialog's event filter
 * and start a window move. The window system carries the move when it can; otherwise the filter
 * follows mouse moves by hand. ShowAboutBox first writes the OpenGL driver lines to the overlay
 * under the view's context, then runs the dialog modally while the global AboutForm points at it.
 * The info panel's gradient is painted each time the dialog is shown.
 */
#include "app/main/about_form.h"

#include <QFrame>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QWindow>

#include <cmath>
#include <functional>

#include "app/main/gl_panel.h"
#include "app/main/main_form.h"
#include "base/fixed_texts.h"
#include "engine/gl/gl.h"
#include "platform/open_url.h"
#include "resources/resources.h"

// Points at the dialog only while ShowAboutBox's exec runs; null at all other times.
TAboutForm* AboutForm = nullptr;

namespace {

const QColor FormColor(110, 145, 155);
const QColor InfoColor(100, 165, 190);
const QColor GradientCorner(200, 223, 232);
const QColor ButtonTextColor(75, 75, 75);

// A label that opens its address on a click; it keeps its presses, so they never drag the window.
class TLinkLabel : public QLabel {
 public:
  TLinkLabel(QWidget* parent, std::function<void()> onClick) : QLabel(parent), FOnClick(std::move(onClick)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  // A click counts only when the left button is released inside the label, so dragging off the
  // label cancels it.
  void mouseReleaseEvent(QMouseEvent* e) override {
    e->accept();
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && FOnClick) FOnClick();
  }

 private:
  std::function<void()> FOnClick;
};

// A missing resource, or data QImage cannot decode, gives an empty pixmap.
QPixmap ResourcePixmap(const char* name) {
  const TResource r = FindResource(name);
  QImage img;
  if (r) img.loadFromData(r.Data, static_cast<int>(r.Size));
  return QPixmap::fromImage(img);
}

// An 11×11 transparent cross with an antialiased 1.6-pixel pen; the half-pixel ends put the
// strokes on pixel centres.
QPixmap CrossPixmap() {
  QPixmap p(11, 11);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  g.setPen(QPen(ButtonTextColor, 1.6));
  g.drawLine(QPointF(1.5, 1.5), QPointF(9.5, 9.5));
  g.drawLine(QPointF(9.5, 1.5), QPointF(1.5, 9.5));
  return p;
}

void Fill(QWidget* w, const QColor& c) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, c);
  w->setPalette(pal);
  // Without autofill the Window colour would not be painted behind the widget.
  w->setAutoFillBackground(true);
}

std::string GlText(GLenum name) {
  const GLubyte* s = glGetString(name);
  // glGetString gives null without a current context or on error; that case yields an empty
  // string.
  return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
}

}  // namespace

TAboutForm::TAboutForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName("AboutForm");
  setWindowTitle("About...");
  setModal(true);
  // The same 410×180 as BakPanel, which covers the whole dialog.
  setFixedSize(410, 180);
  QFont text("Tahoma");
  text.setPointSize(8);
  setFont(text);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, Qt::white);
  pal.setColor(QPalette::ButtonText, ButtonTextColor);
  setPalette(pal);
  // Where the desktop composites windows; elsewhere the window is simply opaque.
  setWindowOpacity(225.0 / 255.0);

  BakPanel = new QWidget(this);
  BakPanel->setObjectName("BakPanel");
  BakPanel->setGeometry(0, 0, 410, 180);
  Fill(BakPanel, FormColor);

  IconImage = new QLabel(BakPanel);
  IconImage->setObjectName("IconImage");
  IconImage->setGeometry(8, 15, 128, 128);
  IconImage->setPixmap(ResourcePixmap("abouticon.png"));

  OrvandeImage = new QLabel(BakPanel);
  OrvandeImage->setObjectName("OrvandeImage");
  OrvandeImage->setGeometry(354, 8, 48, 30);
  OrvandeImage->setPixmap(ResourcePixmap("aboutbadge.png"));

  ProdNameLabel = new QLabel(BakPanel);
  ProdNameLabel->setObjectName("ProdNameLabel");
  ProdNameLabel->setGeometry(127, 8, 225, 45);
  ProdNameLabel->setAlignment(Qt::AlignCenter);
  QFont name("Arial");
  name.setPixelSize(15);
  name.setBold(true);
  name.setItalic(true);
  ProdNameLabel->setFont(name);
  ProdNameLabel->setTextFormat(Qt::PlainText);
  ProdNameLabel->setText(QString::fromStdString(AboutProductName()));

  // Kept for OrvandeLabelClick, which opens this full address.
  FLabelUrl = AboutLabelUrl();
  OrvandeLabel = new TLinkLabel(BakPanel, [this] { OrvandeLabelClick(); });
  OrvandeLabel->setObjectName("OrvandeLabel");
  OrvandeLabel->setGeometry(8, 151, 128, 20);
  OrvandeLabel->setAlignment(Qt::AlignCenter);
  OrvandeLabel->setTextFormat(Qt::PlainText);
  // The address without its "http://".
  OrvandeLabel->setText(QString::fromStdString(FLabelUrl.size() > 7 ? FLabelUrl.substr(7) : std::string()));

  InfoPanel = new QFrame(BakPanel);
  InfoPanel->setObjectName("InfoPanel");
  InfoPanel->setGeometry(150, 60, 250, 110);
  InfoPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  InfoPanel->setLineWidth(1);
  Fill(InfoPanel, InfoColor);

  BakImage = new QLabel(InfoPanel);
  BakImage->setObjectName("BakImage");
  // The gradient target. InfoLabel is created after it, so the label is drawn on top.
  BakImage->setGeometry(2, 2, 200, 100);

  InfoLabel = new QLabel(InfoPanel);
  InfoLabel->setObjectName("InfoLabel");
  InfoLabel->setGeometry(15, 13, 220, 60);
  InfoLabel->setAlignment(Qt::AlignCenter);
  InfoLabel->setWordWrap(true);
  // Plain text, so the label shows the about lines as written, never as rich text.
  InfoLabel->setTextFormat(Qt::PlainText);
  QPalette black = InfoLabel->palette();
  black.setColor(QPalette::WindowText, Qt::black);
  InfoLabel->setPalette(black);
  InfoLabel->setText(QString::fromStdString("version 2.0 (build 020000)\n\n" + AboutInfoLine1() + "\n" +
                                            AboutInfoLine2()));

  QFont buttons("Arial");
  buttons.setPixelSize(10);
  // Each button sits at y 80 in the info panel. With autoDefault off, Enter never presses a
  // focused button.
  auto button = [this, &buttons](const char* name, const char* caption, const char* hint, int x) {
    auto* b = new QPushButton(caption, InfoPanel);
    b->setObjectName(name);
    b->setGeometry(x, 80, 90, 25);
    b->setFont(buttons);
    b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
  };
  HomeBt = button("HomeBt", "Home", "Visit our home page", 9);
  ContactBt = button("ContactBt", "Contact", "Send us your comments or suggestions", 105);
  connect(HomeBt, &QPushButton::clicked, this, [this] { HomeBtClick(); });
  connect(ContactBt, &QPushButton::clicked, this, [this] { ContactBtClick(); });

  CloseBt = new QToolButton(InfoPanel);
  CloseBt->setObjectName("CloseBt");
  CloseBt->setGeometry(220, 80, 25, 25);
  CloseBt->setAutoRaise(true);
  CloseBt->setIcon(CrossPixmap());
  CloseBt->setToolTip("Close");
  CloseBt->setCursor(Qt::PointingHandCursor);
  // close() on this modal dialog ends the exec in ShowAboutBox.
  connect(CloseBt, &QToolButton::clicked, this, [this] { close(); });

  // Presses on these drag the window; buttons and the link keep theirs.
  for (QWidget* w : {BakPanel, static_cast<QWidget*>(IconImage), static_cast<QWidget*>(OrvandeImage),
                     static_cast<QWidget*>(ProdNameLabel), static_cast<QWidget*>(InfoPanel),
                     static_cast<QWidget*>(BakImage), static_cast<QWidget*>(InfoLabel)})
    w->installEventFilter(this);

  // Centred on the screen.
  QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
  // Without a screen, Qt's own placement stands.
  if (screen) move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
  MoveWin = false;
}

void TAboutForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The gradient fades from GradientCorner at the top left into InfoColor, at the label's size
  // when shown.
  PaintGradient(GradientCorner, InfoColor, BakImage);
}

void TAboutForm::moveEvent(QMoveEvent* e) {
  QDialog::moveEvent(e);
  // Any move clears MoveWin; only StartDrag sets it.
  MoveWin = false;
}

bool TAboutForm::eventFilter(QObject* watched, QEvent* e) {
  switch (e->type()) {
    case QEvent::MouseButtonPress: {
      auto* me = static_cast<QMouseEvent*>(e);
      // Only the left button starts a drag; other buttons get the default handling.
      if (me->button() != Qt::LeftButton) break;
      StartDrag(me->globalPosition().toPoint());
      // The press is consumed so the watched widget does not act on it.
      return true;
    }
    case QEvent::MouseMove:
      if (FFollowing) {
        // The window's top left follows the cursor, minus the offset taken at the press.
        move(static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - FGrabOffset);
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (FFollowing && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        FFollowing = false;
        return true;
      }
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, e);
}

// When startSystemMove is refused, or there is no window handle, the manual path takes over. For
// example, a press at global (500,300) with the window at (400,250) gives offset (100,50), and the
// cursor at (520,310) then moves the window to (420,260).
void TAboutForm::StartDrag(const QPoint& globalPos) {
  MoveWin = true;
  FFollowing = false;
  QWindow* w = windowHandle();
  if (w && w->startSystemMove()) return;
  FFollowing = true;
  FGrabOffset = globalPos - pos();
}

void TAboutForm::OrvandeLabelClick() { OpenUrlInBrowser(FLabelUrl); }

void TAboutForm::HomeBtClick() { OpenUrlInBrowser(AboutHomeUrl()); }

void TAboutForm::ContactBtClick() { OpenUrlInBrowser(AboutContactUrl()); }

// k = cos(x·π/2w)·cos(y·π/2h) is 1 at the top left, giving c1, and falls toward 0 at the right and
// bottom edges, toward c2. With red 200 for c1 and 100 for c2, the middle of the top row has
// k≈0.707 and gets 171.
void PaintGradient(const QColor& c1, const QColor& c2, QLabel* picture) {
  const int w = picture->width(), h = picture->height();
  if (w <= 0 || h <= 0) return;
  // RGB888 keeps three bytes per pixel in each scanline, which matches the row[3*x] writes below.
  QImage img(w, h, QImage::Format_RGB888);
  img.fill(c2);
  // The default rounding mode of nearbyint rounds halves to even.
  auto channel = [](double k, int a, int b) { return static_cast<int>(std::nearbyint(k * (a - b) + b)); };
  for (int y = 0; y < h; ++y) {
    const double cy = std::cos(y * M_PI / 2.0 / h);
    uchar* row = img.scanLine(y);
    for (int x = 0; x < w; ++x) {
      const double k = std::cos(x * M_PI / 2.0 / w) * cy;
      row[3 * x] = static_cast<uchar>(channel(k, c1.red(), c2.red()));
      row[3 * x + 1] = static_cast<uchar>(channel(k, c1.green(), c2.green()));
      row[3 * x + 2] = static_cast<uchar>(channel(k, c1.blue(), c2.blue()));
    }
  }
  picture->setPixmap(QPixmap::fromImage(img));
}

void ShowGlDriverLines() {
  // The GL queries need a current context, which the caller's guard gives.
  const TGlColor yellow{1.0f, 1.0f, 0.2f, 1.0f}, green{0.2f, 1.0f, 0.2f, 1.0f};
  DisplayMsg("OpenGL version: " + GlText(GL_VERSION), yellow);
  DisplayMsg("Graphics vendor: " + GlText(GL_VENDOR), green);
  DisplayMsg("Graphics card: " + GlText(GL_RENDERER), green);
}

void ShowAboutBox(QWidget* owner, QOpenGLWidget* view) {
  {
    // The context is let go again before the box's own event loop runs the frames.
    TGlGuard guard(view);
    if (guard.Ok()) ShowGlDriverLines();
  }
  TAboutForm form(owner);
  // The global points at a stack object, so it is cleared as soon as exec returns.
  AboutForm = &form;
  form.exec();
  AboutForm = nullptr;
}
