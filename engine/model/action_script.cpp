/*
 * Cuts a script into items, each item into identifier text and command, and reads the identifier
 * as a 16-bit object number through ParseScriptInteger; UpperAscii and TrimBlanks are the shared
 * text helpers.
 */
#include "engine/model/action_script.h"

#include <charconv>

#include "base/text_utils.h"

std::string UpperAscii(std::string Text) {
  for (char& c : Text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return Text;
}

std::string TrimBlanks(const std::string& Text) {
  size_t b = 0, e = Text.size();
  while (b < e && static_cast<unsigned char>(Text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(Text[e - 1]) <= ' ') --e;
  return Text.substr(b, e - b);
}

std::vector<std::string> SplitScriptItems(const std::string& Script) {
  std::vector<std::string> items;
  std::string rest = Script, item;
  // The loop ends only once NextToken has taken all of rest; an empty item, as between ";;", is
  // dropped.
  while (!rest.empty()) {
    NextToken(';', rest, item);
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

TScriptItem SplitScriptItem(const std::string& Item) {
  TScriptItem r;
  const size_t colon = Item.find(':');
  if (colon == std::string::npos) {
    r.IdText = TrimBlanks(Item);
  } else {
    r.IdText = TrimBlanks(Item.substr(0, colon));
    r.Command = Item.substr(colon + 1);
  }
  return r;
}

std::optional<int32_t> ParseScriptInteger(const std::string& Text) {
  const char* b = Text.data();
  const char* e = b + Text.size();
  bool negative = false;
  if (b < e && (*b == '+' || *b == '-')) {
    negative = *b == '-';
    ++b;
  }
  // Digits only after the sign: from_chars alone would take a second sign or stop early.
  if (b == e) return std::nullopt;
  for (const char* p = b; p < e; ++p)
    if (*p < '0' || *p > '9') return std::nullopt;
  // Reading into 64 bits lets "-2147483648" reach INT32_MIN after negation; digit runs too long
  // even for 64 bits fail in from_chars.
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(b, e, v);
  if (ec != std::errc() || end != e) return std::nullopt;
  if (negative) v = -v;
  // "3000000000" parses but is refused here.
  if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

uint16_t ScriptObjectId(const std::string& IdText) {
  const std::optional<int32_t> v = ParseScriptInteger(IdText);
  // Only the low 16 bits are kept: 65541 gives 5, and -1 gives 65535.
  return v ? static_cast<uint16_t>(static_cast<uint32_t>(*v) & 0xFFFFu) : 0;
}
