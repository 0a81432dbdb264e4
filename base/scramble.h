#pragma once
// Base64-shaped scrambling with the program's own alphabet; a few fixed texts are kept this way.
#include <string>
#include <string_view>

// Four characters per three bytes; a last group of one or two bytes is padded with "==" or "=".
std::string ScrambleText(std::string_view src);

// The bytes of a scrambled text. Characters outside the alphabet are skipped; characters after the
// last complete group of four are ignored; "=" in the third or fourth place ends the group early.
std::string UnscrambleText(std::string_view src);
