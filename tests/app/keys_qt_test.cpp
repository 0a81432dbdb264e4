/*
 * Checks case by case that QtKeyToVk turns a Qt key and its modifiers into a Windows virtual-key
 * code, and that QtKeyToChar turns key, modifiers and event text into one character code. Both
 * functions get the same inputs but are checked separately, so a case can expect a key code
 * without a character (arrows, F keys, Delete), a character without a key code (é), or neither.
 * Text of two characters, or of one the case names put outside Windows-1252, gives 0.
 */
#include <gtest/gtest.h>

#include "platform/keys.h"
#include "platform/qt/keys_qt.h"

// Keys, modifiers and text of Qt key events as the 3D view receives them, against the virtual-key code and the character that
// the scene's shortcut table and the camera expect.
TEST(QtKeyMapping, GivesWindowsKeyCodesAndCharacters) {
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers mods;
    QString text;
    // vk is what QtKeyToVk must give from key and modifiers alone. ch is what QtKeyToChar must
    // give, compared as an int.
    int vk;
    int ch;
  };
  // With pad the same Qt key gives another code: keypad + is 0x6B, while main-row + is
  // VK_OEM_PLUS.
  const Qt::KeyboardModifiers none = Qt::NoModifier, pad = Qt::KeypadModifier;
  // Ctrl+C gives 3 whether the text is the control code, empty or a plain "c", so ch follows from
  // the key and Ctrl, not from the text.
  const Case cases[] = {
      {"a", Qt::Key_A, none, "a", 'A', 'a'},
      {"Shift+a", Qt::Key_A, Qt::ShiftModifier, "A", 'A', 'A'},
      {"z", Qt::Key_Z, none, "z", 'Z', 'z'},
      {"Ctrl+c as a control code", Qt::Key_C, Qt::ControlModifier, "\x03", 'C', 3},
      {"Ctrl+c without text", Qt::Key_C, Qt::ControlModifier, "", 'C', 3},
      {"Ctrl+c with a plain letter", Qt::Key_C, Qt::ControlModifier, "c", 'C', 3},
      {"digit", Qt::Key_7, none, "7", '7', '7'},
      {"Shift+1", Qt::Key_Exclam, Qt::ShiftModifier, "!", '1', '!'},
      {"Left", Qt::Key_Left, none, "", VK_LEFT, 0},
      {"Up", Qt::Key_Up, none, "", VK_UP, 0},
      {"Right", Qt::Key_Right, none, "", VK_RIGHT, 0},
      {"Down", Qt::Key_Down, none, "", VK_DOWN, 0},
      {"F1", Qt::Key_F1, none, "", 0x70, 0},
      {"F2", Qt::Key_F2, none, "", 0x71, 0},
      {"F3", Qt::Key_F3, none, "", 0x72, 0},
      {"F12", Qt::Key_F12, none, "", 0x7B, 0},
      {"Page Up", Qt::Key_PageUp, none, "", 0x21, 0},
      {"Page Down", Qt::Key_PageDown, none, "", 0x22, 0},
      {"Home", Qt::Key_Home, none, "", 0x24, 0},
      {"End", Qt::Key_End, none, "", 0x23, 0},
      {"Insert", Qt::Key_Insert, none, "", 0x2D, 0},
      {"Delete with DEL text", Qt::Key_Delete, none, "\x7f", 0x2E, 0},  // acts on its code only
      {"Esc", Qt::Key_Escape, none, "\x1b", 0x1B, 0x1B},
      {"Esc without text", Qt::Key_Escape, none, "", 0x1B, 0x1B},
      {"Enter", Qt::Key_Return, none, "\r", 0x0D, 0x0D},
      {"keypad Enter", Qt::Key_Enter, pad, "\r", 0x0D, 0x0D},
      {"Space", Qt::Key_Space, none, " ", 0x20, 0x20},
      {"Tab", Qt::Key_Tab, none, "\t", 0x09, 0x09},
      {"Backspace", Qt::Key_Backspace, none, "\b", 0x08, 0x08},
      {"Shift", Qt::Key_Shift, Qt::ShiftModifier, "", 0x10, 0},
      {"Ctrl", Qt::Key_Control, Qt::ControlModifier, "", 0x11, 0},
      {"Alt", Qt::Key_Alt, Qt::AltModifier, "", 0x12, 0},
      {"keypad +", Qt::Key_Plus, pad, "+", 0x6B, '+'},
      {"keypad -", Qt::Key_Minus, pad, "-", 0x6D, '-'},
      {"keypad *", Qt::Key_Asterisk, pad, "*", 0x6A, '*'},
      {"keypad /", Qt::Key_Slash, pad, "/", 0x6F, '/'},
      {"keypad 5", Qt::Key_5, pad, "5", 0x65, '5'},
      {"keypad arrow without Num Lock", Qt::Key_Up, pad, "", VK_UP, 0},
      {"main-row +", Qt::Key_Plus, Qt::ShiftModifier, "+", VK_OEM_PLUS, '+'},
      {"main-row -", Qt::Key_Minus, none, "-", VK_OEM_MINUS, '-'},
      {"euro sign", Qt::Key_E, Qt::AltModifier | Qt::ControlModifier, QString(QChar(0x20AC)), 'E', 0x80},
      {"e acute", Qt::Key_Eacute, none, QString(QChar(0xE9)), 0, 0xE9},
      {"outside Windows-1252", Qt::Key_unknown, none, QString(QChar(0x4E2D)), 0, 0},
      {"two characters", Qt::Key_unknown, none, "ab", 0, 0},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE puts the case's name into any failure inside the loop.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(QtKeyToVk(c.key, c.mods), c.vk);
    EXPECT_EQ(int(QtKeyToChar(c.key, c.mods, c.text)), c.ch);
  }
}
