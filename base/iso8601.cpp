/*
 * Converts between a day-count value, days since 1899-12-30 with the time of day as a fraction,
 * and ISO 8601 text with a zone offset in minutes. Dates go through the civil-day functions
 * measured against BaseDays; the C library supplies only the current time and the local offset. A
 * negative value keeps its time as a positive amount past midnight, which EncodeDateTime and
 * DecodeDateTime both handle by sign. IsoToDateTimeZ first fills in the current local time and
 * sets Exists only when date and time parse.
 */
#include "base/iso8601.h"

#include <cmath>
#include <ctime>

namespace {

constexpr double UnixEpochDays = 25569.0;  // 1970-01-01 counted from 1899-12-30
constexpr int64_t MsPerDay = 86400000;

// Days from 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's civil algorithms).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Shifts the year to begin in March, putting the leap day last; era is floored division by 400
  // for negative years too.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the March-based year: March 1 is 0, February 29 is 365.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day count from 0000-03-01 to 1970-01-01, so that date gives 0.
  return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil: z = 0 gives year 1970, month 1, day 1.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// 1899-12-30 as days from 1970-01-01.
const int64_t BaseDays = DaysFromCivil(1899, 12, 30);

// The sign is dropped; every caller here passes a non-negative part.
std::string Pad(int v, int width) {
  std::string s = std::to_string(v < 0 ? -v : v);
  if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
  return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Unsigned decimal of 1..maxDigits digits at s[i]; i moves past it.
bool ReadNumber(const std::string& s, size_t& i, int maxDigits, int& out) {
  size_t start = i;
  int v = 0;
  while (i < s.size() && IsDigit(s[i]) && static_cast<int>(i - start) < maxDigits) v = v * 10 + (s[i++] - '0');
  // Fails on no digit or on a digit beyond maxDigits, so "12345" is not read as 1234 with a stray
  // 5.
  if (i == start || (i < s.size() && IsDigit(s[i]))) return false;
  out = v;
  return true;
}

// Strips every byte up to ' ', control characters included.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// "y-m-d" with "-" between the parts.
bool ReadDate(const std::string& text, TDateParts& p) {
  const std::string s = Trim(text);
  size_t i = 0;
  if (!ReadNumber(s, i, 4, p.Year) || i >= s.size() || s[i++] != '-') return false;
  if (!ReadNumber(s, i, 2, p.Month) || i >= s.size() || s[i++] != '-') return false;
  if (!ReadNumber(s, i, 2, p.Day) || i != s.size()) return false;
  // The day is checked against the month, so February 29 fails in a year that is not a leap year.
  return p.Year >= 1 && p.Month >= 1 && p.Month <= 12 && p.Day >= 1 && p.Day <= DaysInMonth(p.Year, p.Month);
}

// "h:m", "h:m:s" or "h:m:s.ms" with ":" between the parts.
bool ReadTime(const std::string& text, TDateParts& p) {
  const std::string s = Trim(text);
  size_t i = 0;
  // Seconds and milliseconds are 0 when the text omits them.
  p.Second = p.Ms = 0;
  if (!ReadNumber(s, i, 2, p.Hour) || i >= s.size() || s[i++] != ':') return false;
  if (!ReadNumber(s, i, 2, p.Minute)) return false;
  if (i < s.size()) {
    if (s[i++] != ':' || !ReadNumber(s, i, 2, p.Second)) return false;
    // One to three digits read as an integer, so ".5" is 5 ms, not 500.
    if (i < s.size() && (s[i++] != '.' || !ReadNumber(s, i, 3, p.Ms))) return false;
  }
  // A leap second 60 is refused.
  return i == s.size() && p.Hour < 24 && p.Minute < 60 && p.Second < 60;
}

// "+hh:mm", "+hhmm" or "+hh" (or "-"): the offset in minutes.
bool ReadZone(const std::string& z, int16_t& minutes) {
  // Accepts lengths 3 ("+hh"), 5 ("+hhmm") and 6 ("+hh:mm"); "-05:30" gives -330.
  if (z.size() < 3 || (z[0] != '+' && z[0] != '-')) return false;
  int hh = 0, mm = 0;
  size_t i = 1;
  if (!IsDigit(z[1]) || !IsDigit(z[2])) return false;
  hh = (z[1] - '0') * 10 + (z[2] - '0');
  i = 3;
  if (i < z.size() && z[i] == ':') {
    ++i;
    if (z.size() != 6) return false;
  } else if (z.size() != 3 && z.size() != 5) {
    return false;
  }
  if (i < z.size()) {
    if (!IsDigit(z[i]) || !IsDigit(z[i + 1])) return false;
    mm = (z[i] - '0') * 10 + (z[i + 1] - '0');
  }
  if (hh > 23 || mm > 59) return false;
  const int v = hh * 60 + mm;
  minutes = static_cast<int16_t>(z[0] == '-' ? -v : v);
  return true;
}

}  // namespace

// tm_gmtoff is seconds east of UTC, so UTC+2 gives 120; a failing localtime_r gives 0.
int16_t LocalBiasMinutes() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) return 0;
  return static_cast<int16_t>(local.tm_gmtoff / 60);
}

// The offset is added to the Unix seconds, so the value is local wall-clock time: 86400 s at
// offset 0 gives 25570.0.
double NowLocal() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  long offset = 0;
  if (localtime_r(&now, &local)) offset = local.tm_gmtoff;
  return (static_cast<double>(now) + static_cast<double>(offset)) / 86400.0 + UnixEpochDays;
}

TDateTimeZ NowZ() {
  TDateTimeZ z;
  z.DateTime = NowLocal();
  z.TimeZone = LocalBiasMinutes();
  z.Exists = true;
  return z;
}

bool DecodeDateTime(double dt, TDateParts& p) {
  // Years 1..9999 lie within about ±3 million days of the base date.
  if (!std::isfinite(dt) || dt < -693594.0 || dt >= 2958466.0) return false;
  double days = std::trunc(dt);
  // The fraction is rounded to whole milliseconds; a fraction just short of 1 rounds to a full
  // day, which moves to the next day away from zero.
  int64_t ms = std::llround(std::fabs(dt - days) * static_cast<double>(MsPerDay));
  if (ms >= MsPerDay) {  // rounding reached the next midnight
    ms -= MsPerDay;
    days += dt < 0 ? -1.0 : 1.0;
  }
  int y, m, d;
  CivilFromDays(BaseDays + static_cast<int64_t>(days), y, m, d);
  if (y < 1 || y > 9999) return false;
  p.Year = y;
  p.Month = m;
  p.Day = d;
  p.Hour = static_cast<int>(ms / 3600000);
  p.Minute = static_cast<int>(ms / 60000 % 60);
  p.Second = static_cast<int>(ms / 1000 % 60);
  p.Ms = static_cast<int>(ms % 1000);
  return true;
}

bool EncodeDateTime(const TDateParts& p, double& dt) {
  if (p.Year < 1 || p.Year > 9999 || p.Month < 1 || p.Month > 12 || p.Day < 1 ||
      p.Day > DaysInMonth(p.Year, p.Month) || p.Hour < 0 || p.Hour > 23 || p.Minute < 0 || p.Minute > 59 ||
      p.Second < 0 || p.Second > 59 || p.Ms < 0 || p.Ms > 999)
    return false;
  // The day after the base at 06:00 gives 1 + 0.25 = 1.25; the day before it at 06:00 gives -1 -
  // 0.25 = -1.25.
  const double days = static_cast<double>(DaysFromCivil(p.Year, p.Month, p.Day) - BaseDays);
  const double time =
      static_cast<double>(p.Hour * 3600000 + p.Minute * 60000 + p.Second * 1000 + p.Ms) / static_cast<double>(MsPerDay);
  dt = days >= 0 ? days + time : days - time;
  return true;
}

double DateTimeZToLocal(const TDateTimeZ& z, int16_t localBias) {
  // A missing value reads as now.
  if (!z.Exists) return NowLocal();
  // Text at +00:00 read in a +120 zone moves 120/1440 of a day, two hours, later.
  const auto diff = static_cast<int16_t>(localBias - z.TimeZone);
  return z.DateTime + diff / 1440.0;
}

double DateTimeZToLocal(const TDateTimeZ& z) { return DateTimeZToLocal(z, LocalBiasMinutes()); }

std::string DateTimeZToIso(const TDateTimeZ& z) {
  TDateParts p;
  if (!z.Exists || !DecodeDateTime(z.DateTime, p)) return {};
  std::string s = Pad(p.Year, 4) + "-" + Pad(p.Month, 2) + "-" + Pad(p.Day, 2) + "T" + Pad(p.Hour, 2) + ":" +
                  Pad(p.Minute, 2) + ":" + Pad(p.Second, 2);
  // Offset 0 is written as "Z", others as ±hh:mm; milliseconds are not written.
  if (z.TimeZone == 0) return s + "Z";
  const int tz = z.TimeZone < 0 ? -static_cast<int>(z.TimeZone) : z.TimeZone;
  return s + (z.TimeZone > 0 ? "+" : "-") + Pad(tz / 60, 2) + ":" + Pad(tz % 60, 2);
}

void IsoToDateTimeZ(const std::string& text, TDateTimeZ& z, int16_t localBias) {
  // Defaults come first, so each early return leaves the current local time, the given bias and
  // Exists false.
  z.DateTime = NowLocal();
  z.TimeZone = localBias;
  z.Exists = false;
  if (text.empty()) return;
  std::string s = text;
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  const size_t t = s.find('t');
  TDateParts p;
  // With no 't', find gives npos and substr takes the whole text as the date.
  if (!ReadDate(s.substr(0, t), p)) return;
  double date = 0.0;
  if (!EncodeDateTime(p, date)) return;
  const std::string timePart = t == std::string::npos ? std::string() : s.substr(t + 1);
  if (timePart.empty()) {
    z.DateTime = date;
    return;
  }
  // The zone starts at 'z', else the first '+', else the first '-'; the date is already cut off,
  // so a '-' here can only be a sign.
  size_t zone = timePart.find('z');
  if (zone == std::string::npos) zone = timePart.find('+');
  if (zone == std::string::npos) zone = timePart.find('-');
  if (!ReadTime(timePart.substr(0, zone), p)) return;
  if (!EncodeDateTime(p, date)) return;
  z.DateTime = date;
  // An unreadable zone keeps the local bias rather than failing the parse.
  if (zone != std::string::npos) {
    const std::string zoneText = timePart.substr(zone);
    int16_t minutes = 0;
    if (zoneText == "z")
      z.TimeZone = 0;
    else if (ReadZone(zoneText, minutes))
      z.TimeZone = minutes;
  }
  z.Exists = true;
}

void IsoToDateTimeZ(const std::string& s, TDateTimeZ& z) { IsoToDateTimeZ(s, z, LocalBiasMinutes()); }
