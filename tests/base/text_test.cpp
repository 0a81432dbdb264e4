/*
 * Checks the number and text helpers from base/text_utils.h: angle wrapping, heading and
 * fixed-decimal texts, integer rounding and clamped truncation, decimal-separator swapping, token
 * splitting, and byte-size and duration texts. Each test runs a table of inputs against expected
 * outputs and tags any failure with its input. The tests share only the non-finite constants and
 * need no order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/text_utils.h"

namespace {

// Shared NaN and infinities, so each table pins down how its helper treats non-finite input.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Results stay in [0, 360): -30 gives 330 and 370 gives 10, and values within 1e-14 of zero give
// 0.
TEST(UtilText, WrapAngle360) {
  struct { double in, out; } cases[] = {
      {-30, 330}, {370, 10}, {-720, 360}, {1.0e-14, 0}, {-1.0e-14, 0}, {0, 0}, {360, 0},
      {359.5, 359.5}, {725.25, 5.25}, {-0.5, 359.5}, {1.0e20, std::fmod(1.0e20, 360.0)},
  };
  for (auto c : cases) EXPECT_DOUBLE_EQ(WrapAngle360(c.in), c.out) << c.in;
  // Rounded to 13 decimals: the noise of the subtraction is gone.
  EXPECT_EQ(WrapAngle360(370.3), 10.3);
  // Non-finite angles come back as 0, not NaN.
  EXPECT_EQ(WrapAngle360(kNaN), 0.0);
  EXPECT_EQ(WrapAngle360(kInf), 0.0);
  EXPECT_EQ(WrapAngle360(-kInf), 0.0);
}

// One decimal, and a value that rounds up to 360.0 reads as "0.0": 359.96 rounds to 360.0 and
// becomes "0.0", while 360.2 wraps to 0.2 first.
TEST(UtilText, HeadingToText) {
  struct { double in; const char* out; } cases[] = {
      {359.96, "0.0"}, {359.99, "0.0"}, {360.2, "0.2"}, {0.04, "0.0"}, {0.06, "0.1"},
      {12.34, "12.3"}, {12.36, "12.4"}, {359.94, "359.9"}, {90, "90.0"}, {0, "0.0"},
  };
  for (auto c : cases) EXPECT_EQ(HeadingToText(c.in), c.out) << c.in;
  EXPECT_EQ(HeadingToText(kNaN), "NAN");
}

// The expected texts round halves away from zero even where the stored double lies just below the
// half (0.15 gives "0.2", 1.45 gives "1.5"). A negative value that rounds to zero loses its sign:
// -0.04 gives "0.0".
TEST(UtilText, FixedDecimalTexts) {
  struct { double in; const char* one; const char* three; } cases[] = {
      {0, "0.0", "0.0"},         {1.5, "1.5", "1.5"},       {0.05, "0.1", "0.05"},
      {0.15, "0.2", "0.15"},     {0.25, "0.3", "0.25"},     {-0.25, "-0.3", "-0.25"},
      {1.45, "1.5", "1.45"},     {2.0005, "2.0", "2.001"},  {-2.0005, "-2.0", "-2.001"},
      {9.96, "10.0", "9.96"},    {-0.04, "0.0", "-0.04"},   {-0.0001, "0.0", "0.0"},
      {123456.789, "123456.8", "123456.789"}, {1e20, "100000000000000000000.0", "100000000000000000000.0"},
      {kNaN, "NAN", "NAN"},      {kInf, "INF", "INF"},      {-kInf, "-INF", "-INF"},
  };
  for (auto c : cases) {
    EXPECT_EQ(FloatToText1(c.in), c.one) << c.in;
    EXPECT_EQ(FloatToText3(c.in), c.three) << c.in;
  }
}

TEST(UtilText, IntegerTexts) {
  struct { double in; const char* out; } rounded[] = {
      {0.5, "0"}, {1.5, "2"}, {2.5, "2"}, {-2.5, "-2"}, {-3.5, "-4"}, {2.6, "3"}, {-0.4, "0"},
      {1e19, "10000000000000000000"}, {kNaN, "NAN"}, {-kInf, "-INF"},
  };
  for (auto c : rounded) EXPECT_EQ(RoundToText(c.in), c.out) << c.in;

  // Truncation goes toward zero. NaN gives 0, and values beyond the int64_t range stop at its
  // limits.
  EXPECT_EQ(TruncToInt(2.9), 2);
  EXPECT_EQ(TruncToInt(-2.9), -2);
  EXPECT_EQ(TruncToInt(kNaN), 0);
  EXPECT_EQ(TruncToInt(1e30), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(TruncToInt(-kInf), std::numeric_limits<int64_t>::min());
  EXPECT_TRUE(IsNaNValue(kNaN));
  EXPECT_FALSE(IsNaNValue(kInf));
}

// The default target is '.', and every other separator in the text is replaced, a trailing one
// too.
TEST(UtilText, FixDecimalSeparatorBothWays) {
  EXPECT_EQ(FixDecimalSeparator("1,5"), "1.5");
  EXPECT_EQ(FixDecimalSeparator("1.5"), "1.5");
  EXPECT_EQ(FixDecimalSeparator("1.5", ','), "1,5");
  EXPECT_EQ(FixDecimalSeparator("1,5", ','), "1,5");
  EXPECT_EQ(FixDecimalSeparator("-1,5e3,"), "-1.5e3.");
}

// The token is the text before the first separator, with surrounding blanks trimmed. The rest
// keeps everything after the separator, spaces included.
TEST(UtilText, NextToken) {
  std::string s = "a ; b", token;
  NextToken(';', s, token);
  EXPECT_EQ(token, "a");
  EXPECT_EQ(s, " b");
  NextToken(';', s, token);
  EXPECT_EQ(token, " b");  // no separator left: untrimmed
  EXPECT_EQ(s, "");

  s = "\t12 :ON:x";
  NextToken(':', s, token);
  EXPECT_EQ(token, "12");
  EXPECT_EQ(s, "ON:x");

  s = ";rest";
  NextToken(';', s, token);
  EXPECT_EQ(token, "");
  EXPECT_EQ(s, "rest");

  // Empty input still overwrites the token with an empty string.
  s = "";
  token = "old";
  NextToken(';', s, token);
  EXPECT_EQ(token, "");
  EXPECT_EQ(s, "");
}

// Units step by 1024 with two decimals, but the switch comes at 1000: 1000 bytes is 1000/1024 =
// 0.98 KB. With show set, the exact count follows in brackets, except below 1000, where the text
// is already in bytes.
TEST(UtilText, FormatByteSize) {
  struct { bool show; int64_t size; const char* out; } cases[] = {
      {true, 1500, "1.46 KB (1500 Bytes)"}, {false, 999, "999 Bytes"}, {true, 999, "999 Bytes"},
      {false, 1000, "0.98 KB"},             {false, 1000000, "0.95 MB"}, {false, 999999, "976.56 KB"},
      {false, 1000000000, "0.93 GB"},       {true, 5368709120, "5.00 GB (5368709120 Bytes)"},
      {false, 0, "0 Bytes"},
  };
  for (auto c : cases) EXPECT_EQ(FormatByteSize(c.show, c.size), c.out) << c.size;
}

// Hours do not wrap at 24 (360000000 ms is 100 hours), leftover milliseconds are dropped (59999
// gives 59 s), and negative input gives zero.
TEST(UtilText, FormatDuration) {
  struct { int64_t ms; const char* out; } cases[] = {
      {3600000, "01:00:00"}, {59999, "00:00:59"}, {61000, "00:01:01"}, {0, "00:00:00"},
      {3599999, "00:59:59"}, {3661000, "01:01:01"}, {360000000, "100:00:00"}, {-5000, "00:00:00"},
  };
  for (auto c : cases) EXPECT_EQ(FormatDuration(c.ms), c.out) << c.ms;
}

}  // namespace
