#include "platform/folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

// The home folder the password database gives for this user, when HOME is missing or unusable.
std::string AccountHome() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd pw{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir) return {};
  return found->pw_dir;
}

}  // namespace

std::string AppDataFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return xdg;  // a relative value is invalid by the XDG rules
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return std::string(home) + "/.config";
  // Never the current folder: without a usable HOME the account's home folder is asked for.
  const std::string account = AccountHome();
  if (!account.empty() && account.front() == '/' && account != "/") return account + "/.config";
  return {};
}

bool EnsureFolder(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return true;
  std::filesystem::create_directory(path, ec);
  return std::filesystem::is_directory(path, ec);
}
