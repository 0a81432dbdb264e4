#pragma once
// The built-in library's groups and types, in stored order, each type with its PNG pictogram.
#include <cstdint>
#include <string>
#include <vector>

#include "resgen.h"

struct BuiltinType {
  std::string name;
  uint16_t id;
  Bytes png;  // 200 x 200 RGBA
};

struct BuiltinGroup {
  std::string name;
  std::vector<BuiltinType> types;
};

std::vector<BuiltinGroup> BuiltinGroups();
