#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/settings/settings.h"

namespace fs = std::filesystem;

namespace {
struct TempIni {
  fs::path dir = fs::temp_directory_path() / ("vx-ini-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path file = dir / "settings.ini";
  TempIni() { fs::remove_all(dir); fs::create_directories(dir); }
  ~TempIni() { fs::remove_all(dir); }
  void Write(const std::string& text) const { std::ofstream(file, std::ios::binary) << text; }
  std::string Read() const {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};
}  // namespace

TEST(Settings, StartListRules) {
  struct Case { const char* name; const char* text; std::vector<std::string> libs; bool hasKeys; };
  const Case cases[] = {
      {"missing file", nullptr, {}, false},
      {"keys 1 2 4: the list ends at the first gap", "[Libraries]\n1=/a.kvl\n2=/b.kvl\n4=/d.kvl\n", {"/a.kvl", "/b.kvl"}, true},
      {"keys without 1 load nothing", "[Libraries]\n2=/b.kvl\n", {}, true},
      {"section without keys counts as missing", "[Libraries]\n[General]\nVersion=020000\n", {}, false},
      {"names compared without case", "[libraries]\n1=/x y/with=equals.kvl\n", {"/x y/with=equals.kvl"}, true},
  };
  for (const Case& c : cases) {
    TempIni t;
    if (c.text) t.Write(c.text);
    TStartSettings s = ReadStartSettings(t.file.string());
    EXPECT_EQ(s.Libraries, c.libs) << c.name;
    EXPECT_EQ(s.HasLibraryKeys, c.hasKeys) << c.name;
  }
}

TEST(Settings, NoKeysMeansTheBuiltInLibraryInTheSettingsFolder) {
  TempIni t;
  TStartSettings s = ReadStartSettings(t.file.string());
  auto list = StartLibraryList(s, t.dir.string() + "/");
  EXPECT_EQ(list, std::vector<std::string>{t.dir.string() + "/Computing.kvl"});
}

TEST(Settings, VersionRewriteKeepsTheLibraryList) {
  TempIni t;
  t.Write("[General]\nVersion=010000\n\n[Libraries]\n1=/libs/A.kvl\n2=/libs/B.kvl\n");
  ASSERT_TRUE(SaveIniVersion(t.file.string()));
  TStartSettings s = ReadStartSettings(t.file.string());
  EXPECT_EQ(s.Version, "020000");
  EXPECT_EQ(s.Libraries, (std::vector<std::string>{"/libs/A.kvl", "/libs/B.kvl"}));
}

TEST(Settings, LibrariesAreRenumberedAndAnEmptyListDropsTheSection) {
  TempIni t;
  t.Write("[General]\nVersion=020000\n[Libraries]\n1=/old.kvl\n7=/stale.kvl\n");
  ASSERT_TRUE(SaveIniLibraries(t.file.string(), {"/p q/one.kvl", "/two=2.kvl"}));
  TStartSettings s = ReadStartSettings(t.file.string());
  EXPECT_EQ(s.Libraries, (std::vector<std::string>{"/p q/one.kvl", "/two=2.kvl"}));
  EXPECT_EQ(t.Read().find("stale"), std::string::npos);
  ASSERT_TRUE(SaveIniLibraries(t.file.string(), {}));
  EXPECT_EQ(t.Read().find("Libraries"), std::string::npos);
  EXPECT_EQ(ReadStartSettings(t.file.string()).Version, "020000");
}

TEST(Settings, AnUnwritableFolderFailsAndKeepsTheFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  TempIni t;
  t.Write("[General]\nVersion=010000\n");
  fs::permissions(t.dir, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_FALSE(SaveIniVersion(t.file.string()));
  fs::permissions(t.dir, fs::perms::owner_all);
  EXPECT_NE(t.Read().find("010000"), std::string::npos);
}
