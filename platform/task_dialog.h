#pragma once
// TaskMessageBox: the confirmation and question dialog of the shell (a title, a main instruction, a
// content text, one of four icons and a set of standard buttons). The program shows it with Qt;
// the tests script the answers, so no test ever waits on a dialog.
#include <deque>
#include <string>
#include <vector>

// Buttons, a bit set.
enum : int { TdButtonYes = 1, TdButtonNo = 2, TdButtonOk = 4, TdButtonCancel = 8, TdButtonRetry = 16 };
// Results: the button pressed; 0 when no dialog could be shown.
enum : int { TdResultNone = 0, TdResultOk = 1, TdResultCancel = 2, TdResultRetry = 4, TdResultYes = 6, TdResultNo = 7 };
// Icons: 81 or 106 information, 84 or 107 warning, 98 or 105 error, 99 or 104 question; any other
// value shows none.
enum class TTdIcon { None, Information, Warning, Error, Question };
TTdIcon TaskDialogIcon(int icon);

class ITaskDialogs {
 public:
  virtual ~ITaskDialogs() = default;
  // `owner` is the owning window (a QWidget* for the Qt dialogs), or nullptr.
  virtual int Show(void* owner, const std::string& title, const std::string& instruction,
                   const std::string& content, int icon, int buttons) = 0;
};

// The dialogs in use: the scripted ones until the program installs its own.
ITaskDialogs& TaskDialogs();
void SetTaskDialogs(ITaskDialogs* dialogs);  // nullptr restores the scripted ones

// Shows the dialog; the result names the button pressed (Cancel also when the dialog was closed
// without one), or 0 when it cannot be shown.
inline int TaskMessageBox(void* owner, const std::string& title, const std::string& instruction,
                          const std::string& content, int icon, int buttons) {
  return TaskDialogs().Show(owner, title, instruction, content, icon, buttons);
}

// For tests: answers queued in advance, one per dialog; with none queued a dialog "cannot be shown"
// (0). Every dialog asked for is recorded.
class TScriptedTaskDialogs : public ITaskDialogs {
 public:
  struct Dialog {
    std::string Title, Instruction, Content;
    int Icon = 0, Buttons = 0;
  };
  int Show(void* owner, const std::string& title, const std::string& instruction, const std::string& content,
           int icon, int buttons) override;
  void Answer(int result);
  std::vector<Dialog> Take();  // the dialogs shown so far; clears them and the unused answers

 private:
  std::deque<int> FAnswers;
  std::vector<Dialog> FShown;
};
TScriptedTaskDialogs& ScriptedTaskDialogs();
