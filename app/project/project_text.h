#pragma once
// What of a text a project file holds: UTF-8 that XML 1.0 can carry. The writer escapes by these
// rules and the reader cleans by them, so that a text read is the text a save writes back.
#include <cstddef>
#include <cstdint>
#include <string>

enum class TXmlUnit : uint8_t {
  Keep,     // a character XML can carry
  Drop,     // a control character other than tab, line feed and carriage return; U+FFFE, U+FFFF
  Replace,  // a byte that is not UTF-8: U+FFFD stands for it
};

// The unit of text that starts at p[i] (i < n), and its length in bytes.
inline TXmlUnit NextXmlUnit(const unsigned char* p, size_t n, size_t i, size_t& len) {
  const unsigned char c = p[i];
  len = 1;
  if (c < 0x80) return c >= 0x20 || c == '\t' || c == '\n' || c == '\r' ? TXmlUnit::Keep : TXmlUnit::Drop;
  // A multi-byte sequence: its length and the smallest code point it may hold.
  size_t need = 0;
  uint32_t cp = 0, min = 0;
  if (c >= 0xC2 && c <= 0xDF) need = 2, cp = c & 0x1F, min = 0x80;
  else if (c >= 0xE0 && c <= 0xEF) need = 3, cp = c & 0x0F, min = 0x800;
  else if (c >= 0xF0 && c <= 0xF4) need = 4, cp = c & 0x07, min = 0x10000;
  if (need == 0 || i + need > n) return TXmlUnit::Replace;
  for (size_t k = 1; k < need; ++k) {
    if ((p[i + k] & 0xC0) != 0x80) return TXmlUnit::Replace;
    cp = (cp << 6) | (p[i + k] & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return TXmlUnit::Replace;
  len = need;
  return cp == 0xFFFE || cp == 0xFFFF ? TXmlUnit::Drop : TXmlUnit::Keep;
}

// What cleaning changed.
struct TXmlTextFix {
  bool Dropped = false;   // control characters were removed
  bool Replaced = false;  // bytes that are not UTF-8 became U+FFFD
};

// `s` as a project file holds it.
inline TXmlTextFix MakeXmlText(std::string& s) {
  TXmlTextFix fix;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t i = 0, len = 0;
  while (i < n && NextXmlUnit(p, n, i, len) == TXmlUnit::Keep) i += len;
  if (i == n) return fix;
  std::string out(s, 0, i);
  while (i < n) {
    switch (NextXmlUnit(p, n, i, len)) {
      case TXmlUnit::Keep: out.append(s, i, len); break;
      case TXmlUnit::Drop: fix.Dropped = true; break;
      case TXmlUnit::Replace:
        fix.Replaced = true;
        out += "\xEF\xBF\xBD";
        break;
    }
    i += len;
  }
  s = std::move(out);
  return fix;
}
