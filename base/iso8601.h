#pragma once
// Date and time with the zone it was taken in, and its ISO 8601 text ("2014-03-07T09:05:03+01:00").
// Project and library files store the text with the writer's zone; the panels show local time.
// Dates are days since 1899-12-30 with the time of day as the fraction (for days before that date
// the fraction still counts forwards from midnight, as the stored files expect).
#include <cstdint>
#include <string>

struct TDateTimeZ {
  double DateTime = 0.0;  // days since 1899-12-30, fraction = time of day, local to TimeZone
  int16_t TimeZone = 0;   // offset from UTC in minutes, positive east of Greenwich
  bool Exists = false;    // false: there is no time
};

// The current offset of local time from UTC in minutes, positive east (daylight saving included).
int16_t LocalBiasMinutes();
// The current local date and time.
double NowLocal();
// (NowLocal, LocalBiasMinutes, true)
TDateTimeZ NowZ();

// Calendar parts of a date-time value (milliseconds rounded, then dropped into Ms). False for a value
// that is not finite or lies outside the years 1..9999.
struct TDateParts {
  int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0, Ms = 0;
};
bool DecodeDateTime(double dt, TDateParts& p);
// False (and `dt` unchanged) for a date or time that does not exist.
bool EncodeDateTime(const TDateParts& p, double& dt);

// Z.DateTime moved into the zone of localBias (the difference taken in 16 bits); the current local
// time when Z does not exist.
double DateTimeZToLocal(const TDateTimeZ& z);
double DateTimeZToLocal(const TDateTimeZ& z, int16_t localBias);

// "yyyy-mm-ddThh:mm:ss" and "Z", "+hh:mm" or "-hh:mm"; empty when Z does not exist or cannot be decoded.
std::string DateTimeZToIso(const TDateTimeZ& z);

// Reads the text form into z. z starts as (now, local offset, not existing); a date without a time
// gives that date and Exists false; an unreadable date or time leaves Exists false. The zone is
// "Z", "+hh:mm", "+hhmm" or "+hh" (or "-"); none, or one that is not of these forms, reads as the
// local offset of `localBias`.
void IsoToDateTimeZ(const std::string& s, TDateTimeZ& z);
void IsoToDateTimeZ(const std::string& s, TDateTimeZ& z, int16_t localBias);
