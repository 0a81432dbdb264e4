#include "platform/folders.h"

#include <cstdlib>
#include <filesystem>

std::string AppDataFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') return xdg;  // a relative value is invalid by the XDG rules
  const char* home = std::getenv("HOME");
  if (home && *home == '/') return std::string(home) + "/.config";
  return {};
}

bool EnsureFolder(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return true;
  std::filesystem::create_directory(path, ec);
  return std::filesystem::is_directory(path, ec);
}
