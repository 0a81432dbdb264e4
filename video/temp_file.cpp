#include "video/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

std::string MakeTempBeside(const std::string& Target) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name = Target + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    if (errno != EEXIST) break;
  }
  return {};
}

bool ReplaceTarget(const std::string& Temp, const std::string& Target) {
  struct stat st {};
  if (::stat(Target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::chmod(Temp.c_str(), st.st_mode & 07777);
  int fd = ::open(Temp.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  if (!synced || ::rename(Temp.c_str(), Target.c_str()) != 0) return false;
  // Make the rename itself durable; a failure here does not undo the replacement.
  std::string dir = std::filesystem::path(Target).parent_path().string();
  if (dir.empty()) dir = ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}
