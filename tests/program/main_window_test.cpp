// The main window on a real X display (Xvfb): context, frame loop, settings, shutdown.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/main/gl_panel.h"
#include "app/main/main_form.h"
#include "app/util/support.h"
#include "engine/gl/glview.h"
#include "platform/qt/qt_platform.h"

namespace fs = std::filesystem;

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    FConfig = fs::temp_directory_path() / ("vx-main-" + std::to_string(::getpid()));
    fs::remove_all(FConfig);
    fs::create_directories(FConfig);
    setenv("XDG_CONFIG_HOME", FConfig.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(FConfig); }
  fs::path FConfig;
};

TEST_F(MainWindow, StartsDrawsAndShutsDown) {
  TMainForm form;
  form.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Initialized() && form.FramesDrawn() >= 60; }, 15000))
      << "frames drawn: " << form.FramesDrawn();

  // Size from the screen: height less 100, width by the screen's aspect.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  EXPECT_EQ(form.height(), screen.height() - 100);
  EXPECT_EQ(form.width(), int(float(screen.height() - 100) * (float(screen.width()) / float(screen.height()))));
  EXPECT_EQ(form.LeftPanelGroup()->width(), 220);
  EXPECT_TRUE(form.LeftPanelGroup()->isEnabled());
  EXPECT_GT(GlView.Width, 0);
  EXPECT_EQ(GlView.Height, form.OpenGLPanel()->height() * form.OpenGLPanel()->devicePixelRatio());

  // The view is cleared to the fixed clear colour.
  QImage img = form.OpenGLPanel()->grabFramebuffer();
  QColor c = img.pixelColor(img.width() / 2, img.height() / 2);
  EXPECT_NEAR(c.red(), 71, 2);
  EXPECT_NEAR(c.green(), 71, 2);
  EXPECT_NEAR(c.blue(), 76, 2);

  // Frames are never requested faster than every second update step.
  EXPECT_GT(MeasuredFps.load(), 0u);
  EXPECT_LE(MeasuredFps.load(), 51u);
  EXPECT_EQ(UpdateRate.load(), 100);
  EXPECT_EQ(form.Timer().Interval, 10u);

  // A second show (after a restore) starts nothing twice.
  form.hide();
  form.show();
  QTest::qWait(100);
  EXPECT_TRUE(form.Timer().IsStarted.load());

  form.close();
  EXPECT_FALSE(form.Timer().IsStarted.load());
  const uint64_t after = form.FramesDrawn();
  QTest::qWait(200);
  EXPECT_EQ(form.FramesDrawn(), after) << "no frame after the timer stopped";

  const fs::path ini = FConfig / "Vexolumen" / "Vexolumen 2" / "vexolumen 2.ini";
  ASSERT_TRUE(fs::exists(ini));
  std::ifstream in(ini);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("Version"), std::string::npos);
  EXPECT_NE(text.find("020000"), std::string::npos);
}

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InstallQtPlatform();
  ::testing::InitGoogleTest(&argc, argv);
  int rc = RUN_ALL_TESTS();
  UninstallQtPlatform();
  return rc;
}
