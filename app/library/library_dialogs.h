#pragma once
// The dialogs the library panel and the library editor ask the user through: file dialogs and the
// input box (the save question is a task dialog). The program uses Qt's dialogs; tests replace a
// member with an answer of their own, so that no test waits on a window.
#include <functional>
#include <optional>
#include <string>

class QWidget;

struct TLibraryDialogs {
  // An open dialog: the chosen file, or empty when cancelled. `filter` in the form
  // "Library files (*.kvl)|*.kvl|All files (*.*)|*.*".
  std::function<std::string(QWidget* owner, const std::string& title, const std::string& defaultExt,
                            const std::string& filter)>
      OpenFile;
  // A save dialog that asks before overwriting: the chosen file, or empty when cancelled.
  std::function<std::string(QWidget* owner, const std::string& defaultExt, const std::string& filter)> SaveFile;
  // A one-line input box: the text, or nothing when cancelled.
  std::function<std::optional<std::string>(QWidget* owner, const std::string& caption, const std::string& prompt)>
      InputText;
};

// The dialogs in use; Qt's until a test changes a member. RestoreQtLibraryDialogs puts them back.
TLibraryDialogs& LibraryDialogs();
void RestoreQtLibraryDialogs();

// "Library files (*.kvl)|*.kvl|All files (*.*)|*.*" as Qt writes filters: "Library files (*.kvl);;All files (*.*)".
std::string QtFilter(const std::string& filter);
