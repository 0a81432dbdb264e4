/*
 * Makes a new empty file next to the target that WriteTargetOf gives, and later puts it in place
 * by copying the old regular file's mode bits, syncing its data, renaming it over the target and
 * syncing the folder.
 */
#include "video/temp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/folders.h"

std::string MakeTempBeside(const std::string& Target) {
  const std::string target = WriteTargetOf(Target);
  if (target.empty()) return {};
  RemoveStaleTempFiles(target);
  std::string name;
  const int fd = CreateTempBeside(target, name);
  if (fd < 0) return {};
  ::close(fd);
  return name;
}

bool ReplaceTarget(const std::string& Temp, const std::string& Target) {
  const std::string target = WriteTargetOf(Target);
  if (target.empty()) return false;
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::chmod(Temp.c_str(), st.st_mode & 07777);
  int fd = ::open(Temp.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  // errno is saved before close, so the caller sees why fsync failed and not what close left.
  const int err = errno;
  ::close(fd);
  if (!synced) {
    errno = err;
    return false;
  }
  if (::rename(Temp.c_str(), target.c_str()) != 0) return false;
  SyncFolderOf(target);
  return true;
}
