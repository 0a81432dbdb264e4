#pragma once
// The open project's metadata.
#include <string>

#include "base/iso8601.h"

struct TProjectInfo {
  TDateTimeZ Created;
  TDateTimeZ Modified;  // last saved
  std::string Author;
  std::string Company;
  std::string Title;        // also the project's caption
  std::string Description;
  std::string Comments;
  std::string LogoFile;     // scene logo picture as the user gave it; may be relative to the project
};

// The open project's metadata; window thread only.
extern TProjectInfo ProjectInfo;
