/*
 * Turns Qt key codes and modifiers into Windows virtual-key codes, then into Windows-1252 bytes.
 * QtKeyToChar goes through QtKeyToVk first, so keys without a character are filtered by their code
 * before the event text is read. KeypadVk handles keys carrying the keypad modifier. ToCp1252
 * converts the text when it holds exactly one UTF-16 unit.
 */
#include "platform/qt/keys_qt.h"

#include <QKeyEvent>

#include "platform/keys.h"

namespace {

// Returns -1 for keys with no keypad-specific code, and the caller then maps them as usual.
int KeypadVk(int key) {
  // Qt::Key_7 gives VK_NUMPAD0 + 7.
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + (key - Qt::Key_0);
  switch (key) {
    case Qt::Key_Asterisk: return VK_MULTIPLY;
    case Qt::Key_Plus: return VK_ADD;
    case Qt::Key_Minus: return VK_SUBTRACT;
    case Qt::Key_Slash: return VK_DIVIDE;
    case Qt::Key_Period:
    // Both the period and the comma give VK_DECIMAL.
    case Qt::Key_Comma: return VK_DECIMAL;
    default: return -1;  // not a keypad-only key: arrows, Enter and the like map as usual
  }
}

// The characters 0x80..0x9F of Windows-1252 (0 where the code page has none).
constexpr char16_t Cp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// A UTF-16 unit below 0x80 or within 0xA0..0xFF is returned as is. Any other unit is searched in
// the table, and a unit found at index i gives 0x80 + i.
uint8_t ToCp1252(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return uint8_t(c);
  for (int i = 0; i < 32; ++i)
    if (Cp1252High[i] != 0 && Cp1252High[i] == c) return uint8_t(0x80 + i);
  // A character outside the code page gives 0, the same value as "no character".
  return 0;
}

}  // namespace

int QtKeyToVk(const QKeyEvent& e) { return QtKeyToVk(e.key(), e.modifiers()); }

uint8_t QtKeyToChar(const QKeyEvent& e) { return QtKeyToChar(e.key(), e.modifiers(), e.text()); }

int QtKeyToVk(int key, Qt::KeyboardModifiers modifiers) {
  // Keypad keys are checked first so that keypad digits get the numpad codes and not '0'..'9'.
  if (modifiers & Qt::KeypadModifier) {
    const int vk = KeypadVk(key);
    if (vk >= 0) return vk;
  }
  // Letters give uppercase codes whatever Shift state is held; Qt::Key_C gives 'C'.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  // The F-keys are contiguous, so Qt::Key_F5 gives VK_F1 + 4.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + (key - Qt::Key_F1);
  switch (key) {
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt:
    // AltGr is reported the same way as Alt.
    case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    // Meta and both Super keys all give VK_LWIN.
    case Qt::Key_Super_R: return VK_LWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    // Shifted digits report their symbol; the key is the digit's.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    // This case is reached only without the keypad modifier; the keypad asterisk returned
    // VK_MULTIPLY above.
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Period:
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Slash:
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    // Any unlisted key gives 0.
    default: return 0;
  }
}

uint8_t QtKeyToChar(int key, Qt::KeyboardModifiers m, const QString& text) {
  const int vk = QtKeyToVk(key, m);
  switch (vk) {
    // These four keys give fixed control codes whatever text came with the event.
    case VK_ESCAPE: return 0x1B;
    case VK_RETURN: return 0x0D;
    case VK_TAB: return 0x09;
    case VK_BACK: return 0x08;
    case VK_SPACE: return 0x20;
    case VK_DELETE:
    case VK_INSERT:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LWIN:
    case VK_APPS:
    case VK_PAUSE:
    case VK_SNAPSHOT:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    // Navigation, lock and modifier keys produce no character.
    case VK_SCROLL: return 0;
    default: break;
  }
  if (vk >= VK_F1 && vk <= VK_F24) return 0;
  // Ctrl with a letter gives its control code whatever text the platform attached.
  if ((m & Qt::ControlModifier) && !(m & Qt::AltModifier) && vk >= 'A' && vk <= 'Z') return uint8_t(vk - 'A' + 1);
  // Empty text, or text of two or more UTF-16 units, gives 0.
  if (text.size() != 1) return 0;
  return ToCp1252(text.at(0).unicode());
}
