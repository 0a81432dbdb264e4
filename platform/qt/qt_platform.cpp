#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QSurface>
#include <QPushButton>
#include <QWidget>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QThread>

#include <atomic>
#include <csignal>
#include <unistd.h>

#include "platform/message_box.h"
#include "platform/task_dialog.h"
#include "platform/window_messages.h"

namespace {

std::atomic<bool> gInFrame{false};

const QEvent::Type PostedMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class TPostedMessage : public QEvent {
 public:
  TPostedMessage(uint64_t h, uint32_t m, intptr_t w, intptr_t l)
      : QEvent(PostedMessageEvent), Handle(h), Msg(m), W(w), L(l) {}
  uint64_t Handle;
  uint32_t Msg;
  intptr_t W, L;
};

class TRouter : public QObject, public IMessageDispatcher {
 public:
  void Post(uint64_t handle, uint32_t msg, intptr_t wparam, intptr_t lparam) override {
    QCoreApplication::postEvent(this, new TPostedMessage(handle, msg, wparam, lparam));
  }
  bool event(QEvent* e) override {
    if (e->type() != PostedMessageEvent) return QObject::event(e);
    auto* m = static_cast<TPostedMessage*>(e);
    DeliverMessage(m->Handle, m->Msg, m->W, m->L);
    return true;
  }
};

// The texts are shown as they stand: a name or value taken from a file may look like markup, and
// markup would be drawn, or its pictures loaded from wherever it names.
void PlainTexts(QMessageBox& box) {
  for (QLabel* l : box.findChildren<QLabel*>()) l->setTextFormat(Qt::PlainText);
}

// A box's event loop goes on drawing the 3D view, which leaves another context current. A caller in
// the middle of GL work (a project being opened, a texture being made) gets its context back.
void ExecKeepingContext(QMessageBox& box) {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  QSurface* surface = context ? context->surface() : nullptr;
  box.exec();
  if (context && QOpenGLContext::currentContext() != context) context->makeCurrent(surface);
}

QMessageBox::Icon ToQt(TMsgIcon icon) {
  switch (icon) {
    case TMsgIcon::Information: return QMessageBox::Information;
    case TMsgIcon::Warning: return QMessageBox::Warning;
    case TMsgIcon::Error: return QMessageBox::Critical;
    case TMsgIcon::Question: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
  }
}

class TQtMessageBoxes : public IMessageBoxes {
 public:
  void Show(const std::string& text, const std::string& caption, TMsgIcon icon) override {
    QString t = QString::fromStdString(text), c = QString::fromStdString(caption);
    auto show = [t, c, icon] {
      QMessageBox box(ToQt(icon), c, t, QMessageBox::Ok);
      PlainTexts(box);
      ExecKeepingContext(box);
    };
    // Off the GUI thread, or inside a frame, the box waits for the event loop.
    if (QThread::currentThread() != qApp->thread() || gInFrame.load())
      QMetaObject::invokeMethod(qApp, show, Qt::QueuedConnection);
    else
      show();
  }
};

// The task dialog as a Qt message box: the title as the window title, the main instruction as the
// text and the content as the informative text.
class TQtTaskDialogs : public ITaskDialogs {
 public:
  int Show(void* owner, const std::string& title, const std::string& instruction, const std::string& content,
           int icon, int buttons) override {
    // A dialog needs the window thread, outside a frame: otherwise it cannot be shown now.
    if (QThread::currentThread() != qApp->thread() || gInFrame.load()) return TdResultNone;
    QMessageBox::Icon qicon = QMessageBox::NoIcon;
    switch (TaskDialogIcon(icon)) {
      case TTdIcon::Information: qicon = QMessageBox::Information; break;
      case TTdIcon::Warning: qicon = QMessageBox::Warning; break;
      case TTdIcon::Error: qicon = QMessageBox::Critical; break;
      case TTdIcon::Question: qicon = QMessageBox::Question; break;
      case TTdIcon::None: break;
    }
    QMessageBox box(qicon, QString::fromStdString(title), QString::fromStdString(instruction), QMessageBox::NoButton,
                    static_cast<QWidget*>(owner));
    if (!content.empty()) box.setInformativeText(QString::fromStdString(content));
    PlainTexts(box);
    struct {
      int Bit;
      QMessageBox::StandardButton Button;
      int Result;
    } const map[] = {{TdButtonYes, QMessageBox::Yes, TdResultYes},
                     {TdButtonNo, QMessageBox::No, TdResultNo},
                     {TdButtonOk, QMessageBox::Ok, TdResultOk},
                     {TdButtonCancel, QMessageBox::Cancel, TdResultCancel},
                     {TdButtonRetry, QMessageBox::Retry, TdResultRetry}};
    for (const auto& m : map)
      if (buttons & m.Bit) box.addButton(m.Button);
    if (buttons == 0) box.addButton(QMessageBox::Ok);
    // Escape and the window's close button choose Cancel when there is one (Qt's escape button).
    ExecKeepingContext(box);
    QAbstractButton* clicked = box.clickedButton();
    for (const auto& m : map)
      if (clicked && clicked == box.button(m.Button)) return m.Result;
    return TdResultCancel;
  }
};

TRouter* gRouter = nullptr;
TQtMessageBoxes gBoxes;
TQtTaskDialogs gTaskDialogs;

int gSignalPipe[2] = {-1, -1};
void OnSignal(int) {
  char c = 1;
  ssize_t r = ::write(gSignalPipe[1], &c, 1);
  (void)r;
}

}  // namespace

void InstallQtPlatform() {
  if (!gRouter) gRouter = new TRouter;
  SetMessageDispatcher(gRouter);
  SetMessageBoxes(&gBoxes);
  SetTaskDialogs(&gTaskDialogs);
}

void UninstallQtPlatform() {
  SetMessageDispatcher(nullptr);
  SetMessageBoxes(nullptr);
  SetTaskDialogs(nullptr);
  delete gRouter;
  gRouter = nullptr;
}

void SetFrameInProgress(bool inFrame) { gInFrame.store(inFrame); }

void WatchTerminationSignals(QObject* context, std::function<void()> onTerminate) {
  if (gSignalPipe[0] < 0 && ::pipe(gSignalPipe) != 0) return;
  auto* n = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, context);
  QObject::connect(n, &QSocketNotifier::activated, context, [onTerminate] {
    char buf[16];
    ssize_t r = ::read(gSignalPipe[0], buf, sizeof buf);
    (void)r;
    onTerminate();
  });
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
}
