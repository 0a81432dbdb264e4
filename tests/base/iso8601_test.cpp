#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/iso8601.h"

namespace {

TDateTimeZ At(int y, int mo, int d, int h, int mi, int s, int16_t zone) {
  TDateParts p;
  p.Year = y, p.Month = mo, p.Day = d, p.Hour = h, p.Minute = mi, p.Second = s;
  TDateTimeZ z;
  EXPECT_TRUE(EncodeDateTime(p, z.DateTime));
  z.TimeZone = zone;
  z.Exists = true;
  return z;
}

TDateParts Parts(double dt) {
  TDateParts p;
  EXPECT_TRUE(DecodeDateTime(dt, p)) << dt;
  return p;
}

constexpr int16_t kLocal = 120;  // the reading system's offset in these tests

TEST(Iso8601, DaysCountFromTheEndOf1899) {
  EXPECT_EQ(At(1899, 12, 30, 0, 0, 0, 0).DateTime, 0.0);
  EXPECT_EQ(At(1900, 1, 1, 12, 0, 0, 0).DateTime, 2.5);
  EXPECT_EQ(At(2014, 3, 7, 0, 0, 0, 0).DateTime, 41705.0);
  // Before the base date the fraction still counts forward from midnight.
  EXPECT_EQ(At(1899, 12, 29, 6, 0, 0, 0).DateTime, -1.25);
  const TDateParts p = Parts(-1.25);
  EXPECT_EQ(p.Day, 29);
  EXPECT_EQ(p.Hour, 6);
  // A time that rounds up to midnight belongs to the next day.
  const TDateParts q = Parts(41705.0 + 86399.9996 / 86400.0);
  EXPECT_EQ(q.Day, 8);
  EXPECT_EQ(q.Hour, 0);
  TDateParts bad;
  EXPECT_FALSE(DecodeDateTime(std::numeric_limits<double>::quiet_NaN(), bad));
  EXPECT_FALSE(DecodeDateTime(1e300, bad));
  TDateParts feb;
  feb.Year = 2015, feb.Month = 2, feb.Day = 29;
  double dt = 7.0;
  EXPECT_FALSE(EncodeDateTime(feb, dt));
  EXPECT_EQ(dt, 7.0);
}

TEST(Iso8601, Writing) {
  EXPECT_EQ(DateTimeZToIso(At(2014, 3, 7, 9, 5, 3, 60)), "2014-03-07T09:05:03+01:00");
  EXPECT_EQ(DateTimeZToIso(At(2014, 3, 7, 9, 5, 3, -330)), "2014-03-07T09:05:03-05:30");
  EXPECT_EQ(DateTimeZToIso(At(2014, 3, 7, 9, 5, 3, 0)), "2014-03-07T09:05:03Z");
  TDateTimeZ none = At(2014, 3, 7, 9, 5, 3, 0);
  none.Exists = false;
  EXPECT_EQ(DateTimeZToIso(none), "");
  TDateTimeZ nan = At(2014, 3, 7, 9, 5, 3, 0);
  nan.DateTime = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(DateTimeZToIso(nan), "");
  // Milliseconds are dropped, not rounded into the next second.
  TDateTimeZ ms = At(2014, 3, 7, 9, 5, 3, 0);
  ms.DateTime += 0.7 / 86400.0;
  EXPECT_EQ(DateTimeZToIso(ms), "2014-03-07T09:05:03Z");
}

TEST(Iso8601, Reading) {
  const double day = At(2014, 3, 7, 0, 0, 0, 0).DateTime;
  const double t090503 = (9 * 3600 + 5 * 60 + 3) / 86400.0;
  struct Case {
    const char* text;
    bool exists;
    int16_t zone;
    double dt;  // < 0: not checked (the current time)
  } cases[] = {
      {"2014-03-07T09:05:03Z", true, 0, day + t090503},
      {"2014-03-07t09:05:03+01:00", true, 60, day + t090503},
      {"2014-03-07T09:05:03-05:30", true, -330, day + t090503},
      {"2014-03-07T09:05", true, kLocal, day + (9 * 3600 + 5 * 60) / 86400.0},
      {"2014-03-07T09:05:03.250Z", true, 0, day + t090503 + 0.25 / 86400.0},
      // Zones without a colon, or hours only, keep their offset.
      {"2014-03-07T09:05:03+0100", true, 60, day + t090503},
      {"2014-03-07T09:05:03+01", true, 60, day + t090503},
      {"2014-03-07T09:05:03-0930", true, -570, day + t090503},
      // A zone that is none of the forms reads as the local offset.
      {"2014-03-07T09:05:03+1", true, kLocal, day + t090503},
      {"2014-03-07T09:05:03+ab:cd", true, kLocal, day + t090503},
      {"2014-03-07T09:05:03+99:00", true, kLocal, day + t090503},
      // No time part: the date, not existing.
      {"2014-03-07", false, kLocal, day},
      {"2014-03-07T", false, kLocal, day},
      {"", false, kLocal, -1},
      {"2014-13-07T09:05:03Z", false, kLocal, -1},
      {"2014-02-30T09:05:03Z", false, kLocal, -1},
      {"07.03.2014T09:05:03Z", false, kLocal, -1},
      {"2014-03-07T25:05:03Z", false, kLocal, -1},
      {"2014-03-07T09:05:03:07Z", false, kLocal, -1},
      {"2014-03-07Tnoon", false, kLocal, -1},
  };
  for (const Case& c : cases) {
    TDateTimeZ z;
    IsoToDateTimeZ(c.text, z, kLocal);
    EXPECT_EQ(z.Exists, c.exists) << c.text;
    EXPECT_EQ(z.TimeZone, c.zone) << c.text;
    if (c.dt >= 0) {
      EXPECT_NEAR(z.DateTime, c.dt, 1e-9) << c.text;
    }
  }
}

TEST(Iso8601, RoundTripAndLocalTime) {
  for (int16_t zone : {0, 60, -330, 840, -720}) {
    const TDateTimeZ z = At(2021, 10, 31, 2, 30, 59, zone);
    TDateTimeZ back;
    IsoToDateTimeZ(DateTimeZToIso(z), back, kLocal);
    EXPECT_TRUE(back.Exists);
    EXPECT_EQ(back.TimeZone, zone);
    EXPECT_NEAR(back.DateTime, z.DateTime, 1e-9);
    EXPECT_EQ(DateTimeZToIso(back), DateTimeZToIso(z));
  }
  // Written at +60, read at +120: one hour later.
  const TDateTimeZ z = At(2014, 3, 7, 9, 0, 0, 60);
  EXPECT_NEAR(DateTimeZToLocal(z, 120), At(2014, 3, 7, 10, 0, 0, 0).DateTime, 1e-9);
  // A value that does not exist shows the current time.
  TDateTimeZ none;
  EXPECT_NEAR(DateTimeZToLocal(none, 120), NowLocal(), 1.0 / 1440);
  const TDateTimeZ now = NowZ();
  EXPECT_TRUE(now.Exists);
  EXPECT_EQ(now.TimeZone, LocalBiasMinutes());
}

}  // namespace
