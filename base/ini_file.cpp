/*
 * Keeps an ini text as a vector of lines, each with its body and its own ending, plus any leading
 * UTF-8 BOM. Parse checks the bytes once and splits them. Every query and change then reparses
 * lines on demand with ParseLine, so no index of sections or keys is stored that Set or
 * EraseSection could leave stale. FindSection and SectionEnd bound a section, Get, KeyCount and
 * Set work within those bounds, and Text joins BOM, bodies and endings back into bytes.
 */
#include "base/ini_file.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// ASCII only: the bytes of multi-byte UTF-8 characters compare exactly, so names that differ only
// in non-ASCII case stay distinct.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Tab passes because it counts as a blank; DEL and the other C0 bytes are refused, while bytes
// from 0x80 up are left to the UTF-8 check.
bool IsControl(unsigned char c) { return (c < 0x20 && c != '\t') || c == 0x7F; }

// Length of the UTF-8 sequence at s[i], or 0 when it is malformed (overlong forms, surrogates and
// values beyond U+10FFFF included).
size_t Utf8Length(std::string_view s, size_t i) {
  const auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  size_t len;
  uint32_t cp;
  uint32_t min;
  // The lead byte fixes the length and the smallest code point that needs it; a continuation byte
  // or a byte from 0xF8 up as lead is malformed.
  if ((b0 & 0xE0) == 0xC0) { len = 2; cp = b0 & 0x1F; min = 0x80; }
  else if ((b0 & 0xF0) == 0xE0) { len = 3; cp = b0 & 0x0F; min = 0x800; }
  else if ((b0 & 0xF8) == 0xF0) { len = 4; cp = b0 & 0x07; min = 0x10000; }
  else return 0;
  // A sequence cut off at the end of the text.
  if (s.size() - i < len) return 0;
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // C0 80 decodes to 0, below 0x80, an overlong form; ED A0 80 decodes to 0xD800, a surrogate;
  // both give 0.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

bool ValidUtf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const size_t n = Utf8Length(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Text that a single line of the file can carry unchanged.
bool LineSafe(std::string_view s) {
  for (char c : s)
    if (IsControl(static_cast<unsigned char>(c))) return false;
  return ValidUtf8(s);
}

}  // namespace

// Checks run cheapest first: size, a UTF-16 byte order mark, NUL, then UTF-8 once the BOM is set
// aside.
std::optional<TIniText> TIniText::Parse(std::string_view bytes, std::string* why) {
  auto fail = [why](const char* reason) -> std::optional<TIniText> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (bytes.size() > MaxBytes) return fail("it is larger than 1 MiB");
  // UTF-32 little-endian also begins with FF FE, so one message covers both.
  if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
    return fail("it is UTF-16 or UTF-32 text");
  if (bytes.find('\0') != std::string_view::npos) return fail("it holds NUL bytes");
  TIniText ini;
  if (bytes.substr(0, Utf8Bom.size()) == Utf8Bom) {
    ini.FBom = std::string(Utf8Bom);
    bytes.remove_prefix(Utf8Bom.size());
  }
  if (!ValidUtf8(bytes)) return fail("it holds bytes that are not UTF-8 text");
  // A "\r\n" ending is kept as such, so Text reproduces mixed endings. A final newline gives no
  // empty last line, and empty input gives no lines.
  while (!bytes.empty()) {
    const size_t nl = bytes.find('\n');
    std::string_view body = bytes.substr(0, nl);
    std::string ending;
    if (nl == std::string_view::npos) {
      bytes = {};
    } else {
      bytes.remove_prefix(nl + 1);
      ending = "\n";
      if (!body.empty() && body.back() == '\r') {
        body.remove_suffix(1);
        ending = "\r\n";
      }
    }
    // The check runs after the ending is split off, so '\r' is accepted only right before '\n'.
    for (char c : body)
      if (IsControl(static_cast<unsigned char>(c))) return fail("it holds control characters");
    ini.FLines.push_back(TLine{std::string(body), std::move(ending)});
  }
  return ini;
}

// "  [ Main ] x" gives Section "Main", text after ']' being ignored; a missing ']' makes the rest
// of the line the name. "a = \" b \"" gives Key "a" with value " b "; "=x" and lines without '='
// are Other.
TIniText::TParsed TIniText::ParseLine(std::string_view body) {
  TParsed p;
  const std::string_view t = Trim(body);
  if (t.empty() || t.front() == ';') return p;
  if (t.front() == '[') {
    std::string_view name = t.substr(1);
    const size_t close = name.find(']');
    if (close != std::string_view::npos) name = name.substr(0, close);
    p.Kind = TKind::Section;
    p.Name = std::string(Trim(name));
    return p;
  }
  const size_t eq = t.find('=');
  if (eq == std::string_view::npos) return p;
  const std::string_view name = Trim(t.substr(0, eq));
  if (name.empty()) return p;
  std::string_view value = Trim(t.substr(eq + 1));
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  p.Kind = TKind::Key;
  p.Name = std::string(name);
  p.Value = std::string(value);
  return p;
}

// A linear scan that reparses each line; the first match wins, so later copies of a section are
// invisible to Get and Set.
size_t TIniText::FindSection(std::string_view section) const {
  for (size_t i = 0; i < FLines.size(); ++i) {
    const TParsed p = ParseLine(FLines[i].Body);
    if (p.Kind == TKind::Section && SameName(p.Name, section)) return i;
  }
  return std::string::npos;
}

// Comments and blank lines before the next header belong to this section.
size_t TIniText::SectionEnd(size_t header) const {
  size_t i = header + 1;
  while (i < FLines.size() && ParseLine(FLines[i].Body).Kind != TKind::Section) ++i;
  return i;
}

std::optional<std::string> TIniText::Get(std::string_view section, std::string_view key) const {
  // Names are trimmed here, while Set refuses names with blanks around them.
  const size_t h = FindSection(Trim(section));
  if (h == std::string::npos) return std::nullopt;
  const size_t end = SectionEnd(h);
  for (size_t i = h + 1; i < end; ++i) {
    TParsed p = ParseLine(FLines[i].Body);
    if (p.Kind == TKind::Key && SameName(p.Name, Trim(key))) return std::move(p.Value);
  }
  return std::nullopt;
}

bool TIniText::HasSection(std::string_view section) const { return FindSection(Trim(section)) != std::string::npos; }

size_t TIniText::KeyCount(std::string_view section) const {
  const size_t h = FindSection(Trim(section));
  if (h == std::string::npos) return 0;
  size_t n = 0;
  const size_t end = SectionEnd(h);
  // The bool adds 1 for each key line, duplicates included.
  for (size_t i = h + 1; i < end; ++i) n += ParseLine(FLines[i].Body).Kind == TKind::Key;
  return n;
}

// New lines take the ending of the first line that has one, so a CRLF file stays CRLF; an empty
// text or one unterminated line gives "\n".
std::string TIniText::NewLineEnding() const {
  for (const TLine& l : FLines)
    if (!l.Ending.empty()) return l.Ending;
  return "\n";
}

bool TIniText::Set(std::string_view section, std::string_view key, std::string_view value) {
  // Names must read back as themselves: no blanks around them, nothing that ends or starts another
  // kind of line.
  if (section.empty() || key.empty() || Trim(section) != section || Trim(key) != key) return false;
  if (!LineSafe(section) || !LineSafe(key) || !LineSafe(value)) return false;
  if (section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
      key.front() == ';' || key.front() == '[')
    return false;
  // A value that reading would change (blanks around it, or a pair of enclosing quotes) is quoted.
  std::string text(value);
  // Value " x" is written as "\" x\"", and "\"q\"" as "\"\"q\"\"", so ParseLine strips exactly the
  // added pair.
  if (Trim(value) != value || (value.size() >= 2 && value.front() == '"' && value.back() == '"'))
    text = "\"" + text + "\"";
  const std::string line = std::string(key) + "=" + text;
  const std::string nl = NewLineEnding();

  const size_t h = FindSection(section);
  if (h == std::string::npos) {
    // An unterminated last line gets an ending first, or the new header would be glued onto it.
    if (!FLines.empty() && FLines.back().Ending.empty()) FLines.back().Ending = nl;
    FLines.push_back(TLine{"[" + std::string(section) + "]", nl});
    FLines.push_back(TLine{line, nl});
    return true;
  }
  const size_t end = SectionEnd(h);
  // Starting at the header puts a key of an empty section right under it; trailing comments and
  // blank lines stay after the new key.
  size_t lastKey = h;
  for (size_t i = h + 1; i < end; ++i) {
    const TParsed p = ParseLine(FLines[i].Body);
    if (p.Kind != TKind::Key) continue;
    if (SameName(p.Name, key)) {
      FLines[i].Body = line;  // its line ending stays
      return true;
    }
    lastKey = i;
  }
  // A new key goes right after the section's last key (or its header).
  if (FLines[lastKey].Ending.empty()) FLines[lastKey].Ending = nl;
  FLines.insert(FLines.begin() + static_cast<std::ptrdiff_t>(lastKey) + 1, TLine{line, nl});
  return true;
}

void TIniText::EraseSection(std::string_view section) {
  // FindSection finds only the first copy, so it loops until none is left, each pass removing a
  // header and its lines up to the next header.
  for (size_t h = FindSection(Trim(section)); h != std::string::npos; h = FindSection(Trim(section)))
    FLines.erase(FLines.begin() + static_cast<std::ptrdiff_t>(h), FLines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(h)));
}

// Nothing is normalized: a TIniText left unchanged gives back the parsed bytes exactly, BOM
// included.
std::string TIniText::Text() const {
  std::string out = FBom;
  for (const TLine& l : FLines) {
    out += l.Body;
    out += l.Ending;
  }
  return out;
}
