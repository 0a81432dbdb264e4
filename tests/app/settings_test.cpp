/*
 * Tests how the settings file is read and written: which library list a start takes from the ini
 * file, how each save changes only its own lines, and how OpenSettingsAtStart copes with an
 * unreadable file, stale temporary files and no settings folder. Each test gets its own folder
 * from TempIni, writes exact bytes, calls the settings functions and compares the file byte for
 * byte.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/settings/settings.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {
// Each test gets a folder named from the process id and the current test's name, so separate
// processes and separate tests never share a file. The folder is emptied when the object is built
// and removed when it is destroyed. It must be built inside a running test, because
// current_test_info() has no test to name outside one.
struct TempIni {
  fs::path dir = fs::temp_directory_path() / ("vx-ini-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path file = dir / "settings.ini";
  TempIni() { fs::remove_all(dir); fs::create_directories(dir); }
  ~TempIni() { fs::remove_all(dir); }
  // The trailing slash matters: the tests expect library paths built as this string plus a file
  // name, such as .../Computing.kvl.
  std::string Folder() const { return dir.string() + "/"; }
  // Binary mode lets CR LF pairs and NUL bytes reach the disk unchanged. The temporary stream is
  // closed at the end of the statement, so later reads see the whole text.
  void Write(const std::string& text) const { std::ofstream(file, std::ios::binary) << text; }
  std::string Read(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string Read() const { return Read(file); }
};
}  // namespace

TEST(Settings, StartListRules) {
  struct Case { const char* name; const char* text; std::vector<std::string> libs; bool hasKeys; };
  // Keys 1, 2 and 4 give only /a.kvl and /b.kvl, because reading stops at the missing key 3.
  // HasLibraryKeys is false both when there is no file and when the section holds no keys.
  const Case cases[] = {
      {"missing file", nullptr, {}, false},
      {"keys 1 2 4: the list ends at the first gap", "[Libraries]\n1=/a.kvl\n2=/b.kvl\n4=/d.kvl\n", {"/a.kvl", "/b.kvl"}, true},
      {"keys without 1 load nothing", "[Libraries]\n2=/b.kvl\n", {}, true},
      {"section without keys counts as missing", "[Libraries]\n[General]\nVersion=020000\n", {}, false},
      {"names compared without case", "[libraries]\n1=/x y/with=equals.kvl\n", {"/x y/with=equals.kvl"}, true},
  };
  for (const Case& c : cases) {
    TempIni t;
    // A null text leaves the folder without any settings file.
    if (c.text) t.Write(c.text);
    TStartSettings s = ReadStartSettings(t.file.string());
    EXPECT_EQ(s.Libraries, c.libs) << c.name;
    EXPECT_EQ(s.HasLibraryKeys, c.hasKeys) << c.name;
  }
}

TEST(Settings, NoKeysMeansTheBuiltInLibraryInTheSettingsFolder) {
  TempIni t;
  TStartSettings s = ReadStartSettings(t.file.string());
  // With no keys, the list falls back to Computing.kvl in the folder passed in.
  auto list = StartLibraryList(s, t.Folder());
  EXPECT_EQ(list, std::vector<std::string>{t.dir.string() + "/Computing.kvl"});
}

TEST(Settings, WritesChangeTheirOwnLinesAndKeepEveryOtherByte) {
  TempIni t;
  // CR LF endings, a comment, an unknown key, a blank line and a later section must all survive
  // each save.
  t.Write("; kept\r\n[General]\r\nVersion = 010000\r\nUnknown=1\r\n\r\n[Libraries]\r\n1=/libs/A.kvl\r\n7=/stale.kvl\r\n"
          "[Other]\r\nx=y\r\n");
  ASSERT_TRUE(SaveIniVersion(t.file.string()));
  // Only the Version line is rewritten, and the spaces around its '=' are dropped. SaveIniVersion
  // leaves the stale key 7 alone.
  EXPECT_EQ(t.Read(), "; kept\r\n[General]\r\nVersion=020000\r\nUnknown=1\r\n\r\n[Libraries]\r\n1=/libs/A.kvl\r\n"
                      "7=/stale.kvl\r\n[Other]\r\nx=y\r\n");
  ASSERT_TRUE(SaveIniLibraries(t.file.string(), {"/p q/one.kvl", "/two=2.kvl"}));
  // The old Libraries section, key 7 included, is removed. A new one numbered from 1 is added at
  // the end with CR LF endings, and values holding spaces or '=' are written as they stand.
  EXPECT_EQ(t.Read(), "; kept\r\n[General]\r\nVersion=020000\r\nUnknown=1\r\n\r\n[Other]\r\nx=y\r\n"
                      "[Libraries]\r\n1=/p q/one.kvl\r\n2=/two=2.kvl\r\n");
  EXPECT_EQ(ReadStartSettings(t.file.string()).Libraries, (std::vector<std::string>{"/p q/one.kvl", "/two=2.kvl"}));
  // An empty list removes the whole section.
  ASSERT_TRUE(SaveIniLibraries(t.file.string(), {}));
  EXPECT_EQ(t.Read(), "; kept\r\n[General]\r\nVersion=020000\r\nUnknown=1\r\n\r\n[Other]\r\nx=y\r\n");

  // A path the file cannot carry is refused, and the file stays as it was.
  const std::string before = t.Read();
  std::string why;
  // One path holding a newline rejects the whole list, even though the first entry is fine.
  EXPECT_FALSE(SaveIniLibraries(t.file.string(), {"/ok.kvl", "/new\nline.kvl"}, &why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(t.Read(), before);
}

TEST(Settings, FailedWritesSayWhyAndTouchNothing) {
  TempIni t;
  std::string why;
  // A folder that cannot hold the file: its parent is a file (fails for root too).
  std::ofstream(t.dir / "plain") << "x";
  EXPECT_FALSE(SaveIniVersion((t.dir / "plain" / "settings.ini").string(), &why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(t.Read(t.dir / "plain"), "x");
  // A file that is no settings file is never written over.
  const std::string damaged = "[Libraries]\n1=/a.kvl\n\0\0"s;
  t.Write(damaged);
  why.clear();
  EXPECT_FALSE(SaveIniVersion(t.file.string(), &why));
  EXPECT_NE(why.find("NUL"), std::string::npos) << why;
  EXPECT_FALSE(SaveIniLibraries(t.file.string(), {"/b.kvl"}));
  EXPECT_EQ(t.Read(), damaged);
  EXPECT_FALSE(SaveIniVersion("", &why));
}

TEST(Settings, StartWithAFileThatCannotBeReadKeepsItAsideAndStartsFresh) {
  struct Case {
    const char* Name;
    std::string Bytes;  // empty: a folder stands where the file should be
  } const cases[] = {
      {"NUL byte", "[Libraries]\n1=/mine.kvl\0\n"s},
      {"UTF-16", "\xFF\xFE[\0L\0]\0"s},
      {"Latin-1", "[Libraries]\n1=/caf\xE9.kvl\n"},
      {"folder", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempIni t;
    // An empty Bytes stands for a folder with a file inside, to check that the folder is moved
    // aside whole.
    if (c.Bytes.empty()) {
      fs::create_directory(t.file);
      std::ofstream(t.file / "inside") << "keep";
    } else {
      t.Write(c.Bytes);
    }
    // Start stays usable and gives one message naming the moved file, settings.ini.unreadable. It
    // writes a fresh file holding only the version and loads the built-in library.
    const TSettingsStart s = OpenSettingsAtStart(t.Folder(), t.file.string());
    EXPECT_TRUE(s.Usable);
    ASSERT_EQ(s.Messages.size(), 1u);
    const fs::path aside = t.file.string() + ".unreadable";
    EXPECT_NE(s.Messages[0].find(aside.string()), std::string::npos) << s.Messages[0];
    // Kept exactly as it was, and a new file in its place.
    if (c.Bytes.empty()) EXPECT_EQ(t.Read(aside / "inside"), "keep");
    else EXPECT_EQ(t.Read(aside), c.Bytes);
    EXPECT_EQ(t.Read(), "[General]\nVersion=020000\n");
    EXPECT_EQ(s.LoadLib, std::vector<std::string>{t.Folder() + "Computing.kvl"});
  }
}

TEST(Settings, StartRemovesStaleTemporaryFilesAndWritesOnlyTheVersion) {
  TempIni t;
  t.Write("[General]\nVersion=010000\n[Libraries]\n1=/libs/A.kvl\n2=/libs/B.kvl\n");
  // The child exits at once and is reaped, so the temporary name below carries the id of a process
  // that has ended.
  pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const fs::path stale = t.file.string() + ".tmp" + std::to_string(dead) + "_0_abc";
  std::ofstream(stale) << "[General]\nVers";
  const TSettingsStart s = OpenSettingsAtStart(t.Folder(), t.file.string());
  EXPECT_TRUE(s.Messages.empty());
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_EQ(s.LoadLib, (std::vector<std::string>{"/libs/A.kvl", "/libs/B.kvl"}));
  // Only the Version line changes and both library keys are kept.
  EXPECT_EQ(t.Read(), "[General]\nVersion=020000\n[Libraries]\n1=/libs/A.kvl\n2=/libs/B.kvl\n");
}

TEST(Settings, WithoutASettingsFolderNothingIsWrittenAnywhere) {
  const fs::path here = fs::current_path();
  // Whether Computing.kvl existed beforehand is noted, so a file already there does not fail the
  // check below.
  const bool hadLibrary = fs::exists(here / "Computing.kvl");
  const TSettingsStart s = OpenSettingsAtStart("", "");
  EXPECT_FALSE(s.Usable);
  ASSERT_EQ(s.Messages.size(), 1u);
  EXPECT_NE(s.Messages[0].find("settings folder"), std::string::npos);
  EXPECT_TRUE(s.LoadLib.empty());
  EXPECT_EQ(fs::exists(here / "Computing.kvl"), hadLibrary) << "a file was written into the current folder";
}
