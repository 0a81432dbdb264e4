#pragma once
// Key events of the Qt view turned into what the keyboard expects: the Windows virtual-key code and
// the 8-bit (Windows-1252) character the key produces.
#include <QString>
#include <Qt>
#include <cstdint>

class QKeyEvent;

// The virtual-key code of the event's key, 0 for a key without one. Shifted digits and punctuation
// give the code of their key (Shift+1 is '1'), as on a US layout.
int QtKeyToVk(const QKeyEvent& e);
int QtKeyToVk(int qtKey, Qt::KeyboardModifiers modifiers);

// The character the key produces with the modifiers held: 0 for keys that produce none (arrows,
// F-keys, Delete, modifiers), more than one, or one outside Windows-1252. Esc, Enter, Tab and
// Backspace give their control codes, Ctrl with a letter gives 1..26.
uint8_t QtKeyToChar(const QKeyEvent& e);
uint8_t QtKeyToChar(int qtKey, Qt::KeyboardModifiers modifiers, const QString& text);
