/*
 * Supplies the Qt-backed default library dialogs and converts the program's bar-separated filter
 * strings into Qt's form. LibraryDialogs hands out one function-local static set, and tests may
 * overwrite it member by member; RestoreQtLibraryDialogs rebuilds it from QtDialogs. Every filter
 * passed to a Qt dialog here goes through QtFilter first.
 */
#include "app/library/library_dialogs.h"

#include <QFileDialog>
#include <QInputDialog>

#include <algorithm>

#include "platform/qt/save_dialog_qt.h"

namespace {

TLibraryDialogs QtDialogs() {
  TLibraryDialogs d;
  // The default-extension argument is unnamed and ignored, and the dialog starts with no
  // directory.
  d.OpenFile = [](QWidget* owner, const std::string& title, const std::string&, const std::string& filter) {
    return QFileDialog::getOpenFileName(owner, QString::fromStdString(title), QString(),
                                        QString::fromStdString(QtFilter(filter)))
        .toStdString();
  };
  d.SaveFile = [](QWidget* owner, const std::string& defaultExt, const std::string& filter) {
    return AskSaveFileName(owner, QString(), QString::fromStdString(QtFilter(filter)),
                           QString::fromStdString(defaultExt))
        .toStdString();
  };
  d.InputText = [](QWidget* owner, const std::string& caption, const std::string& prompt) {
    bool ok = false;
    const QString text = QInputDialog::getText(owner, QString::fromStdString(caption),
                                               QString::fromStdString(prompt), QLineEdit::Normal, QString(), &ok);
    // Cancel gives nullopt, while OK on an empty box gives an empty string, so the two can be told
    // apart.
    return ok ? std::optional<std::string>(text.toStdString()) : std::nullopt;
  };
  return d;
}

}  // namespace

TLibraryDialogs& LibraryDialogs() {
  // Built once, on first use. Callers get a reference, so assigning a member replaces it for every
  // caller.
  static TLibraryDialogs d = QtDialogs();
  return d;
}

void RestoreQtLibraryDialogs() { LibraryDialogs() = QtDialogs(); }

std::string QtFilter(const std::string& filter) {
  // Pairs of description and patterns. Qt reads the patterns from the parentheses of the description,
  // separated by blanks: "All (*.gif;*.png)|*.gif;*.png" becomes "All (*.gif *.png)".
  std::string out;
  size_t pos = 0;
  // Each pass takes one description and its patterns. Trace: "All (*.gif;*.png)|*.gif;*.png" gives
  // patterns "*.gif *.png". The description's own trailing group is cut off and replaced with
  // those patterns.
  while (pos < filter.size()) {
    size_t bar = filter.find('|', pos);
    if (bar == std::string::npos) bar = filter.size();
    std::string description = filter.substr(pos, bar - pos);
    pos = bar + 1;
    bar = filter.find('|', pos);
    if (bar == std::string::npos) bar = filter.size();
    // A last description with no patterns gets empty parentheses: "Text" becomes "Text ()".
    std::string patterns = pos < filter.size() ? filter.substr(pos, bar - pos) : std::string();
    pos = bar + 1;
    std::replace(patterns.begin(), patterns.end(), ';', ' ');
    const size_t open = description.rfind('(');
    // Only a parenthesis group that ends the description is replaced; otherwise a blank is added
    // before the new group.
    if (open != std::string::npos && !description.empty() && description.back() == ')')
      description.erase(open);
    else if (!description.empty() && description.back() != ' ')
      description += ' ';
    if (!out.empty()) out += ";;";
    out += description + "(" + patterns + ")";
  }
  return out;
}
