#include <gtest/gtest.h>

#include <random>
#include <set>

#include "base/fixed_texts.h"
#include "base/scramble.h"

namespace {

TEST(UtilScramble, ShortTextsAndPadding) {
  struct { std::string plain; size_t pads; } cases[] = {
      {"", 0}, {"A", 2}, {"AB", 1}, {"ABC", 0}, {std::string("\0\xFF", 2), 1}, {"ABCD", 2},
  };
  for (const auto& c : cases) {
    std::string s = ScrambleText(c.plain);
    EXPECT_EQ(s.size(), (c.plain.size() + 2) / 3 * 4);
    size_t pads = s.size() - std::min(s.size(), s.find_last_not_of('=') + 1);
    EXPECT_EQ(pads, c.pads) << c.plain;
    EXPECT_EQ(UnscrambleText(s), c.plain);
  }
}

TEST(UtilScramble, RandomBytesRoundTripAndAlphabet) {
  std::mt19937 rng(1234);
  std::set<char> used;
  for (int len = 0; len < 200; ++len) {
    std::string plain(len, '\0');
    for (char& ch : plain) ch = static_cast<char>(rng());
    std::string s = ScrambleText(plain);
    EXPECT_EQ(UnscrambleText(s), plain) << len;
    for (char ch : s)
      if (ch != '=') used.insert(ch);
  }
  // 64 distinct characters, letters, digits and two more, none of them the pad.
  EXPECT_EQ(used.size(), 64u);
  EXPECT_EQ(used.count('='), 0u);
  // Not the standard Base64 alphabet.
  EXPECT_NE(ScrambleText("Man"), "TWFu");
}

TEST(UtilScramble, UnscrambleIsRobust) {
  std::string s = ScrambleText("Vexolumen");
  // Foreign characters are skipped, an incomplete last group is ignored.
  std::string noisy;
  for (char ch : s) noisy += std::string(1, ch) + " \n\x80";
  EXPECT_EQ(UnscrambleText(noisy), "Vexolumen");
  EXPECT_EQ(UnscrambleText(s + "ab"), "Vexolumen");
  EXPECT_EQ(UnscrambleText(s.substr(0, 5)), "Vex");
  // Pads in odd places give no stray bytes.
  EXPECT_EQ(UnscrambleText("===="), "");
  EXPECT_EQ(UnscrambleText(s.substr(0, 2) + "=" + s.substr(3, 1)).size(), 1u);
  EXPECT_EQ(UnscrambleText("\xFF\xFE!*"), "");
}

TEST(UtilScramble, FixedTexts) {
  EXPECT_EQ(SettingsParentName(), "Vexolumen");
  EXPECT_EQ(SettingsFolderName(), "Vexolumen 2");
  EXPECT_EQ(ConfirmCaption(), "Vexolumen");
  EXPECT_EQ(AboutProductName(), "Vexolumen");
  // The about box shows this address from its eighth character: it starts with "http://".
  EXPECT_EQ(AboutLabelUrl().substr(0, 7), "http://");
  for (const std::string& url : {AboutHomeUrl(), AboutContactUrl()}) EXPECT_EQ(url.substr(0, 8), "https://");
}

}  // namespace
