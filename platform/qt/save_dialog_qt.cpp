#include "platform/qt/save_dialog_qt.h"

#include <QFileDialog>
#include <QFileInfo>

#include "platform/task_dialog.h"

QString AskSaveFileName(QWidget* owner, const QString& title, const QString& filter, const QString& suffix,
                        const QString& proposed) {
  QFileDialog dlg(owner, title, QString(), filter);
  dlg.setAcceptMode(QFileDialog::AcceptSave);
  dlg.setFileMode(QFileDialog::AnyFile);
  dlg.setDefaultSuffix(suffix);
  // A system dialog asks about the name as typed, before the suffix is put on: so the question is
  // ours, about the name that will be written.
  dlg.setOption(QFileDialog::DontConfirmOverwrite);
  if (!proposed.isEmpty()) dlg.selectFile(proposed);
  while (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) {
    const QString file = dlg.selectedFiles().first();
    const QFileInfo info(file);
    if (!info.exists() && !info.isSymLink()) return file;
    const int answer = TaskMessageBox(owner, dlg.windowTitle().toStdString(),
                                      (info.fileName() + " already exists.").toStdString(),
                                      "Do you want to replace it?", 84, TdButtonYes | TdButtonNo);
    if (answer == TdResultYes) return file;
    dlg.selectFile(file);
  }
  return QString();
}
