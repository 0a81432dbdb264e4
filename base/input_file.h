#pragma once
// Opening files that come from outside. A FIFO, a device or a socket named as a project, route, video,
// picture or library must never stop the window thread: the file is opened without blocking and
// refused before a byte is read unless it is a regular file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct TInputFault {
  enum TKind { None, Missing, Folder, NotRegular, CannotOpen, TooLarge, CannotRead };
  TKind Kind = None;
  int Errno = 0;  // CannotOpen, CannotRead: why the system refused
  // "the file does not exist", "it is a folder", "it is not a regular file", "the file is too large",
  // or the system's text ("permission denied"); Sentence() begins with a capital.
  std::string Text() const;
  std::string Sentence() const;
};

// A descriptor for reading `path`, or -1 with `fault` set. Opened with O_NONBLOCK (which is cleared
// again once the file is known to be regular, so reads behave as usual).
int OpenInputFile(const std::string& path, TInputFault* fault = nullptr);

// The same as a stdio stream ("rb"); nullptr with `fault` set.
std::FILE* OpenInputStream(const std::string& path, TInputFault* fault = nullptr);

// The whole file, refused (TooLarge) as soon as it holds more than maxBytes.
bool ReadInputFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out, TInputFault* fault = nullptr);
bool ReadInputFile(const std::string& path, size_t maxBytes, std::string& out, TInputFault* fault = nullptr);
