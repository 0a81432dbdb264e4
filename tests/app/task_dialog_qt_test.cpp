// The task dialog and the plain message box as the program shows them (Qt's message box on the
// offscreen platform): a watcher finds the shown box, reads what a user sees of it (caption, texts
// as drawn, icon, buttons, owner) and leaves it as a user would; the answer comes back through the
// program's own mapping.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/message_box.h"
#include "platform/qt/qt_platform.h"
#include "platform/task_dialog.h"
#include "tests/support/qt_app.h"

namespace {

// What a user saw of a box.
struct TSeen {
  bool Shown = false;
  bool Stuck = false;  // the way out did not close it
  std::string Caption;
  std::vector<std::string> Texts;  // the labels' texts as drawn: markup rendered, anything else as it stands
  QMessageBox::Icon Icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons Buttons;
  QWidget* Owner = nullptr;
  bool Modal = false;
};

std::string Drawn(const QLabel* l) {
  const bool markup =
      l->textFormat() == Qt::RichText || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text()));
  return (markup ? QTextDocumentFragment::fromHtml(l->text()).toPlainText() : l->text()).toStdString();
}

// Runs `call`; the first message box it shows is read and left with `leave`. A box the way out does
// not close is closed after a second, so that no test waits for ever.
TSeen Watch(const std::function<void(QMessageBox*)>& leave, const std::function<void()>& call) {
  TSeen seen;
  int ticksSinceLeft = 0;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible()) return;
    if (seen.Shown) {
      if (++ticksSinceLeft > 200) {
        seen.Stuck = true;
        box->done(0);
      }
      return;
    }
    seen.Shown = true;
    seen.Caption = box->windowTitle().toStdString();
    for (const QLabel* l : box->findChildren<QLabel*>())
      if (l->isVisible() && !l->text().isEmpty()) seen.Texts.push_back(Drawn(l));
    seen.Icon = box->icon();
    seen.Buttons = box->standardButtons();
    seen.Owner = box->parentWidget();
    seen.Modal = box->isModal();
    leave(box);
  });
  timer.start();
  call();
  return seen;
}

class TaskDialogQt : public testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApp();
    InstallQtPlatform();
  }
  void TearDown() override { UninstallQtPlatform(); }
};

TEST_F(TaskDialogQt, IconsTextsButtonsAndTheAnswerOfEachWayOut) {
  enum class TWay { Press, Escape, Close };
  using B = QMessageBox;
  const int ync = TdButtonYes | TdButtonNo | TdButtonCancel;
  struct Case {
    int icon, buttons;
    TWay way;
    B::StandardButton press;  // for Press
    int result;
    B::Icon shownIcon;
    B::StandardButtons shownButtons;
    const char* instruction = "File was not saved.";
    const char* content = "Would you like to save your changes? Click <No> only if you wish to abandon any changes.";
  } const cases[] = {
      {99, ync, TWay::Press, B::Yes, TdResultYes, B::Question, B::Yes | B::No | B::Cancel},
      {104, ync, TWay::Press, B::No, TdResultNo, B::Question, B::Yes | B::No | B::Cancel},
      // Closed without a choice: Cancel.
      {99, ync, TWay::Escape, B::NoButton, TdResultCancel, B::Question, B::Yes | B::No | B::Cancel},
      {99, ync, TWay::Close, B::NoButton, TdResultCancel, B::Question, B::Yes | B::No | B::Cancel},
      {81, TdButtonOk, TWay::Press, B::Ok, TdResultOk, B::Information, B::Ok},
      {106, TdButtonOk, TWay::Press, B::Ok, TdResultOk, B::Information, B::Ok, "Done.", ""},
      {84, TdButtonRetry | TdButtonCancel, TWay::Press, B::Retry, TdResultRetry, B::Warning, B::Retry | B::Cancel},
      {107, TdButtonRetry | TdButtonCancel, TWay::Escape, B::NoButton, TdResultCancel, B::Warning,
       B::Retry | B::Cancel},
      {98, TdButtonOk | TdButtonCancel, TWay::Press, B::Cancel, TdResultCancel, B::Critical, B::Ok | B::Cancel},
      {105, TdButtonOk | TdButtonCancel, TWay::Press, B::Ok, TdResultOk, B::Critical, B::Ok | B::Cancel},
      // Texts that look like markup are shown as they stand.
      {7, TdButtonYes | TdButtonNo, TWay::Press, B::Yes, TdResultYes, B::NoIcon, B::Yes | B::No,
       "The library \"<b>Rack</b>\" was changed.", "<p>Press <i>Yes</i> to save it.</p>"},
      {0, 0, TWay::Press, B::Ok, TdResultOk, B::NoIcon, B::Ok},  // no buttons asked for: OK
      {100, ync | TdButtonOk | TdButtonRetry, TWay::Press, B::Retry, TdResultRetry, B::NoIcon,
       B::Yes | B::No | B::Ok | B::Cancel | B::Retry},
  };
  QWidget owner;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "icon " << c.icon << ", buttons " << c.buttons << ", way "
                                    << static_cast<int>(c.way) << ", " << c.instruction);
    int result = -1;
    const TSeen seen = Watch(
        [&c](QMessageBox* box) {
          if (c.way == TWay::Press) {
            ASSERT_TRUE(box->button(c.press));
            box->button(c.press)->click();
          } else if (c.way == TWay::Escape) {
            QTest::keyClick(box, Qt::Key_Escape);
          } else {
            box->close();
          }
        },
        [&] { result = TaskMessageBox(&owner, "Vexolumen project", c.instruction, c.content, c.icon, c.buttons); });
    ASSERT_TRUE(seen.Shown);
    EXPECT_FALSE(seen.Stuck);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(seen.Caption, "Vexolumen project");
    std::vector<std::string> texts{c.instruction};
    if (*c.content) texts.push_back(c.content);
    EXPECT_EQ(seen.Texts, texts);
    EXPECT_EQ(seen.Icon, c.shownIcon);
    EXPECT_EQ(seen.Buttons, c.shownButtons);
    EXPECT_EQ(seen.Owner, &owner);
    EXPECT_TRUE(seen.Modal);
  }
}

// Inside a frame, or off the window thread, no dialog can wait for the user: nothing is shown and
// the answer is 0.
TEST_F(TaskDialogQt, NoDialogWhereNoneCanWait) {
  const auto ask = [] { return TaskMessageBox(nullptr, "T", "I", "C", 99, TdButtonYes | TdButtonNo | TdButtonCancel); };
  int result = -1;
  SetFrameInProgress(true);
  const TSeen seen = Watch([](QMessageBox* box) { box->reject(); }, [&] { result = ask(); });
  SetFrameInProgress(false);
  EXPECT_FALSE(seen.Shown);
  EXPECT_EQ(result, TdResultNone);
  result = -1;
  std::thread([&] { result = ask(); }).join();
  EXPECT_EQ(result, TdResultNone);
}

TEST_F(TaskDialogQt, APlainMessageBoxShowsItsTextAsItStands) {
  // A value read from a file, quoted in an error: markup would be drawn, and its picture loaded.
  const std::string text = "Error, cannot load project: \"<img src=\"logo.png\"><b>1</b>\" is not a number";
  const struct {
    TMsgIcon icon;
    QMessageBox::Icon shown;
  } cases[] = {{TMsgIcon::None, QMessageBox::NoIcon},
               {TMsgIcon::Information, QMessageBox::Information},
               {TMsgIcon::Warning, QMessageBox::Warning},
               {TMsgIcon::Error, QMessageBox::Critical},
               {TMsgIcon::Question, QMessageBox::Question}};
  for (const auto& c : cases) {
    const TSeen seen = Watch([](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); },
                             [&] { ShowMessageBox(text, "Vexolumen", c.icon); });
    ASSERT_TRUE(seen.Shown) << static_cast<int>(c.icon);
    EXPECT_EQ(seen.Caption, "Vexolumen");
    EXPECT_EQ(seen.Texts, std::vector<std::string>{text});
    EXPECT_EQ(seen.Icon, c.shown);
    EXPECT_EQ(seen.Buttons, QMessageBox::Ok);
    EXPECT_EQ(seen.Owner, nullptr);
  }
}

}  // namespace
