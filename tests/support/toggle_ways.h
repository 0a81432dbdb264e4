#pragma once
// The ways a toggle button's state changes: a click, the accessible toggle and press actions (as a
// screen reader uses them) and setChecked from code. Each must do what a click does.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QTest>

enum class TToggleWay { Click, AccessibleToggle, AccessiblePress, SetChecked };
inline constexpr TToggleWay AllToggleWays[] = {TToggleWay::Click, TToggleWay::AccessibleToggle,
                                               TToggleWay::AccessiblePress, TToggleWay::SetChecked};

inline const char* ToggleWayName(TToggleWay Way) {
  switch (Way) {
    case TToggleWay::Click: return "click";
    case TToggleWay::AccessibleToggle: return "accessible toggle";
    case TToggleWay::AccessiblePress: return "accessible press";
    case TToggleWay::SetChecked: return "setChecked";
  }
  return "";
}

// Changes the button's state that way and returns once the change (and what a press animates) is
// over; false when the way is not offered.
inline bool ChangeToggle(QAbstractButton* Button, TToggleWay Way) {
  if (Way == TToggleWay::Click) {
    Button->click();
  } else if (Way == TToggleWay::SetChecked) {
    Button->setChecked(!Button->isChecked());
  } else {
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(Button);
    QAccessibleActionInterface* a = i ? i->actionInterface() : nullptr;
    const QString action = Way == TToggleWay::AccessibleToggle ? QAccessibleActionInterface::toggleAction()
                                                                : QAccessibleActionInterface::pressAction();
    // A toggle button offers the toggle; a press is what a screen reader sends to any button.
    if (!a || (Way == TToggleWay::AccessibleToggle && !a->actionNames().contains(action))) return false;
    a->doAction(action);
  }
  return QTest::qWaitFor([Button] { return !Button->isDown(); }, 2000);
}
