/*
 * Finds the settings folder and replaces files atomically. WriteFileAtomic follows links with
 * WriteTargetOf and clears leftovers with RemoveStaleTempFiles. It then creates an O_EXCL
 * temporary with CreateTempBeside, writes and fsyncs it, renames it over the target and fsyncs the
 * folder with SyncFolderOf. Temporary names carry the writer's pid, so RemoveStaleTempFiles can
 * parse them with TempSuffixPid and tell a live writer's file from a dead one's. KeepAside moves a
 * path aside without overwriting anything.
 */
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
  // With "a/b" or ".." the result would not be a single level under the settings parent.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return {};
  std::string base = AppDataFolder();
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // Trailing slashes are stripped but "/" itself is kept, so "/home/u/.config//" becomes
  // "/home/u/.config"; an empty base means the application-data folder is unknown.
  if (base.empty()) return {};
  // XDG: the config folder is created when missing.
  if (!EnsureFolder(base)) return {};
  // A root base is cleared so that joining gives "/name" rather than "//name".
  if (base == "/") base.clear();
  std::string parent = base + "/" + SettingsParentName();
  if (!EnsureFolder(parent)) return {};
  std::string folder = parent + "/" + name;
  if (!EnsureFolder(folder)) return {};
  return folder + "/";
}

namespace {

// Loops because write may accept fewer bytes than asked; EINTR retries, and a zero-byte write
// becomes EIO so the loop cannot spin forever.
bool WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (w == 0) {
      errno = EIO;
      return false;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

// The suffix of a temporary file: ".tmp<pid>_<counter>_<hex>".
constexpr const char* TempTag = ".tmp";

// "a" gives ".", "/a" gives "/", "x/y/a" gives "x/y". Used both to open the folder for fsync and
// to resolve relative link texts.
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

void SyncFolderOf(const std::string& path) {
  // Makes a rename durable; a failure here does not undo the replacement.
  const int dfd = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
}

// A relative link text is resolved against the link's own folder: link "/a/b/cfg" reading
// "../x.ini" becomes "/a/b/../x.ini". A path that does not exist ends the walk and is returned, so
// a dangling link yields the file it names.
std::string WriteTargetOf(const std::string& path) {
  std::string p = path;
  // As the kernel does: at most 40 links in a row.
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    // One byte more than lstat reports (255 when it reports 0), so a result that fills the buffer
    // shows that the link grew between the two calls.
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(p.c_str(), link.data(), link.size());
    if (n <= 0 || size_t(n) >= link.size()) return p;  // changed under us: the rename fails or replaces the link
    link.resize(size_t(n));
    p = link.front() == '/' ? link : FolderOf(p) + "/" + link;
  }
  // Forty hops without reaching a non-link are reported as a loop.
  errno = ELOOP;
  return {};
}

// Up to 16 names, each differing by the shared counter and the low 24 bits of the steady clock;
// only EEXIST moves on, any other open error returns at once.
int CreateTempBeside(const std::string& target, std::string& name) {
  // Static and atomic, so threads of one process draw distinct counter values.
  static std::atomic<uint32_t> counter{0};
  if (target.empty() || target.back() == '/') {
    errno = EINVAL;
    return -1;
  }
  for (int attempt = 0; attempt < 16; ++attempt) {
    auto ticks = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    // Pid 4711, counter 3 and ticks ending 0x0abcde give ".tmp4711_3_abcde"; %llx prints no
    // leading zeros.
    std::snprintf(suffix, sizeof suffix, "%s%d_%u_%llx", TempTag, static_cast<int>(::getpid()), counter++, ticks & 0xFFFFFF);
    name = target + suffix;
    // O_EXCL: never write through a file or link that is already there. Mode 0666 lets the umask decide.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  // All 16 names were taken; errno still holds EEXIST from the last open.
  return -1;
}

// Every failure goes through fail, which sets errno and why from the same code. Once the temporary
// exists, an error unlinks it before returning.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* why) {
  auto fail = [&](int err) {
    if (why) *why = std::error_code(err, std::generic_category()).message();
    errno = err;
    return false;
  };
  if (path.empty() || path.back() == '/') return fail(EINVAL);
  const std::string target = WriteTargetOf(path);
  if (target.empty()) return fail(errno);
  // Runs before this call's temporary exists, so its own file is never among those removed.
  RemoveStaleTempFiles(target);
  std::string tmp;
  const int fd = CreateTempBeside(target, tmp);
  if (fd < 0) return fail(errno);
  // err keeps the first error; later steps run only while it is 0, except close, which always runs
  // to release the descriptor.
  int err = WriteAll(fd, bytes.data(), bytes.size()) ? 0 : errno;
  struct stat st;
  // An existing regular target passes its permission bits on; a missing or non-regular target
  // leaves the umask-based mode, and a failing fchmod is ignored.
  if (!err && ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::fchmod(fd, st.st_mode & 07777);
  // fsync before rename, so that a crash after the rename cannot leave the target name on
  // unwritten data.
  if (!err && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && !err) err = errno;
  // A rename within one folder swaps the name in one step: readers see the old content or the new,
  // never a mix.
  if (!err && ::rename(tmp.c_str(), target.c_str()) != 0) err = errno;
  if (err) {
    ::unlink(tmp.c_str());
    return fail(err);
  }
  SyncFolderOf(target);
  return true;
}

// Views the vector's bytes as characters and defers to the string_view overload.
bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes, std::string* why) {
  return WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), why);
}

namespace {

// The process id in a temporary file's suffix ("<pid>_<counter>_<hex>"), or -1 when the suffix is
// not one that WriteFileAtomic makes.
long TempSuffixPid(const std::string& rest) {
  size_t i = 0;
  long pid = 0;
  // digits consumes every character that accept takes and succeeds for 1 to 20 of them.
  auto digits = [&](auto&& accept) {
    const size_t start = i;
    while (i < rest.size() && accept(rest[i])) ++i;
    return i > start && i - start <= 20;
  };
  const size_t p0 = i;
  if (!digits([](char c) { return c >= '0' && c <= '9'; })) return -1;
  // At most nine pid digits, so std::stol can neither overflow nor throw.
  if (i - p0 > 9) return -1;
  pid = std::stol(rest.substr(p0, i - p0));
  if (i >= rest.size() || rest[i++] != '_') return -1;
  if (!digits([](char c) { return c >= '0' && c <= '9'; })) return -1;
  if (i >= rest.size() || rest[i++] != '_') return -1;
  if (!digits([](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); })) return -1;
  // "4711_3_abcde" gives 4711; "4711_3" and "4711_3_abcde.bak" give -1, and so do uppercase hex
  // digits.
  return i == rest.size() ? pid : -1;
}

// Signal 0 only tests existence; EPERM means the process exists under another user, so it counts
// as running. A reused pid also counts as running, which the age limit in RemoveStaleTempFiles
// bounds.
bool ProcessRuns(long pid) {
  if (pid <= 0) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

// Only names made of the base name, ".tmp" and a suffix that parses are removed; failed unlinks
// are neither counted nor reported.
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
    // lstat, not stat, so a link or folder with a matching name is never followed or removed.
    if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // A write in progress takes milliseconds: a running writer's file is left alone for a minute.
    if (ProcessRuns(pid) && now - st.st_mtime < 60) continue;
    if (::unlink(full.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

// Tries "path.tag", then "path.tag-2" up to "path.tag-100"; only EEXIST moves on. With "s.ini.old"
// taken, tag "old" yields "s.ini.old-2".
std::string KeepAside(const std::string& path, const std::string& tag, std::string* why) {
  int err = 0;
  for (int n = 1; n <= 100; ++n) {
    const std::string target = path + "." + tag + (n == 1 ? std::string() : "-" + std::to_string(n));
    // Never replaces: RENAME_NOREPLACE, or a check first where the file system lacks it.
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return target;
    err = errno;
    // The kernel or file system lacks RENAME_NOREPLACE, so an lstat check followed by a plain
    // rename takes its place.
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
  // After 100 taken names err is EEXIST, so why says that the file exists.
  if (why) *why = std::error_code(err, std::generic_category()).message();
  return {};
}
