/*
 * Checks the Base64 line codec. StreamToBase64Lines packs up to 57 bytes into each line of at most
 * 76 characters and pads the last group with '='. Base64LinesToStream decodes each line by itself
 * and appends to its output. It skips characters outside the alphabet and ends a line's data at
 * padding. SplitLines is checked for how it splits on CR, LF and CR LF.
 */
#include <gtest/gtest.h>

#include <random>

#include "base/base64.h"

namespace {

// The fixed seed gives the same bytes in every run, so a failing size reproduces. Each byte is the
// low 8 bits of a 32-bit draw.
std::vector<uint8_t> Bytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

TEST(UtilBase64, LineLayout) {
  // 57 bytes fill one 76-character line. So 58 bytes spill one byte into a second 4-character
  // line, two of them padding, and 114 = 2 x 57 fills exactly two lines.
  struct { size_t size; std::vector<size_t> lineLengths; } cases[] = {
      {0, {}}, {1, {4}}, {2, {4}}, {3, {4}}, {56, {76}}, {57, {76}}, {58, {76, 4}}, {114, {76, 76}}, {115, {76, 76, 4}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> data = Bytes(c.size, 7);
    std::vector<std::string> lines;
    EXPECT_TRUE(StreamToBase64Lines(data, lines));
    std::vector<size_t> lengths;
    for (const auto& l : lines) lengths.push_back(l.size());
    EXPECT_EQ(lengths, c.lineLengths) << c.size;
    std::vector<uint8_t> back;
    // Decoding the lines must give back the input, so layout and round trip are checked for every
    // size.
    EXPECT_TRUE(Base64LinesToStream(lines, back));
    EXPECT_EQ(back, data) << c.size;
  }
}

TEST(UtilBase64, KnownTextAndPadding) {
  std::vector<std::string> lines;
  std::string text = "Many hands make light work.";
  StreamToBase64Lines(std::vector<uint8_t>(text.begin(), text.end()), lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "TWFueSBoYW5kcyBtYWtlIGxpZ2h0IHdvcmsu");

  lines.clear();
  StreamToBase64Lines({'M', 'a'}, lines);
  EXPECT_EQ(lines[0], "TWE=");
  lines.clear();
  StreamToBase64Lines({'M'}, lines);
  EXPECT_EQ(lines[0], "TQ==");

  // A 58-byte input: one full line, then the 58th byte alone with its padding.
  std::vector<uint8_t> data(58, 0xFF);
  lines.clear();
  StreamToBase64Lines(data, lines);
  ASSERT_EQ(lines.size(), 2u);
  // 0xFF bytes are all ones, so every 6-bit group is 63, which the alphabet writes as '/'.
  EXPECT_EQ(lines[0], std::string(76, '/'));
  EXPECT_EQ(lines[1], "/w==");
}

TEST(UtilBase64, DecodingSkipsForeignCharactersAndStopsAtPadding) {
  struct { std::vector<std::string> lines; std::string out; } cases[] = {
      {{"TWFu", "TWE=", "TQ=="}, "ManMaM"},   // each line decoded by itself
      {{" T W\tF u\r"}, "Man"},                // blanks and line ends skipped
      {{"TW*Fu", "\x80\xFFTQ=="}, "ManM"},     // bytes outside the alphabet skipped
      {{"TQ==TWFu"}, "M"},                     // padding ends the line's data
      {{"TWE"}, "Ma"}, {{"TW"}, "M"}, {{"T"}, ""}, {{"===="}, ""}, {{""}, ""},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> out{'x'};
    EXPECT_TRUE(Base64LinesToStream(c.lines, out));
    EXPECT_EQ(std::string(out.begin() + 1, out.end()), c.out) << c.lines[0];  // appended after 'x'
  }
}

TEST(UtilBase64, SplitLines) {
  // Empty text yields no lines. A line end at the very end adds no empty line, but an empty line
  // between two others is kept.
  EXPECT_EQ(SplitLines(""), std::vector<std::string>{});
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd\r\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\n\nb"), (std::vector<std::string>{"a", "", "b"}));
}

}  // namespace
