#pragma once
// The settings file: [General] Version and [Libraries] 1, 2, 3, ... holding library paths in list order.
#include <string>
#include <vector>

inline constexpr const char* SettingsVersion = "020000";

struct TStartSettings {
  std::string Version;                // empty when missing
  std::vector<std::string> Libraries; // keys "1", "2", ... up to the first missing one
  bool HasLibraryKeys = false;        // [Libraries] holds at least one key
  bool Readable = true;               // false when the file exists but cannot be read
};

// Reads what start-up needs. A missing file reads as empty.
TStartSettings ReadStartSettings(const std::string& file);

// Writes Version = "020000" under [General], keeping everything else. False when the file cannot be written.
bool SaveIniVersion(const std::string& file);

// Replaces the [Libraries] section by the given paths (keys from 1, no gaps); no section for an empty list.
bool SaveIniLibraries(const std::string& file, const std::vector<std::string>& paths);

// The start list of libraries as start-up builds it: the stored list, or, when [Libraries] holds no key,
// the built-in library written into the settings folder (when it is missing there) and loaded from it.
std::vector<std::string> StartLibraryList(const TStartSettings& s, const std::string& settingsFolder);
