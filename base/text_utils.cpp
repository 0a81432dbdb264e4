/*
 * Number-to-text conversion built on std::to_chars, so the output never depends on the process
 * locale, with angle wrapping, truncation, token splitting, and size and duration text.
 * FormatFixed does its own decimal rounding on a 15-digit scientific text; HeadingToText,
 * FloatToText1, FloatToText3 and FormatByteSize build on it, and each formatter of a double
 * answers non-finite values with NonFiniteText.
 */
#include "base/text_utils.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

std::string NonFiniteText(double a) {
  if (std::isnan(a)) return "NAN";
  return a < 0 ? "-INF" : "INF";
}

// Two-digit (at least) zero-padded decimal text.
std::string Pad2(int64_t v) {
  // std::to_string of a negative value keeps its '-'.
  std::string s = std::to_string(v);
  if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
  return s;
}

}  // namespace

// 370 gives 10; -720 gives 360 + (-0) = 360; anything within 1e-13 of zero gives 0.
double WrapAngle360(double a) {
  if (!std::isfinite(a)) return 0.0;
  double r;
  // fmod is exact, so it equals A - 360 * (Trunc(A) div 360) without overflowing for large A.
  if (a > 1.0e-13)
    r = std::fmod(a, 360.0);
  else if (a < -1.0e-13)
    r = 360.0 + std::fmod(a, 360.0);
  else
    return 0.0;
  // Rounding to 13 decimals removes the tiny remainder fmod can leave for a value like 0.1 + 720.
  return std::round(r * 1.0e13) / 1.0e13;
}

std::string HeadingToText(double a) {
  if (!std::isfinite(a)) return NonFiniteText(a);
  // Adding 0.05 then flooring rounds half up: 12.36 becomes 12.41, floored to 124 tenths, "12.4";
  // 359.97 becomes 0.02, "0.0".
  double v = a >= 359.95 ? a - 359.95 : a + 0.05;
  double tenths = std::floor(v * 10.0);
  // Tenths this large would not fit the integer conversion below.
  if (std::fabs(tenths) >= 1.0e15) return FormatFixed(tenths / 10.0, 1);
  int64_t n = static_cast<int64_t>(tenths);
  bool neg = n < 0;
  uint64_t m = neg ? static_cast<uint64_t>(-n) : static_cast<uint64_t>(n);
  return std::string(neg ? "-" : "") + std::to_string(m / 10) + "." + std::to_string(m % 10);
}

int64_t TruncToInt(double a) {
  if (std::isnan(a)) return 0;
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (a >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (a <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(a);
}

std::string RoundToText(double a) {
  if (!std::isfinite(a)) return NonFiniteText(a);
  double r = std::round(a);  // halves away from zero ...
  // 2.5 rounds to 3, which is odd, so it steps back to 2; -2.5 goes from -3 to -2; 3.5 stays 4.
  if (std::fabs(a - std::trunc(a)) == 0.5 && std::fmod(r, 2.0) != 0.0) r -= std::copysign(1.0, a);  // ... then to even
  // -0.4 rounds to -0, which the addition turns into +0.
  r += 0.0;  // no "-0"
  char buf[400];
  // 400 bytes holds the integer digits of the largest finite double.
  auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, 0);
  return std::string(buf, res.ptr);
}

std::string FormatFixed(double a, int decimals) {
  if (!std::isfinite(a)) return NonFiniteText(a);
  if (decimals < 0) decimals = 0;
  if (decimals > 17) decimals = 17;
  // 15 significant digits first (what the value "is" in decimal), then round that text half away
  // from zero, so 0.15 gives 0.2 although the double lies just below 0.15.
  char buf[64];
  // The magnitude only; the sign is put back at the end.
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(a), std::chars_format::scientific, 14);
  std::string sci(buf, res.ptr);  // d.dddddddddddddde±x
  size_t e = sci.find('e');
  int exp = 0;
  // from_chars does not accept a leading '+', so it is stepped over.
  std::from_chars(sci.data() + e + (sci[e + 1] == '+' ? 2 : 1), sci.data() + sci.size(), exp);
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (sci[i] != '.') digits += sci[i];
  // digits represent 0.d1d2... x 10^(exp+1); intDigits = exp + 1 digits before the point.
  int intDigits = exp + 1;
  // Build a plain fixed string with enough digits: integer part and fraction.
  std::string intPart, frac;
  if (intDigits <= 0) {
    intPart = "0";
    // 0.00123 has exp -3, so intDigits -2 puts "00" before the digits.
    frac = std::string(-intDigits, '0') + digits;
  } else if (intDigits >= static_cast<int>(digits.size())) {
    // 1.5e20 has 21 integer digits but only 15 known, so zeros fill the rest.
    intPart = digits + std::string(intDigits - digits.size(), '0');
  } else {
    intPart = digits.substr(0, intDigits);
    frac = digits.substr(intDigits);
  }
  // Padding makes frac[decimals], the deciding digit, always exist.
  if (frac.size() < static_cast<size_t>(decimals) + 1) frac.append(decimals + 1 - frac.size(), '0');
  // 0.15 with one decimal: frac "150000000000000", frac[1] is '5', so "01" rounds up to "02" and
  // gives "0.2".
  bool roundUp = frac[decimals] >= '5';
  std::string num = intPart + frac.substr(0, decimals);  // all digits, point implied
  if (roundUp) {
    int i = static_cast<int>(num.size()) - 1;
    while (i >= 0 && num[i] == '9') num[i--] = '0';
    if (i >= 0)
      ++num[i];
    else
      num.insert(0, "1");
  }
  std::string ip = num.substr(0, num.size() - decimals);
  std::string fp = num.substr(num.size() - decimals);
  // -0.04 with one decimal rounds to all zeros and is printed without a sign.
  bool zero = ip.find_first_not_of('0') == std::string::npos && fp.find_first_not_of('0') == std::string::npos;
  std::string out = (a < 0 && !zero) ? "-" : "";
  out += ip;
  if (decimals > 0) out += "." + fp;
  return out;
}

std::string FloatToText1(double a) { return FormatFixed(a, 1); }

std::string FloatToText3(double a) {
  std::string s = FormatFixed(a, 3);
  size_t dot = s.find('.');
  if (dot == std::string::npos) return s;  // NAN, INF
  while (s.size() > dot + 2 && s.back() == '0') s.pop_back();
  if (s == "-0.0") s = "0.0";
  return s;
}

// With ',' as separator "1.5" becomes "1,5"; with '.' "1,5" becomes "1.5".
std::string FixDecimalSeparator(const std::string& s, char separator) {
  std::string r = s;
  for (char& c : r) {
    if (separator != '.') {
      if (c == '.') c = separator;
    } else if (c == ',') {
      c = '.';
    }
  }
  return r;
}

bool IsNaNValue(double a) { return std::isnan(a); }

void NextToken(char sep, std::string& s, std::string& token) {
  size_t p = s.find(sep);
  // The last token keeps its surrounding blanks, since it is not trimmed.
  if (p == std::string::npos) {
    token = s;
    s.clear();
    return;
  }
  size_t b = 0, e = p;
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  token = s.substr(b, e - b);
  s.erase(0, p + 1);
}

std::string FormatByteSize(bool showBytes, int64_t size) {
  std::string text;
  // Decimal thresholds with binary divisors: 1000 bytes gives "0.98 KB", 1500 gives "1.46 KB".
  if (size > 999999999)
    text = FormatFixed(static_cast<double>(size) / 1073741824.0, 2) + " GB";
  else if (size > 999999)
    text = FormatFixed(static_cast<double>(size) / 1048576.0, 2) + " MB";
  else if (size > 999)
    text = FormatFixed(static_cast<double>(size) / 1024.0, 2) + " KB";
  else
    return std::to_string(size) + " Bytes";
  if (showBytes) text += " (" + std::to_string(size) + " Bytes)";
  return text;
}

// Milliseconds are truncated to whole seconds.
std::string FormatDuration(int64_t ms) {
  if (ms < 0) ms = 0;
  int64_t s = ms / 1000;
  // 3 600 000 ms is 3600 s, h 1, m 0, "01:00:00"; 61 000 ms gives "00:01:01".
  if (ms > 3599999) {
    int64_t h = s / 3600, m = s / 60 - 60 * h;
    return Pad2(h) + ":" + Pad2(m) + ":" + Pad2(s - 60 * m - 3600 * h);
  }
  if (ms > 59999) {
    int64_t m = s / 60;
    return "00:" + Pad2(m) + ":" + Pad2(s - 60 * m);
  }
  return "00:00:" + Pad2(s);
}
