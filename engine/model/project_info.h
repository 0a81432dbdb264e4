#pragma once
// The open project's metadata and the date-time-with-zone value it is stamped with.
// The ISO 8601 text of TDateTimeZ is written and read by the project files' own code.
#include <cstdint>
#include <string>

// A local date and time together with the zone it was taken in.
struct TDateTimeZ {
  double DateTime = 0.0;  // days since 1899-12-30, fraction = time of day, local to TimeZone
  int16_t TimeZone = 0;   // offset from UTC in minutes, positive east of Greenwich
  bool Exists = false;    // false: there is no time
};

// The current offset of local time from UTC in minutes, positive east.
int16_t LocalBiasMinutes();
// (the current local date and time, LocalBiasMinutes, true)
TDateTimeZ NowZ();

struct TProjectInfo {
  TDateTimeZ Created;
  TDateTimeZ Modified;  // last saved
  std::string Author;
  std::string Company;
  std::string Title;        // also the project's caption
  std::string Description;
  std::string Comments;
  std::string LogoFile;     // scene logo picture as the user gave it; may be relative to the project
};

// The open project's metadata; window thread only.
extern TProjectInfo ProjectInfo;
