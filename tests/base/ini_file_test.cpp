// The ini text with the profile rules: reads as the profile functions read, writes that change only
// their own line, and text that is no settings file refused.
#include <gtest/gtest.h>

#include <string>

#include "base/ini_file.h"

using namespace std::string_literals;

namespace {

// On refusal, the test failure is recorded with the parser's reason, but an empty TIniText is
// still returned so the calling test goes on.
TIniText Parsed(const std::string& text) {
  std::string why;
  std::optional<TIniText> ini = TIniText::Parse(text, &why);
  EXPECT_TRUE(ini.has_value()) << why;
  return ini ? *ini : TIniText{};
}

// Set rewrites an existing key as name=value, dropping the old spaces, and keeps every other byte,
// including comments and the line-end style. A missing key goes after the section's last key line,
// before any trailing comments or blank lines. A missing section is appended at the end, after an
// unterminated last line is ended.
TEST(IniFile, AWriteChangesOnlyItsLineAndAddsWhatIsMissingAtTheEnd) {
  struct Case {
    const char* Name;
    const char* Before;
    const char* After;
  } const cases[] = {
      {"value rewritten in place, CR LF and comments kept",
       "; written on Windows\r\n[General]\r\nVersion = 010000\r\n; note\r\n\r\n[Libraries]\r\n1=C:\\a.kvl\r\n",
       "; written on Windows\r\n[General]\r\nVersion=020000\r\n; note\r\n\r\n[Libraries]\r\n1=C:\\a.kvl\r\n"},
      {"names compared without case", "[general]\nVERSION=1\n", "[general]\nVersion=020000\n"},
      {"the first of two keys", "[General]\nVersion=1\nVersion=2\n", "[General]\nVersion=020000\nVersion=2\n"},
      {"the first of two sections", "[General]\nA=1\n[General]\nVersion=2\n",
       "[General]\nA=1\nVersion=020000\n[General]\nVersion=2\n"},
      {"missing key after the section's last key", "[General]\nA=1\n; about X\n\n[X]\nk=v\n",
       "[General]\nA=1\nVersion=020000\n; about X\n\n[X]\nk=v\n"},
      {"missing section at the end, final newline added", "; top\n[X]\nk=v", "; top\n[X]\nk=v\n[General]\nVersion=020000\n"},
      {"empty file", "", "[General]\nVersion=020000\n"},
      {"header without newline", "[General]", "[General]\nVersion=020000\n"},
      {"byte order mark and odd lines kept", "\xEF\xBB\xBFjunk line\n[General]\nFoo = bar ; x\n  [ Other ]  \n",
       "\xEF\xBB\xBFjunk line\n[General]\nFoo = bar ; x\nVersion=020000\n  [ Other ]  \n"},
      {"a key before any section is no key of [General]", "Version=1\n", "Version=1\n[General]\nVersion=020000\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TIniText ini = Parsed(c.Before);
    ASSERT_TRUE(ini.Set("General", "Version", "020000"));
    EXPECT_EQ(ini.Text(), c.After);
    // Reparsing the written text and reading the key back shows each edit leaves a file the parser
    // accepts.
    EXPECT_EQ(Parsed(ini.Text()).Get("General", "Version"), "020000");
  }
}

// Reading trims spaces around names and values, removes one pair of quotes, and splits at the
// first '='. It compares names without case and uses only the first key and the first section of a
// name. Keys before any section belong to none.
TEST(IniFile, ReadsAsTheProfileFunctionsRead) {
  const TIniText ini = Parsed(
      "top=before any section\n"
      "[ Libraries ]\n"
      "  1  =  /a b/one.kvl  \n"
      "2=\"  quoted  \"\n"
      "; 3=/commented.kvl\n"
      "4\n"
      "=no name\n"
      "5=x=y\n"
      "2=/second.kvl\n"
      "[Empty]\n"
      "[libraries]\n"
      "6=/later section\n");
  EXPECT_EQ(ini.Get("Libraries", "1"), "/a b/one.kvl");
  EXPECT_EQ(ini.Get("LIBRARIES", "2"), "  quoted  ") << "one pair of quotes removed; the first key wins";
  EXPECT_EQ(ini.Get("Libraries", "3"), std::nullopt) << "a comment";
  EXPECT_EQ(ini.Get("Libraries", "4"), std::nullopt) << "no '='";
  EXPECT_EQ(ini.Get("Libraries", "5"), "x=y");
  EXPECT_EQ(ini.Get("Libraries", "6"), std::nullopt) << "the first section of the name counts";
  EXPECT_EQ(ini.Get("Libraries", "top"), std::nullopt);
  EXPECT_EQ(ini.KeyCount("Libraries"), 4u);
  EXPECT_EQ(ini.KeyCount("Empty"), 0u);
  // A section with no keys still exists, and it is found without case.
  EXPECT_TRUE(ini.HasSection("empty"));
  EXPECT_FALSE(ini.HasSection("Missing"));
}

// Values with edge spaces, quotes, '=', ';', tabs or UTF-8 must read back exactly, so Set has to
// write them in a form that reading's trimming and quote removal undo.
TEST(IniFile, ValuesReadBackAsWrittenAndWhatTheFormatCannotCarryIsRefused) {
  TIniText ini;
  for (const char* v : {"", " padded ", "\"quoted\"", "\"half", "x=y;z", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "\ttab"}) {
    SCOPED_TRACE(v);
    ASSERT_TRUE(ini.Set("S", "k", v));
    EXPECT_EQ(Parsed(ini.Text()).Get("S", "k"), v);
  }
  const std::string before = ini.Text();
  struct Bad {
    const char* Section;
    const char* Key;
    std::string Value;
  } const bad[] = {{"S", "k", "line\nbreak"}, {"S", "k", "cr\r"}, {"S", "k", "latin1 \xE9"}, {"S", "k=", "v"},
                   {"S]", "k", "v"},          {"S", ";k", "v"},    {"S", " k", "v"},          {"", "k", "v"},
                   {"S", "", "v"},            {"S", "k", "nul\0"s}};
  // Each refused write (line breaks, CR, non-UTF-8 or NUL bytes, empty names, '=' in a key, ']' in
  // a section, a key starting with ';' or a space) returns false and leaves the text byte for byte
  // as before.
  for (const Bad& b : bad) {
    SCOPED_TRACE(std::string(b.Section) + "/" + b.Key);
    EXPECT_FALSE(ini.Set(b.Section, b.Key, b.Value));
    EXPECT_EQ(ini.Text(), before);
  }
}

// Erasing [Libraries] also removes [LIBRARIES], with the keys and comments inside both, while [X]
// between them stays. A later Set appends the section at the end in the file's CR LF style.
TEST(IniFile, ErasingASectionRemovesEveryOccurrenceAndNothingElse) {
  TIniText ini = Parsed("[General]\r\nVersion=020000\r\n[Libraries]\r\n1=/a\r\n; old\r\n[X]\r\nk=v\r\n[LIBRARIES]\r\n7=/b\r\n");
  ini.EraseSection("Libraries");
  EXPECT_EQ(ini.Text(), "[General]\r\nVersion=020000\r\n[X]\r\nk=v\r\n");
  ASSERT_TRUE(ini.Set("Libraries", "1", "/new"));
  EXPECT_EQ(ini.Text(), "[General]\r\nVersion=020000\r\n[X]\r\nk=v\r\n[Libraries]\r\n1=/new\r\n") << "new lines take CR LF";
}

TEST(IniFile, TextThatIsNoSettingsFileIsRefusedWithAReason) {
  struct Case {
    const char* Name;
    std::string Bytes;
  } const cases[] = {
      {"NUL byte", "[General]\nVersion=02\0" "0000\n"s},
      {"UTF-16 with byte order mark", "\xFF\xFE[\0G\0]\0"s},
      {"UTF-16 without byte order mark", "[\0G\0]\0\n\0"s},
      {"Latin-1 byte", "[Libraries]\n1=/caf\xE9.kvl\n"},
      {"truncated UTF-8", "[General]\nVersion=\xE2\x82"},
      {"control character", "[General]\nVer\x01sion=1\n"},
      {"lone carriage return", "[General]\rVersion=1\n"},
      {"too large", "[General]\n" + std::string(TIniText::MaxBytes, 'x')},
  };
  // Parse refuses NUL bytes, UTF-16 with or without a byte order mark, invalid UTF-8, control
  // characters, a CR without LF and text longer than MaxBytes, each with a non-empty reason.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string why;
    EXPECT_FALSE(TIniText::Parse(c.Bytes, &why).has_value());
    EXPECT_FALSE(why.empty());
  }
}

}  // namespace
