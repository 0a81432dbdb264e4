#pragma once
// Toggle buttons act on their state change (toggled), however it came: a click, the keyboard, an
// accessible toggle or press, or setChecked from elsewhere. The shell's own changes of a button's
// state, which only show what already happened, go through SetDown and run no handler.
#include <QAbstractButton>
#include <QSignalBlocker>

inline void SetDown(QAbstractButton* Button, bool Down) {
  const QSignalBlocker block(Button);
  Button->setChecked(Down);
}
