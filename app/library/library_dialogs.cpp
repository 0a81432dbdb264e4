#include "app/library/library_dialogs.h"

#include <QFileDialog>
#include <QInputDialog>

namespace {

QString WithExtension(const QString& file, const std::string& defaultExt) {
  if (file.isEmpty() || defaultExt.empty() || !QFileInfo(file).suffix().isEmpty()) return file;
  return file + "." + QString::fromStdString(defaultExt);
}

TLibraryDialogs QtDialogs() {
  TLibraryDialogs d;
  d.OpenFile = [](QWidget* owner, const std::string& title, const std::string&, const std::string& filter) {
    return QFileDialog::getOpenFileName(owner, QString::fromStdString(title), QString(),
                                        QString::fromStdString(QtFilter(filter)))
        .toStdString();
  };
  d.SaveFile = [](QWidget* owner, const std::string& defaultExt, const std::string& filter) {
    // The dialog asks before it overwrites a file.
    return WithExtension(
               QFileDialog::getSaveFileName(owner, QString(), QString(), QString::fromStdString(QtFilter(filter))),
               defaultExt)
        .toStdString();
  };
  d.InputText = [](QWidget* owner, const std::string& caption, const std::string& prompt) {
    bool ok = false;
    const QString text = QInputDialog::getText(owner, QString::fromStdString(caption),
                                               QString::fromStdString(prompt), QLineEdit::Normal, QString(), &ok);
    return ok ? std::optional<std::string>(text.toStdString()) : std::nullopt;
  };
  return d;
}

}  // namespace

TLibraryDialogs& LibraryDialogs() {
  static TLibraryDialogs d = QtDialogs();
  return d;
}

void RestoreQtLibraryDialogs() { LibraryDialogs() = QtDialogs(); }

std::string QtFilter(const std::string& filter) {
  // Pairs of description and pattern; Qt takes the patterns from the description's parentheses.
  std::string out;
  size_t pos = 0;
  bool description = true;
  while (pos <= filter.size()) {
    size_t bar = filter.find('|', pos);
    if (bar == std::string::npos) bar = filter.size();
    if (description) {
      if (!out.empty()) out += ";;";
      out += filter.substr(pos, bar - pos);
    }
    description = !description;
    pos = bar + 1;
  }
  return out;
}
