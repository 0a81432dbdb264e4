// The about box on Qt's offscreen platform: the gradient's pixels, the links (through a launcher
// that records instead of starting a browser), dragging by the background, the modal life cycle,
// and the driver's lines in the overlay from a real (headless) OpenGL context.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <string>
#include <vector>

#include "app/main/about_form.h"
#include "engine/gl/gl.h"
#include "platform/open_url.h"
#include "platform/overlay_sink.h"
#include "tests/support/gl_context.h"
#include "tests/support/qt_app.h"

namespace {

// "#rrggbb" of a pixel of the picture, so that a failure reads as colours.
std::string Px(const QLabel* picture, int x, int y) {
  return QColor(picture->pixmap().toImage().pixel(x, y)).name().toStdString();
}

std::string Rgb(int r, int g, int b) { return QColor(r, g, b).name().toStdString(); }

}  // namespace

TEST(AboutForm, GradientPixels) {
  EnsureQtApp();
  // The about box's own colours on its 200 x 100 picture.
  QLabel picture;
  picture.resize(200, 100);
  PaintGradient(QColor(200, 223, 232), QColor(100, 165, 190), &picture);
  ASSERT_EQ(picture.pixmap().size(), QSize(200, 100));
  struct Case {
    int x, y;
    std::string expected;
  } const cases[] = {
      {0, 0, Rgb(200, 223, 232)},     // the corner colour
      {0, 50, Rgb(171, 206, 220)},    // left edge: cos(0) = 1, so only the row's factor 0.707
      {0, 99, Rgb(102, 166, 191)},    // bottom left: nearly the base colour
      {100, 0, Rgb(171, 206, 220)},   // top edge, symmetric to the left edge
      {100, 50, Rgb(150, 194, 211)},  // 0.5 of the difference
      {199, 99, Rgb(100, 165, 190)},  // the base colour
  };
  for (const Case& c : cases)
    EXPECT_EQ(Px(&picture, c.x, c.y), c.expected) << c.x << "," << c.y;
  // Along the left edge the colour only moves from the corner colour towards the base colour.
  for (int y = 1; y < 100; ++y) {
    const QColor above(QString::fromStdString(Px(&picture, 0, y - 1)));
    const QColor here(QString::fromStdString(Px(&picture, 0, y)));
    EXPECT_LE(here.red(), above.red()) << y;
    EXPECT_GE(here.red(), 100) << y;
  }

  // Halves round to even: in a 1 x 3 picture the last row's factor is cos(pi/3) = 0.5, so a
  // difference of 1 lands on .5 exactly: 100.5 -> 100, 101.5 -> 102, 99.5 -> 100 (c1 below c2).
  QLabel thin;
  thin.resize(1, 3);
  PaintGradient(QColor(101, 102, 99), QColor(100, 101, 100), &thin);
  EXPECT_EQ(Px(&thin, 0, 2), Rgb(100, 102, 100));
  EXPECT_EQ(Px(&thin, 0, 0), Rgb(101, 102, 99));
}

TEST(AboutForm, LinksStartTheBrowserOnceWithTheAddressAlone) {
  EnsureQtApp();
  std::vector<std::vector<std::string>> started;
  SetProgramLauncher([&](const std::vector<std::string>& argv) {
    started.push_back(argv);
    return true;
  });
  TAboutForm form(nullptr);
  form.show();
  // The label shows its address without "http://".
  const std::string labelUrl = "http://" + form.OrvandeLabel->text().toStdString();
  struct Case {
    QWidget* control;
    std::string url;
  } const cases[] = {{form.OrvandeLabel, labelUrl},
                     {form.HomeBt, "https://vexolumen.example/"},
                     {form.ContactBt, "https://vexolumen.example/contact"}};
  for (const Case& c : cases) {
    started.clear();
    QTest::mouseClick(c.control, Qt::LeftButton);
    ASSERT_EQ(started.size(), 1u) << c.url;
    EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", c.url}));
  }
  EXPECT_EQ(labelUrl, "http://vexolumen.example");
  // The texts fit their controls.
  EXPECT_LE(form.OrvandeLabel->fontMetrics().horizontalAdvance(form.OrvandeLabel->text()), form.OrvandeLabel->width());
  EXPECT_LE(form.InfoLabel->heightForWidth(form.InfoLabel->width()), form.InfoLabel->height());
  // A press that leaves the label before the release opens nothing.
  started.clear();
  QTest::mousePress(form.OrvandeLabel, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(form.OrvandeLabel, Qt::LeftButton, {}, QPoint(-20, 5));
  EXPECT_TRUE(started.empty());
  SetProgramLauncher({});
}

TEST(AboutForm, TheBackgroundDragsTheWindowAndControlsDoNot) {
  EnsureQtApp();
  SetProgramLauncher([](const std::vector<std::string>&) { return true; });
  TAboutForm form(nullptr);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  // Where the desktop cannot move the window itself (this platform), it follows the pointer.
  struct Case {
    QWidget* control;
    QPoint at;
    bool drags;
  } const cases[] = {
      {form.BakPanel, QPoint(140, 170), true},  {form.IconImage, QPoint(60, 60), true},
      {form.OrvandeImage, QPoint(20, 15), true}, {form.ProdNameLabel, QPoint(100, 20), true},
      {form.InfoPanel, QPoint(240, 100), true},  {form.BakImage, QPoint(100, 5), true},
      {form.InfoLabel, QPoint(100, 30), true},   {form.HomeBt, QPoint(40, 12), false},
      {form.ContactBt, QPoint(40, 12), false},   {form.CloseBt, QPoint(5, 5), false},
      {form.OrvandeLabel, QPoint(60, 10), false},
  };
  for (const Case& c : cases) {
    const std::string name = c.control->objectName().toStdString();
    form.MoveWin = false;
    const QPoint before = form.pos();
    QTest::mousePress(c.control, Qt::LeftButton, {}, c.at);
    EXPECT_EQ(form.MoveWin, c.drags) << name;
    QTest::mouseMove(c.control, c.at + QPoint(30, 20));
    QTest::mouseRelease(c.control, Qt::LeftButton, {}, c.at + QPoint(30, 20));
    EXPECT_EQ(form.pos() - before, c.drags ? QPoint(30, 20) : QPoint(0, 0)) << name;
    EXPECT_FALSE(form.MoveWin) << name << ": cleared once the window moved";
  }
  SetProgramLauncher({});
}

TEST(AboutForm, ModalUntilClosedThenFreed) {
  EnsureQtApp();
  TakeRecordedOverlayMessages();
  const TAboutForm* shown = nullptr;
  bool modal = false;
  std::string corner;
  QTimer::singleShot(0, [&] {
    shown = AboutForm;
    if (!AboutForm) return;
    modal = QApplication::activeModalWidget() == AboutForm;
    corner = Px(AboutForm->BakImage, 0, 0);  // painted when shown
    AboutForm->CloseBt->click();
  });
  QTimer safety;  // a box that stays open fails the test instead of hanging it
  safety.setSingleShot(true);
  QObject::connect(&safety, &QTimer::timeout, [] {
    if (AboutForm) AboutForm->close();
  });
  safety.start(10000);
  ShowAboutBox(nullptr, nullptr);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(modal);
  EXPECT_EQ(corner, Rgb(200, 223, 232));
  EXPECT_EQ(AboutForm, nullptr);
  // Without a view there is no context to ask: no driver lines.
  EXPECT_TRUE(TakeRecordedOverlayMessages().empty());
}

TEST(AboutForm, DriverLinesInTheOverlay) {
  THeadlessGl gl(16, 16);
  ASSERT_TRUE(gl.Ok()) << gl.Error();
  TakeRecordedOverlayMessages();
  ShowGlDriverLines();
  const auto msgs = TakeRecordedOverlayMessages();
  ASSERT_EQ(msgs.size(), 3u);
  const std::string version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const std::string vendor = reinterpret_cast<const char*>(glGetString(GL_VENDOR));
  const std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  ASSERT_FALSE(version.empty());
  EXPECT_EQ(msgs[0].Text, "OpenGL version: " + version);
  EXPECT_EQ(msgs[1].Text, "Graphics vendor: " + vendor);
  EXPECT_EQ(msgs[2].Text, "Graphics card: " + renderer);
  const float yellow[4] = {1.0f, 1.0f, 0.2f, 1.0f}, green[4] = {0.2f, 1.0f, 0.2f, 1.0f};
  for (size_t i = 0; i < 3; ++i) {
    const float* c = i == 0 ? yellow : green;
    EXPECT_FLOAT_EQ(msgs[i].Color.R, c[0]) << i;
    EXPECT_FLOAT_EQ(msgs[i].Color.G, c[1]) << i;
    EXPECT_FLOAT_EQ(msgs[i].Color.B, c[2]) << i;
    EXPECT_FLOAT_EQ(msgs[i].Color.A, c[3]) << i;
  }
}
