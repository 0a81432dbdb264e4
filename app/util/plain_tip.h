#pragma once
// Tool tips that show a text from a file as it stands. Qt draws a tip that looks like markup as
// markup, and an <img> in a project title or a library path would make it open that file.
#include <QString>

inline QString PlainToolTip(const QString& text) {
  return "<p style='white-space:pre'>" + text.toHtmlEscaped() + "</p>";
}
