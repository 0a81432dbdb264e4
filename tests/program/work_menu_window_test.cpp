// The popup menu in the running program (Xvfb): a right click in the view opens it after the frame,
// at the pointer, with the clicked record's items; a chosen command changes the picture; no menu in
// the presentation mode; the Delete button with and without a selection.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <filesystem>

#include "app/main/gl_panel.h"
#include "app/main/main_form.h"
#include "app/main/work_menu.h"
#include "base/support.h"
#include "engine/model/work.h"

namespace fs = std::filesystem;

namespace {

class MenuWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    FConfig = fs::temp_directory_path() / ("vx-menu-" + std::to_string(::getpid()));
    fs::remove_all(FConfig);
    fs::create_directories(FConfig);
    setenv("XDG_CONFIG_HOME", FConfig.c_str(), 1);
    form = std::make_unique<TMainForm>();
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Initialized() && form->FramesDrawn() > 0; }, 60000));
    // The panels (and the keys) wait for the start list of libraries.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->LeftPanelGroup()->isEnabled(); }, 60000));
    view = form->OpenGLPanel();
    view->setFocus();
  }
  void TearDown() override {
    if (form) form->close();
    form.reset();
    fs::remove_all(FConfig);
  }
  void Settle(int frames) {
    const uint64_t f = form->FramesDrawn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->FramesDrawn() >= f + uint64_t(frames); }, 30000));
  }
  // A right click at a point of the view, as the user makes it.
  void RightClick(const QPoint& at) {
    QTest::mouseMove(view, at);
    Settle(3);
    QTest::mouseClick(view, Qt::RightButton, {}, at);
    Settle(3);
    QTest::qWait(50);
  }
  QMenu* ShownMenu() {
    QMenu* m = form->WorkMenu()->Menu();
    return m && m->isVisible() ? m : nullptr;
  }
  std::vector<std::string> Captions(QMenu* m) {
    std::vector<std::string> r;
    for (QAction* a : m->actions()) r.push_back(a->text().toStdString());
    return r;
  }
  QImage Picture() { return view->grabFramebuffer(); }
  // Pixels of two pictures that differ clearly (the overlay messages at the bottom left aside).
  static int Differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height() - 120; y += 2)
      for (int x = 0; x < a.width(); x += 2) {
        const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
        n += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue()) > 40;
      }
    return n;
  }

  fs::path FConfig;
  std::unique_ptr<TMainForm> form;
  TGlPanel* view = nullptr;
};

TEST_F(MenuWindow, ARightClickOnAFloorOpensItsMenuAndClampRedrawsIt) {
  // A blue slab hanging 100 above the default floor, where the middle of the view looks.
  PFloor slab = nullptr;
  {
    TGlGuard guard(form->OpenGLPanel());
    ASSERT_TRUE(FloorResultOk(Work->CreateFloor(false, {0, 0, 100}, 300, 300, 0, 2, "slab", "", 0)));
    for (Work->FloorList->First(); !Work->FloorList->Eof(); Work->FloorList->Next())
      slab = static_cast<PFloor>(Work->FloorList->Current());
  }
  const uint16_t slabId = slab->Id;
  Settle(3);
  const QImage hanging = Picture();

  const QPoint centre(view->width() / 2, view->height() / 2);
  RightClick(centre);
  QMenu* menu = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = ShownMenu()) != nullptr; }, 5000)) << "no menu";
  EXPECT_EQ(Captions(menu),
            (std::vector<std::string>{"Select floor", "Edit floor properties", "Clamp to floor level",
                                      "Delete this floor"}));
  EXPECT_LT((menu->pos() - view->mapToGlobal(centre)).manhattanLength(), 40) << "the menu opened away from the pointer";
  EXPECT_GT(form->FramesDrawn(), 0u);
  const uint64_t framesAtOpen = form->FramesDrawn();
  QTest::qWait(200);
  EXPECT_GT(form->FramesDrawn(), framesAtOpen) << "frames stopped while the menu shows";

  // The command comes between frames, when the view's context is not current; the slab's list is
  // built anew, so the picture shows it at its new height.
  QAction* clamp = menu->findChild<QAction*>("ClampToFloorBt");
  ASSERT_NE(clamp, nullptr);
  ProjectModified.store(false);
  view->doneCurrent();
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(clamp).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 5000));
  slab = Work->FindFloorById(slabId);
  ASSERT_NE(slab, nullptr);
  EXPECT_DOUBLE_EQ(slab->Center.Z, FloorThickness);
  EXPECT_TRUE(ProjectModified.load());
  Settle(3);
  const QImage clamped = Picture();
  EXPECT_GT(Differing(hanging, clamped), 500) << "the slab did not move in the picture";
  {
    TGlGuard guard(form->OpenGLPanel());
    Work->DeleteFloor(slab);
  }
  Settle(3);
  EXPECT_GT(Differing(clamped, Picture()), 500) << "the clamped slab is not in the picture";
}

TEST_F(MenuWindow, NoMenuInThePresentationMode) {
  PObj dev = nullptr;
  {
    TGlGuard guard(form->OpenGLPanel());
    dev = Work->CreateDevice(false, {0, 300, 0}, 0, DeviceSize, "", "", 0, 0, 0, 0);
    Work->UnHideAll();
  }
  ASSERT_NE(dev, nullptr);
  form->ModeBtClick();
  ASSERT_FALSE(form->EditingMode());
  Settle(3);
  // The device stands where the middle of the view looks.
  RightClick(QPoint(view->width() / 2, view->height() / 2));
  QTest::qWait(200);
  EXPECT_EQ(ShownMenu(), nullptr);
  EXPECT_TRUE(form->WorkMenu()->Items().empty());
  // The same click in the editing mode opens the device's menu.
  form->ModeBtClick();
  ASSERT_TRUE(form->EditingMode());
  Settle(3);
  RightClick(QPoint(view->width() / 2, view->height() / 2));
  QMenu* menu = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (menu = ShownMenu()) != nullptr; }, 5000)) << "no menu";
  EXPECT_EQ(Captions(menu).back(), "Delete this object");
  menu->hide();
}

TEST_F(MenuWindow, DeleteButtonDeletesTheSelectionOrWaitsForClicks) {
  auto* del = form->findChild<QToolButton*>("DeleteObjBt");
  auto* move = form->findChild<QToolButton*>("MoveObjBt");
  ASSERT_NE(del, nullptr);
  PObj a = nullptr, b = nullptr, c = nullptr;
  {
    TGlGuard guard(form->OpenGLPanel());
    a = Work->CreateDevice(false, {-300, 0, 0}, 0, DeviceSize, "", "", 0, 0, 0, 0);
    b = Work->CreateNode(false, {300, 0, 50}, 0, NodeSize, "", false, 0, 0);
    c = Work->CreateDevice(false, {0, 400, 0}, 0, DeviceSize, "", "", 0, 0, 0, 0);
  }
  const uint16_t ia = a->Id, ib = b->Id, ic = c->Id;
  for (PObj o : {a, b}) {
    o->IsSelected = true;
    Work->SelListAdd(o);
  }
  // Two selected: both go at once and the button comes up again.
  ProjectModified.store(false);
  move->click();
  del->click();
  EXPECT_FALSE(move->isChecked()) << "one group: Delete raises Move";
  EXPECT_EQ(Work->FindObjectById(ia), nullptr);
  EXPECT_EQ(Work->FindObjectById(ib), nullptr);
  EXPECT_NE(Work->FindObjectById(ic), nullptr);
  EXPECT_FALSE(del->isChecked());
  EXPECT_EQ(Work->Act, ActNone);
  EXPECT_TRUE(ProjectModified.load());
  EXPECT_TRUE(Work->SelList.empty());

  // None selected: the button stays down and the action waits for clicks.
  del->click();
  EXPECT_TRUE(del->isChecked());
  EXPECT_EQ(Work->Act, ActDeleteObj);
  EXPECT_NE(Work->FindObjectById(ic), nullptr);
  // All up is allowed.
  del->click();
  EXPECT_FALSE(del->isChecked());
  EXPECT_FALSE(move->isChecked());
  EXPECT_EQ(Work->Act, ActNone);
}

}  // namespace
