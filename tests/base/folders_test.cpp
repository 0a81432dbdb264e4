#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <pwd.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "base/fixed_texts.h"
#include "base/folders.h"
#include "platform/folders.h"

namespace fs = std::filesystem;

namespace {

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "vx_util_XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto& e : fs::recursive_directory_iterator(path_, ec))
      if (e.is_directory(ec)) fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const std::string& str() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Sets or unsets an environment variable for one test.
class EnvVar {
 public:
  explicit EnvVar(const char* name) : name_(name) {
    if (const char* v = std::getenv(name)) old_ = v;
  }
  ~EnvVar() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  void Set(const std::string& v) { setenv(name_, v.c_str(), 1); }
  void Unset() { unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

size_t EntryCount(const std::string& dir) {
  size_t n = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir)) ++n;
  return n;
}

TEST(UtilFolders, SettingsFolderUnderXdgConfigHome) {
  TempDir tmp;
  EnvVar xdg("XDG_CONFIG_HOME");
  xdg.Set(tmp / "config/");  // missing, and with a trailing slash
  std::string path = SettingsFolderPath(SettingsFolderName());
  EXPECT_EQ(path, tmp.str() + "/config/Vexolumen/Vexolumen 2/");
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(SettingsFolderPath(SettingsFolderName()), path);  // existing folders are fine
}

TEST(UtilFolders, SettingsFolderFallsBackToHomeOrFails) {
  TempDir tmp;
  EnvVar xdg("XDG_CONFIG_HOME"), home("HOME");
  xdg.Set("relative/config");  // invalid: ignored
  home.Set(tmp.str());
  EXPECT_EQ(SettingsFolderPath("S"), tmp.str() + "/.config/Vexolumen/S/");

  // Without a usable HOME the account's home folder stands in; never the current folder.
  xdg.Unset();
  const passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  const std::string account = std::string(pw->pw_dir) + "/.config";
  for (const char* bad : {static_cast<const char*>(nullptr), "", "not/absolute"}) {
    if (bad) home.Set(bad);
    else home.Unset();
    EXPECT_EQ(AppDataFolder(), account) << (bad ? bad : "no HOME");
  }

  // A level that cannot be made (a file is in the way), and names that are no folder name.
  xdg.Set(tmp.str());
  std::ofstream(tmp / "Vexolumen") << "x";
  EXPECT_EQ(SettingsFolderPath("S"), "");
  fs::remove(tmp / "Vexolumen");
  for (const char* bad : {"", "..", "a/b"}) EXPECT_EQ(SettingsFolderPath(bad), "") << bad;
  EXPECT_FALSE(fs::exists(tmp / "Vexolumen/a"));
}

TEST(UtilFolders, WriteFileAtomicCreatesAndReplaces) {
  TempDir tmp;
  std::string file = tmp / "settings.ini";
  EXPECT_TRUE(WriteFileAtomic(file, std::string_view("first")));
  EXPECT_EQ(ReadAll(file), "first");
  chmod(file.c_str(), 0640);
  EXPECT_TRUE(WriteFileAtomic(file, std::vector<uint8_t>{'2', 0, '3'}));
  EXPECT_EQ(ReadAll(file), std::string("2\0" "3", 3));
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms(0640));
  EXPECT_TRUE(WriteFileAtomic(file, std::string_view()));
  EXPECT_EQ(ReadAll(file), "");
  EXPECT_EQ(EntryCount(tmp.str()), 1u);  // no temporary file left behind
}

TEST(UtilFolders, WriteFileAtomicFailuresLeaveNoTrace) {
  TempDir tmp;
  EXPECT_FALSE(WriteFileAtomic(tmp / "missing/file", std::string_view("x")));
  EXPECT_FALSE(WriteFileAtomic("", std::string_view("x")));
  // The target is a folder: the rename fails, the folder stays as it was.
  fs::create_directory(tmp / "dir");
  std::ofstream(tmp / "dir/inside") << "keep";
  EXPECT_FALSE(WriteFileAtomic(tmp / "dir", std::string_view("x")));
  EXPECT_EQ(ReadAll(tmp / "dir/inside"), "keep");
  EXPECT_EQ(EntryCount(tmp.str()), 1u);
}

// The disk fills up mid-write (file-size limit): the old file survives whole.
TEST(UtilFolders, WriteFileAtomicKeepsOldFileWhenTheWriteFails) {
  TempDir tmp;
  std::string file = tmp / "project.kvp";
  std::ofstream(file) << "old contents";
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string why;
  bool ok = WriteFileAtomic(file, std::string(4096, 'n'), &why);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(ok);
  EXPECT_EQ(why, "File too large");  // the reason reaches the caller, as a full disk's would
  EXPECT_EQ(ReadAll(file), "old contents");
  EXPECT_EQ(EntryCount(tmp.str()), 1u);
}

// A read-only folder. Root may write anywhere, so the attempt runs in a child without privileges.
TEST(UtilFolders, WriteFileAtomicKeepsOldFileInReadOnlyFolder) {
  TempDir tmp;
  chmod(tmp.str().c_str(), 0755);
  std::string dir = tmp / "ro", file = dir + "/settings.ini";
  fs::create_directory(dir);
  std::ofstream(file) << "old";
  chmod(file.c_str(), 0644);
  chmod(dir.c_str(), 0555);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    _exit(WriteFileAtomic(file, std::string_view("new")) ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "cannot drop root privileges here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadAll(file), "old");
  EXPECT_EQ(EntryCount(dir), 1u);
}

// Saving over a symbolic link replaces the file it names and keeps the link.
TEST(UtilFolders, WritesGoThroughSymbolicLinks) {
  TempDir tmp;
  fs::create_directory(tmp / "real");
  std::ofstream(tmp / "real/a.kvp") << "old";
  struct Case {
    const char* what;
    std::string link, target;  // the link is made to point at `target` as written
    std::string file;          // the file that must receive the bytes
  };
  const Case cases[] = {
      {"relative", tmp / "rel.kvp", "real/a.kvp", tmp / "real/a.kvp"},
      {"absolute", tmp / "abs.kvp", tmp / "real/a.kvp", tmp / "real/a.kvp"},
      {"a link to a link", tmp / "chain.kvp", "rel.kvp", tmp / "real/a.kvp"},
      {"to a file not yet there", tmp / "new.rte", "real/new.rte", tmp / "real/new.rte"},
  };
  for (const Case& c : cases) fs::create_symlink(c.target, c.link);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = "bytes " + std::to_string(++n);
    ASSERT_TRUE(WriteFileAtomic(c.link, bytes));
    EXPECT_TRUE(fs::is_symlink(c.link));
    EXPECT_EQ(ReadAll(c.file), bytes);
    EXPECT_EQ(ReadAll(c.link), bytes);
  }
  EXPECT_EQ(EntryCount(tmp / "real"), 2u);  // a.kvp, new.rte: no temporary file left
  // Links that go round: refused with the reason, nothing written.
  fs::create_symlink("loop2", tmp / "loop1");
  fs::create_symlink("loop1", tmp / "loop2");
  std::string why;
  EXPECT_FALSE(WriteFileAtomic(tmp / "loop1", std::string_view("x"), &why));
  EXPECT_EQ(why, "Too many levels of symbolic links");
  EXPECT_EQ(EntryCount(tmp.str()), 7u);
}

// A write killed half-way leaves its temporary file; the next start removes it, and only it.
TEST(UtilFolders, StaleTemporaryFilesOfAWriteAreRemoved) {
  TempDir tmp;
  const std::string file = tmp / "vexolumen 2.ini";
  std::ofstream(file) << "[General]\n";
  // A process that has ended: its pid is free.
  pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const std::string stale = file + ".tmp" + std::to_string(dead) + "_3_a1b2c";
  const std::string running = file + ".tmp" + std::to_string(getpid()) + "_0_ff";  // a write going on now
  const std::string foreign = file + ".tmpnotours";
  const std::string other = tmp / "other.ini.tmp" + std::to_string(dead) + "_0_1";
  for (const std::string& f : {stale, running, foreign, other}) std::ofstream(f) << "half";
  EXPECT_EQ(RemoveStaleTempFiles(file), 1);
  EXPECT_FALSE(fs::exists(stale));
  for (const std::string& f : {file, running, foreign, other}) EXPECT_TRUE(fs::exists(f)) << f;
  EXPECT_EQ(RemoveStaleTempFiles(tmp / "missing-folder/x.ini"), 0);
}

// The next write of a target removes what killed writes of it left, through a link too.
TEST(UtilFolders, AWriteRemovesStaleTemporaryFilesOfItsTarget) {
  TempDir tmp;
  pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) _exit(0);
  waitpid(dead, nullptr, 0);
  const std::string stale = tmp / ("p.kvp.tmp" + std::to_string(dead) + "_7_beef");
  std::ofstream(tmp / "p.kvp") << "old";
  std::ofstream(stale) << "half";
  fs::create_symlink("p.kvp", tmp / "link.kvp");
  ASSERT_TRUE(WriteFileAtomic(tmp / "link.kvp", std::string_view("new")));
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_EQ(ReadAll(tmp / "p.kvp"), "new");
  EXPECT_EQ(EntryCount(tmp.str()), 2u);
}

TEST(UtilFolders, KeepAsideRenamesWithoutReplacingAnything) {
  TempDir tmp;
  const std::string file = tmp / "s.ini";
  std::ofstream(file) << "first";
  EXPECT_EQ(KeepAside(file, "unreadable"), file + ".unreadable");
  std::ofstream(file) << "second";
  EXPECT_EQ(KeepAside(file, "unreadable"), file + ".unreadable-2");
  EXPECT_EQ(ReadAll(file + ".unreadable"), "first");
  EXPECT_EQ(ReadAll(file + ".unreadable-2"), "second");
  // A folder in the way goes aside as well.
  fs::create_directory(file);
  std::ofstream(file + "/inside") << "keep";
  EXPECT_EQ(KeepAside(file, "unreadable"), file + ".unreadable-3");
  EXPECT_EQ(ReadAll(file + ".unreadable-3/inside"), "keep");
  std::string why;
  EXPECT_EQ(KeepAside(tmp / "missing", "unreadable", &why), "");
  EXPECT_FALSE(why.empty());
}

}  // namespace
