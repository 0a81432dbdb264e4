/*
 * Reads and writes route files, one way point per tab-separated line. ParseRouteFile first turns
 * the raw bytes into UTF-8 through DecodeRouteText. It then cuts the text into lines and fields
 * and reads eight numbers per line through ParseNumber, followed by an optional delay and script.
 * The caller's points are replaced only after every line has been read. FormatRouteFile goes the
 * other way: it numbers the points from 1, and each error it or the reader reports names the line
 * or point and the field, counted from 1.
 */
#include "engine/route/route_file.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "base/text_utils.h"

namespace {

// Unicode code points of the Windows-1252 bytes 0x80..0x9F; the five holes keep their own value.
constexpr char32_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The range of the code point picks 1 to 4 bytes; for example 0xE9 lies between 0x80 and 0x800, so
// it gives two bytes: 0xC0|(0xE9>>6) = 0xC3 and 0x80|(0xE9&0x3F) = 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The lead byte sets how many continuation bytes follow; leads 0xC0, 0xC1 and 0xF5 and above are
// refused at once.
bool ValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n;
    char32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 1, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // Each continuation byte must start with the bits 10 and adds six bits to the code point. A
    // sequence cut off by the end of the text fails.
    for (size_t k = 1; k <= n; ++k) {
      if (i + k >= s.size()) return false;
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // No overlong forms, no surrogates, nothing above U+10FFFF.
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    // This skips the lead byte and its n continuation bytes.
    i += n + 1;
  }
  return true;
}

// Every byte becomes exactly one code point, so this decoding never fails. Bytes 0x80..0x9F go
// through the table and all other bytes keep their value.
std::string From1252(std::string_view s) {
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    AppendUtf8(out, c >= 0x80 && c < 0xA0 ? kHigh1252[c - 0x80] : char32_t(c));
  }
  return out;
}

// Units are read two bytes at a time in the given byte order, and an odd last byte is dropped. A
// high surrogate followed by a low one joins into one code point; for example 0xD83D then 0xDE00
// gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
std::string FromUtf16(std::string_view s, bool bigEndian) {
  std::string out;
  out.reserve(s.size());
  auto unit = [&](size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(s[i]), b = static_cast<unsigned char>(s[i + 1]);
    return bigEndian ? char32_t(a << 8 | b) : char32_t(b << 8 | a);
  };
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    char32_t u = unit(i);
    // The check on i + 3 makes sure a second unit exists before it is read.
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < s.size()) {
      const char32_t lo = unit(i + 2);
      if (lo >= 0xDC00 && lo <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        i += 2;
        continue;
      }
    }
    if (u >= 0xD800 && u <= 0xDFFF) u = 0xFFFD;  // a lone surrogate
    AppendUtf8(out, u);
  }
  return out;
}

// Control characters count as blank along with the space, so trimming removes them too.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

enum class TNumber { Ok, NotANumber, OutOfRange };

// A decimal number: sign, digits, one decimal point ('.' or ','), exponent. No "inf", "nan" or
// hexadecimal, which the number reader alone would take.
TNumber ParseNumber(std::string_view text, double& out) {
  std::string s = FixDecimalSeparator(std::string(text), '.');
  // std::from_chars does not accept a leading '+', so it is dropped here first.
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  if (s.empty()) return TNumber::NotANumber;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return TNumber::NotANumber;
  double v = 0.0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // Text left unread counts as not a number; for example "1-2" passes the character check, but the
  // reader stops at the '-'.
  if (r.ptr != s.data() + s.size()) return TNumber::NotANumber;
  if (r.ec == std::errc::result_out_of_range) return TNumber::OutOfRange;
  if (r.ec != std::errc()) return TNumber::NotANumber;
  if (!(std::fabs(v) <= MaxRouteNumber)) return TNumber::OutOfRange;
  out = v;
  return TNumber::Ok;
}

// Fields of one line, split at TAB. Each is trimmed except a last one with no TAB after it.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t from = 0;
  for (;;) {
    const size_t tab = line.find('\t', from);
    if (tab == std::string_view::npos) {
      // The last field is kept untrimmed, so a script at the end of the line keeps its spaces.
      fields.push_back(line.substr(from));
      return fields;
    }
    fields.push_back(Trimmed(line.substr(from, tab - from)));
    from = tab + 1;
  }
}

// Error messages show at most the first 40 bytes of a field, followed by "...".
std::string Quoted(std::string_view s) {
  constexpr size_t MaxShown = 40;
  std::string r = "\"";
  r += s.size() > MaxShown ? std::string(s.substr(0, MaxShown)) + "..." : std::string(s);
  return r + "\"";
}

}  // namespace

// Byte order marks for UTF-16 are looked at first. Otherwise a UTF-8 mark is dropped, and text
// that is not valid UTF-8 is read as Windows-1252, so plain ASCII passes through unchanged.
std::string DecodeRouteText(std::string_view Bytes) {
  if (Bytes.size() >= 2 && static_cast<unsigned char>(Bytes[0]) == 0xFF && static_cast<unsigned char>(Bytes[1]) == 0xFE)
    return FromUtf16(Bytes.substr(2), false);
  if (Bytes.size() >= 2 && static_cast<unsigned char>(Bytes[0]) == 0xFE && static_cast<unsigned char>(Bytes[1]) == 0xFF)
    return FromUtf16(Bytes.substr(2), true);
  if (Bytes.size() >= 3 && Bytes.substr(0, 3) == "\xEF\xBB\xBF") Bytes.remove_prefix(3);
  if (ValidUtf8(Bytes)) return std::string(Bytes);
  return From1252(Bytes);
}

// Any other text gives 0, meaning no stop, instead of an error: "1500" gives 1500, while "1.5",
// "-3" and values above UINT32_MAX give 0.
uint32_t ParseRouteDelay(std::string_view Text) {
  std::string_view s = Trimmed(Text);
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return 0;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;  // a sign, a fraction or anything else
    v = v * 10 + uint64_t(c - '0');
    if (v > UINT32_MAX) return 0;
  }
  return static_cast<uint32_t>(v);
}

bool ParseRouteFile(std::string_view Bytes, std::vector<uRoute::TPnt>& Points, std::string& Error) {
  const std::string text = DecodeRouteText(Bytes);
  std::vector<uRoute::TPnt> read;
  std::string_view rest = text;
  int lineNo = 0;
  while (!rest.empty()) {
    // Lines end with CR LF, LF or CR.
    const size_t end = rest.find_first_of("\r\n");
    std::string_view line = rest.substr(0, end);
    if (end == std::string_view::npos) {
      rest = {};
    } else {
      const size_t skip = rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n' ? 2 : 1;
      rest.remove_prefix(end + skip);
    }
    ++lineNo;
    // Blank lines still count towards the line numbers.
    if (Trimmed(line).empty()) continue;
    // The limit is checked before a line is parsed, so the first point too many is reported at its
    // own line.
    if (read.size() == MaxRoutePoints) {
      Error = "line " + std::to_string(lineNo) + ": more than " + std::to_string(MaxRoutePoints) + " points";
      return false;
    }
    const std::vector<std::string_view> f = SplitFields(line);
    double v[8];
    for (int k = 0; k < 8; ++k) {
      // Field 1, the point number, is never read.
      const size_t field = size_t(k) + 1;  // fields 2..9, counted from 0
      if (field >= f.size()) {
        Error = "line " + std::to_string(lineNo) + ": field " + std::to_string(field + 1) + " is missing";
        return false;
      }
      const TNumber got = ParseNumber(Trimmed(f[field]), v[k]);
      if (got != TNumber::Ok) {
        Error = "line " + std::to_string(lineNo) + ", field " + std::to_string(field + 1) + ": " + Quoted(f[field]) +
                (got == TNumber::OutOfRange ? " is out of range" : " is not a number");
        return false;
      }
    }
    uRoute::TPnt p;
    p.Src = {v[0], v[1], v[2]};
    p.Dst = {v[3], v[4], v[5]};
    p.AngH = v[6];
    p.AngV = v[7];
    // The delay and the script are optional; a missing delay means no stop.
    p.Delay = f.size() > 9 ? ParseRouteDelay(f[9]) : 0;
    if (f.size() > 10) p.Script = std::string(f[10]);
    read.push_back(std::move(p));
  }
  // Points is only assigned here, so it is left as it was whenever the file fails.
  Points = std::move(read);
  return true;
}

bool FormatRouteFile(const std::vector<const uRoute::TPnt*>& Points, std::string& Text, std::string& Error) {
  std::string out;
  int n = 0;
  for (const uRoute::TPnt* p : Points) {
    ++n;
    const double values[8] = {p->Src.X, p->Src.Y, p->Src.Z, p->Dst.X, p->Dst.Y, p->Dst.Z, p->AngH, p->AngV};
    // This check runs before the point is written, and the negated comparison also fails for NaN.
    for (double x : values)
      if (!(std::fabs(x) <= MaxRouteNumber)) {
        Error = "point " + std::to_string(n) + " has a value that is not a number or too large";
        return false;
      }
    out += std::to_string(n);
    for (int k = 0; k < 6; ++k) out += '\t' + FloatToText1(values[k]);
    out += '\t' + HeadingToText(p->AngH);
    out += '\t' + FloatToText1(p->AngV);
    out += '\t' + std::to_string(p->Delay);
    out += '\t';
    // Tabs and line breaks in a script become spaces, so the script stays one last field on one
    // line.
    for (char c : p->Script) out += (c == '\t' || c == '\r' || c == '\n') ? ' ' : c;
    out += "\r\n";
  }
  Text = std::move(out);
  return true;
}
