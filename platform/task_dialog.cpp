/*
 * Keeps the installed ITaskDialogs in an atomic pointer and falls back to one shared
 * TScriptedTaskDialogs. The scripted dialogs record every request and hand out the queued answers
 * in order, with gLock guarding both lists.
 */
#include "platform/task_dialog.h"

#include <atomic>
#include <mutex>

namespace {
std::mutex gLock;
std::atomic<ITaskDialogs*> gDialogs{nullptr};
}  // namespace

TTdIcon TaskDialogIcon(int icon) {
  switch (icon) {
    // Each icon has two accepted codes; any other value gives TTdIcon::None.
    case 81: case 106: return TTdIcon::Information;
    case 84: case 107: return TTdIcon::Warning;
    case 98: case 105: return TTdIcon::Error;
    case 99: case 104: return TTdIcon::Question;
    default: return TTdIcon::None;
  }
}

TScriptedTaskDialogs& ScriptedTaskDialogs() {
  // This is created on first use and is the same object for every caller.
  static TScriptedTaskDialogs d;
  return d;
}

ITaskDialogs& TaskDialogs() {
  ITaskDialogs* d = gDialogs.load();
  return d ? *d : ScriptedTaskDialogs();
}

void SetTaskDialogs(ITaskDialogs* dialogs) { gDialogs.store(dialogs); }

int TScriptedTaskDialogs::Show(void*, const std::string& title, const std::string& instruction,
                               const std::string& content, int icon, int buttons) {
  std::lock_guard<std::mutex> g(gLock);
  FShown.push_back({title, instruction, content, icon, buttons});
  // A request is recorded even when no answer is queued; it then returns TdResultNone.
  if (FAnswers.empty()) return TdResultNone;
  const int r = FAnswers.front();
  FAnswers.pop_front();
  return r;
}

void TScriptedTaskDialogs::Answer(int result) {
  std::lock_guard<std::mutex> g(gLock);
  FAnswers.push_back(result);
}

std::vector<TScriptedTaskDialogs::Dialog> TScriptedTaskDialogs::Take() {
  std::lock_guard<std::mutex> g(gLock);
  std::vector<Dialog> out;
  out.swap(FShown);
  // Take drops the leftover answers, so they cannot answer dialogs in a later test.
  FAnswers.clear();
  return out;
}
