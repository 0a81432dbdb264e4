// The task dialog as the program shows it (Qt's message box on the offscreen platform): icon,
// texts and buttons, and the result of each way of leaving it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

#include "platform/qt/qt_platform.h"
#include "platform/task_dialog.h"
#include "tests/support/qt_app.h"

namespace {

// Runs `act` on the box once it shows, and returns what TaskMessageBox gave.
int Answer(int icon, int buttons, const std::function<void(QMessageBox*)>& act, QMessageBox::Icon* seenIcon = nullptr,
           QString* seenText = nullptr, int* seenButtons = nullptr) {
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    if (seenIcon) *seenIcon = box->icon();
    if (seenText) *seenText = box->windowTitle() + "|" + box->text() + "|" + box->informativeText();
    if (seenButtons) *seenButtons = static_cast<int>(box->buttons().size());
    act(box);
  });
  return TaskMessageBox(nullptr, "Caption", "Main instruction", "Content", icon, buttons);
}

TEST(TaskDialogQt, ButtonsIconsAndResults) {
  EnsureQtApp();
  InstallQtPlatform();
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QString text;
  int count = 0;
  // Yes, No and Cancel with the question icon; closing it without a choice is Cancel.
  EXPECT_EQ(Answer(99, TdButtonYes | TdButtonNo | TdButtonCancel, [](QMessageBox* b) { b->reject(); }, &icon, &text,
                   &count),
            TdResultCancel);
  EXPECT_EQ(icon, QMessageBox::Question);
  EXPECT_EQ(text, "Caption|Main instruction|Content");
  EXPECT_EQ(count, 3);
  struct Case {
    int icon, buttons;
    QMessageBox::StandardButton press;
    int result;
    QMessageBox::Icon shown;
  } cases[] = {
      {99, TdButtonYes | TdButtonNo | TdButtonCancel, QMessageBox::Yes, TdResultYes, QMessageBox::Question},
      {104, TdButtonYes | TdButtonNo | TdButtonCancel, QMessageBox::No, TdResultNo, QMessageBox::Question},
      {81, TdButtonOk, QMessageBox::Ok, TdResultOk, QMessageBox::Information},
      {107, TdButtonRetry | TdButtonCancel, QMessageBox::Retry, TdResultRetry, QMessageBox::Warning},
      {98, TdButtonOk | TdButtonCancel, QMessageBox::Cancel, TdResultCancel, QMessageBox::Critical},
      {7, TdButtonOk, QMessageBox::Ok, TdResultOk, QMessageBox::NoIcon},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Answer(c.icon, c.buttons, [&](QMessageBox* b) { b->button(c.press)->click(); }, &icon), c.result)
        << c.icon;
    EXPECT_EQ(icon, c.shown) << c.icon;
  }
  UninstallQtPlatform();
}

}  // namespace
