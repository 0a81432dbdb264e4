/*
 * Tests how key events become shortcuts, the modifier bit mask kept across presses and releases,
 * and the scaling of mouse wheel deltas. ShortcutFor gets both the character a key produced and
 * its virtual key.
 */
#include <gtest/gtest.h>

#include "app/main/shortcuts.h"
#include "base/support.h"
#include "platform/keys.h"

TEST(Shortcuts, KeysActOnTheirCharacterOrTheirVirtualKey) {
  struct Case { uint8_t key; uint16_t vk; TShortcut want; };
  // A letter acts only on its lowercase character, so Shift, Caps Lock and Ctrl variants do
  // nothing. Delete acts only when it produces no character. F1 to F3 map to shortcuts and F4 does
  // not.
  const Case cases[] = {
      {'c', 'C', TShortcut::ToggleFixedCam},
      {'C', 'C', TShortcut::None},  // Shift+c or Caps Lock: nothing
      {0, 'C', TShortcut::None},    // Ctrl+c produces no character
      {'j', 'J', TShortcut::ToggleJoystick},
      {'l', 'L', TShortcut::ToggleCameraLight},
      {'n', 'N', TShortcut::ToggleShowNodes},
      {'p', 'P', TShortcut::TogglePause},
      {'r', 'R', TShortcut::ResetView},
      {'w', 'W', TShortcut::ToggleWireFrame},
      {' ', VK_SPACE, TShortcut::PlayOrPauseRoute},
      {0x1B, VK_ESCAPE, TShortcut::Escape},
      {0, VK_DELETE, TShortcut::DeleteSelected},
      {'.', VK_DELETE, TShortcut::None},  // keypad Del with Num Lock gives a character
      {0, VK_SHIFT, TShortcut::ShiftDown},
      {0, VK_CONTROL, TShortcut::CtrlDown},
      {0, VK_MENU, TShortcut::AltDown},
      {0, VK_F1, TShortcut::TogglePosition},
      {0, VK_F1 + 1, TShortcut::ToggleFps},
      {0, VK_F1 + 2, TShortcut::ToggleRoutePoints},
      {0, VK_F1 + 3, TShortcut::None},
      {0, VK_LEFT, TShortcut::None},  // arrows go to the camera only
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShortcutFor(c.key, c.vk), c.want) << "key " << int(c.key) << " vk " << c.vk;
}

TEST(Shortcuts, ModifierBitsFollowPressAndRelease) {
  uint16_t m = 0;
  // Each press sets its own bit and each release clears only its own, leaving the others set.
  m = ModifiersAfterKeyDown(m, 0, VK_SHIFT);
  m = ModifiersAfterKeyDown(m, 0, VK_CONTROL);
  EXPECT_EQ(m, ModShift | ModCtrl);
  m = ModifiersAfterKeyUp(m, 0, VK_SHIFT);
  EXPECT_EQ(m, ModCtrl);
  m = ModifiersAfterKeyDown(m, 0, VK_MENU);
  m = ModifiersAfterKeyUp(m, 0, VK_CONTROL);
  EXPECT_EQ(m, ModAlt);
}

// 120 gives 15, and -7 gives 0 rather than -1, so negative steps round toward zero, not down.
TEST(Shortcuts, WheelStepTruncatesTowardZero) {
  EXPECT_EQ(WheelStep(120), 15);
  EXPECT_EQ(WheelStep(-120), -15);
  EXPECT_EQ(WheelStep(7), 0);
  EXPECT_EQ(WheelStep(-7), 0);
}
