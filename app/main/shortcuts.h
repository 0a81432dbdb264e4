#pragma once
// The shortcut keys of the 3D view: which action a key press asks for. Character keys are matched on
// the character the key produces (lower-case letters only), the others on their virtual key when the
// key produces no character.
#include <cstdint>

enum class TShortcut {
  None,
  ToggleFixedCam,    // "c"
  ToggleJoystick,    // "j"
  ToggleCameraLight, // "l"
  ToggleShowNodes,   // "n"
  TogglePause,       // "p"
  ResetView,         // "r"
  ToggleWireFrame,   // "w"
  PlayOrPauseRoute,  // Space
  Escape,            // Esc
  DeleteSelected,    // Delete
  ShiftDown,
  CtrlDown,
  AltDown,
  TogglePosition,    // F1
  ToggleFps,         // F2
  ToggleRoutePoints, // F3
};

TShortcut ShortcutFor(uint8_t key, uint16_t virKey);

// The modifier bits after a key press or release (Shift 1, Alt 2, Ctrl 4).
uint16_t ModifiersAfterKeyDown(uint16_t mods, uint8_t key, uint16_t virKey);
uint16_t ModifiersAfterKeyUp(uint16_t mods, uint8_t key, uint16_t virKey);

// The camera's wheel step for a wheel delta: one notch of 120 gives 15; truncated toward zero.
inline int WheelStep(int delta) { return delta / 8; }
