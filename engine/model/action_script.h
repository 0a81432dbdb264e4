#pragma once
// The text of a way point's action script: items separated by ";", each an optional "+" (the item
// runs when the point's stop ends, otherwise on arrival), an object identifier in decimal, ":" and a
// command ("5:ON;+7:PLAY;8:STOP;"). Commands are compared after ASCII upper-casing. Pure text: the
// scene runs the items (cWork::ScriptExecute), the route panel edits them as rows.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Letters a-z become A-Z; every other byte stays (a script is 8-bit text of any code page).
std::string UpperAscii(std::string Text);

// Surrounding bytes up to the blank (blanks and control characters) removed.
std::string TrimBlanks(const std::string& Text);

// The items of a script in order: each cut off at the next ";" and trimmed; a last item with no ";"
// after it is taken as it stands. Empty items are skipped.
std::vector<std::string> SplitScriptItems(const std::string& Script);

// An item cut at its first ":": the identifier text before it (trimmed) and the command after it, as
// it stands. An item without ":" is all identifier, with an empty command.
struct TScriptItem {
  std::string IdText;
  std::string Command;
};
TScriptItem SplitScriptItem(const std::string& Item);

// A decimal integer of 32 bits with an optional sign ("+12" is 12); nothing for any other text.
std::optional<int32_t> ParseScriptInteger(const std::string& Text);

// The object an identifier text names: the low 16 bits of its integer; 0 (no object) for text that
// is no integer.
uint16_t ScriptObjectId(const std::string& IdText);
