#pragma once
// The save dialog of every command that writes a file of its own kind.
#include <QString>

class QWidget;

// A save dialog that puts `suffix` on a name typed without one and, when a file of the name it gives
// back exists, asks before that file is replaced (answered No, the dialog opens again). `proposed`
// is the name it starts with. The chosen file, or empty when cancelled.
QString AskSaveFileName(QWidget* owner, const QString& title, const QString& filter, const QString& suffix,
                        const QString& proposed = QString());
