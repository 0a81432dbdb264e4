#include "base/folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "base/fixed_texts.h"
#include "platform/folders.h"

std::string SettingsFolderPath(const std::string& name) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return {};
  std::string base = AppDataFolder();
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (base.empty()) return {};
  // XDG: the config folder is created when missing.
  if (!EnsureFolder(base)) return {};
  if (base == "/") base.clear();
  std::string parent = base + "/" + SettingsParentName();
  if (!EnsureFolder(parent)) return {};
  std::string folder = parent + "/" + name;
  if (!EnsureFolder(folder)) return {};
  return folder + "/";
}

namespace {

bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// The suffix of a temporary file: ".tmp<pid>_<counter>_<hex>".
constexpr const char* TempTag = ".tmp";

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

bool WriteFileAtomic(const std::string& path, std::string_view bytes) {
  if (path.empty() || path.back() == '/') return false;
  static std::atomic<uint32_t> counter{0};
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, "%s%d_%u_%llx", TempTag, static_cast<int>(::getpid()), counter++, ticks & 0xFFFFFF);
    tmp = path + suffix;
    // O_EXCL: never write through a file or link that is already there. Mode 0666 lets the umask decide.
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = WriteAll(fd, bytes.data(), bytes.size());
  struct stat st;
  if (ok && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
    return false;
  }
  // Make the rename itself durable; a failure here does not undo the replacement.
  int dfd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes) {
  return WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

namespace {

// The process id in a temporary file's suffix ("<pid>_<counter>_<hex>"), or -1 when the suffix is
// not one that WriteFileAtomic makes.
long TempSuffixPid(const std::string& rest) {
  size_t i = 0;
  long pid = 0;
  auto digits = [&](auto&& accept) {
    const size_t start = i;
    while (i < rest.size() && accept(rest[i])) ++i;
    return i > start && i - start <= 20;
  };
  const size_t p0 = i;
  if (!digits([](char c) { return c >= '0' && c <= '9'; })) return -1;
  if (i - p0 > 9) return -1;
  pid = std::stol(rest.substr(p0, i - p0));
  if (i >= rest.size() || rest[i++] != '_') return -1;
  if (!digits([](char c) { return c >= '0' && c <= '9'; })) return -1;
  if (i >= rest.size() || rest[i++] != '_') return -1;
  if (!digits([](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); })) return -1;
  return i == rest.size() ? pid : -1;
}

bool ProcessRuns(long pid) {
  if (pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

int RemoveStaleTempFiles(const std::string& path) {
  if (path.empty() || path.back() == '/') return 0;
  const std::string folder = FolderOf(path);
  const size_t slash = path.rfind('/');
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + TempTag;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  const std::time_t now = std::time(nullptr);
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const long pid = TempSuffixPid(name.substr(prefix.size()));
    if (pid < 0) continue;
    const std::string full = folder + "/" + name;
    struct stat st;
    if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // A write in progress takes milliseconds: a running writer's file is left alone for a minute.
    if (ProcessRuns(pid) && now - st.st_mtime < 60) continue;
    if (::unlink(full.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

std::string KeepAside(const std::string& path, const std::string& tag, std::string* why) {
  int err = 0;
  for (int n = 1; n <= 100; ++n) {
    const std::string target = path + "." + tag + (n == 1 ? std::string() : "-" + std::to_string(n));
    // Never replaces: RENAME_NOREPLACE, or a check first where the file system lacks it.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
    err = errno;
    if (err == EINVAL || err == ENOSYS) {
      struct stat st;
      if (::lstat(target.c_str(), &st) == 0) {
        err = EEXIST;
        continue;
      }
      if (::rename(path.c_str(), target.c_str()) == 0) return target;
      err = errno;
    }
    if (err != EEXIST) break;
  }
  if (why) *why = std::error_code(err, std::generic_category()).message();
  return {};
}
