/*
 * Opens outside files in two checks: stat refuses folders, devices, FIFOs and sockets before any
 * open, and fstat checks the opened descriptor again, since the path may have changed in between.
 * OpenInputFile is the one entry point; OpenInputStream wraps its descriptor in stdio, and
 * ReadInputFile reads the whole file through ReadAll with a size cap. Each function reports
 * through TInputFault, which success resets to None.
 */
#include "base/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// Always false, so callers can write return Fail(...); fault may be null.
bool Fail(TInputFault* fault, TInputFault::TKind kind, int err = 0) {
  if (fault) *fault = {kind, err};
  return false;
}

// Refuses what is not a regular file; true when `st` is one.
bool CheckKind(const struct stat& st, TInputFault* fault) {
  if (S_ISDIR(st.st_mode)) return Fail(fault, TInputFault::Folder);
  if (!S_ISREG(st.st_mode)) return Fail(fault, TInputFault::NotRegular);
  return true;
}

template <typename TBytes>
bool ReadAll(const std::string& path, size_t maxBytes, TBytes& out, TInputFault* fault) {
  const int fd = OpenInputFile(path, fault);
  if (fd < 0) return false;
  TBytes data;
  struct stat st;
  // The reported size only presizes the buffer and refuses early; a size of 0 still reads until
  // end of file.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) {
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
      ::close(fd);
      return Fail(fault, TInputFault::TooLarge);
    }
    data.reserve(static_cast<size_t>(st.st_size));
  }
  // 64 KiB on the stack for each read.
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      return Fail(fault, TInputFault::CannotRead, err);
    }
    if (n == 0) break;
    // The file may have grown since it was looked at.
    if (data.size() + size_t(n) > maxBytes) {
      ::close(fd);
      return Fail(fault, TInputFault::TooLarge);
    }
    data.insert(data.end(), buf, buf + n);
  }
  ::close(fd);
  // out is assigned only on success; a failure leaves its old contents.
  out = std::move(data);
  if (fault) *fault = {};
  return true;
}

}  // namespace

std::string TInputFault::Text() const {
  switch (Kind) {
    case None: return {};
    case Missing: return "the file does not exist";
    case Folder: return "it is a folder";
    case NotRegular: return "it is not a regular file";
    case TooLarge: return "the file is too large";
    case CannotOpen:
    case CannotRead: break;
  }
  // The system text gets a lower-case first letter so that it fits inside a sentence; Sentence
  // restores the capital.
  std::string text = Errno ? std::strerror(Errno) : "the file cannot be read";
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
  return text;
}

std::string TInputFault::Sentence() const {
  std::string text = Text();
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = char(text[0] - 'a' + 'A');
  return text;
}

int OpenInputFile(const std::string& path, TInputFault* fault) {
  struct stat st;
  // Looked at before it is opened, so that no device is opened at all...
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    // An empty path counts as missing without calling stat.
    const int err = path.empty() ? ENOENT : errno;
    Fail(fault, err == ENOENT ? TInputFault::Missing : TInputFault::CannotOpen, err);
    return -1;
  }
  if (!CheckKind(st, fault)) return -1;
  // ...and again once open, in case it was swapped in between; O_NONBLOCK keeps a FIFO from
  // holding the open until a writer comes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    Fail(fault, err == ENOENT ? TInputFault::Missing : TInputFault::CannotOpen, err);
    return -1;
  }
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    Fail(fault, TInputFault::CannotOpen, err);
    return -1;
  }
  if (!CheckKind(st, fault)) {
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Blocking mode comes back so later reads wait for data as usual; a failing fcntl leaves it
  // non-blocking.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  if (fault) *fault = {};
  return fd;
}

std::FILE* OpenInputStream(const std::string& path, TInputFault* fault) {
  const int fd = OpenInputFile(path, fault);
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "rb");
  // On failure the descriptor is closed here; on success the stream owns it and fclose releases
  // it.
  if (!f) {
    const int err = errno;
    ::close(fd);
    Fail(fault, TInputFault::CannotOpen, err);
  }
  return f;
}

bool ReadInputFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out, TInputFault* fault) {
  return ReadAll(path, maxBytes, out, fault);
}

bool ReadInputFile(const std::string& path, size_t maxBytes, std::string& out, TInputFault* fault) {
  return ReadAll(path, maxBytes, out, fault);
}
