#pragma once
// Angle wrapping, number text, a tokenizer and size/duration text shared by the engine and the shell.
// Number text always uses '.' as the decimal separator: the process locale is never touched.
#include <cstdint>
#include <string>

// A in [0, 360), rounded to 13 decimals; negative whole multiples of 360 give 360. Non-finite gives 0.
double WrapAngle360(double a);

// A heading for the screen with one decimal, rounded half up; 359.95 and above shows as "0.0".
// Non-finite values give "NAN", "INF", "-INF" (as FormatFixed).
std::string HeadingToText(double a);

// The integer part (toward zero); NaN gives 0, values beyond the Int64 range are clamped.
int64_t TruncToInt(double a);

// The nearest integer (halves to even) as decimal text.
std::string RoundToText(double a);

// "0.0": one decimal, halves rounded away from zero.
std::string FloatToText1(double a);

// "0.0##": one to three decimals, halves rounded away from zero.
std::string FloatToText3(double a);

// Text of A with exactly `decimals` decimals (0..17), halves rounded away from zero on the decimal
// value of A to 15 significant digits. NaN and infinities give "NAN", "INF", "-INF".
std::string FormatFixed(double a, int decimals);

// Number text typed or stored with either separator, prepared for reading with `separator`:
// with '.' every ',' becomes '.', otherwise every '.' becomes `separator`.
std::string FixDecimalSeparator(const std::string& s, char separator = '.');

bool IsNaNValue(double a);

// When `sep` occurs in `s`: token := the text before it, trimmed, and `s` loses everything up to and
// including it. Otherwise token := s untouched and s := "".
void NextToken(char sep, std::string& s, std::string& token);

// "1.46 KB", "999 Bytes", with " (1500 Bytes)" appended when showBytes is set and the size was scaled.
// Thresholds are decimal, divisors powers of two.
std::string FormatByteSize(bool showBytes, int64_t size);

// "hh:mm:ss" of a duration in milliseconds; hours may have more than two digits. Negative gives 00:00:00.
std::string FormatDuration(int64_t ms);
