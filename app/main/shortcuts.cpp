/*
 * Maps a key press to a shortcut and tracks the Shift, Ctrl and Alt bits. ShortcutFor looks at the
 * character first and at the virtual key only when the character is 0, so the modifier functions
 * set or clear a bit only for keys that carry no character.
 */
#include "app/main/shortcuts.h"

#include "base/support.h"
#include "platform/keys.h"

TShortcut ShortcutFor(uint8_t key, uint16_t virKey) {
  switch (key) {
    case 'c': return TShortcut::ToggleFixedCam;
    case 'j': return TShortcut::ToggleJoystick;
    case 'l': return TShortcut::ToggleCameraLight;
    case 'n': return TShortcut::ToggleShowNodes;
    case 'p': return TShortcut::TogglePause;
    case 'r': return TShortcut::ResetView;
    case 'w': return TShortcut::ToggleWireFrame;
    case ' ': return TShortcut::PlayOrPauseRoute;
    case 0x1B: return TShortcut::Escape;
    // A key with character 0 goes on to its virtual key; any other unlisted character is no
    // shortcut, even if its virtual key would match.
    case 0: break;
    default: return TShortcut::None;
  }
  switch (virKey) {
    case VK_DELETE: return TShortcut::DeleteSelected;
    case VK_SHIFT: return TShortcut::ShiftDown;
    case VK_CONTROL: return TShortcut::CtrlDown;
    case VK_MENU: return TShortcut::AltDown;
    case VK_F1: return TShortcut::TogglePosition;
    case VK_F1 + 1: return TShortcut::ToggleFps;
    case VK_F1 + 2: return TShortcut::ToggleRoutePoints;
    default: return TShortcut::None;
  }
}

uint16_t ModifiersAfterKeyDown(uint16_t mods, uint8_t key, uint16_t virKey) {
  switch (ShortcutFor(key, virKey)) {
    case TShortcut::ShiftDown: return mods | ModShift;
    case TShortcut::CtrlDown: return mods | ModCtrl;
    case TShortcut::AltDown: return mods | ModAlt;
    default: return mods;
  }
}

uint16_t ModifiersAfterKeyUp(uint16_t mods, uint8_t key, uint16_t virKey) {
  // A release that carries a character never clears a bit, the same way a press with a character
  // never sets one.
  if (key != 0) return mods;
  switch (virKey) {
    case VK_SHIFT: return mods & ~ModShift;
    case VK_CONTROL: return mods & ~ModCtrl;
    case VK_MENU: return mods & ~ModAlt;
    default: return mods;
  }
}
