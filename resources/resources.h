#pragma once
// The program's embedded resources, found by name without regard to case.
#include <cstddef>
#include <string_view>
#include <vector>

struct TResource {
  const unsigned char* Data = nullptr;
  size_t Size = 0;
  explicit operator bool() const { return Data != nullptr; }
};

// Looks a resource up by its file name ("cubebase.bmp") or by its name without extension ("cubebase").
TResource FindResource(std::string_view name);

// Every resource name, for checks.
std::vector<std::string_view> ResourceNames();
