#pragma once
// The settings file: [General] Version and [Libraries] 1, 2, 3, ... holding library paths in list order.
// It is read and written with the profile rules of base/ini_file.h: a write changes only its own lines.
// A file that cannot be read as expected is never written over.
#include <optional>
#include <string>
#include <vector>

#include "base/ini_file.h"

inline constexpr const char* SettingsVersion = "020000";

struct TStartSettings {
  std::string Version;                // empty when missing
  std::vector<std::string> Libraries; // keys "1", "2", ... up to the first missing one
  bool HasLibraryKeys = false;        // [Libraries] holds at least one key
};

// What start-up needs from the settings text.
TStartSettings StartSettingsOf(const TIniText& ini);

// The settings file as read from disk. Missing: no file there. Damaged: something is there that is
// not a settings file we can read (a folder, no permission, bytes of another encoding); `Problem`
// says what.
struct TSettingsFile {
  enum TState { Missing, Good, Damaged } State = Missing;
  TIniText Ini;
  std::string Problem;
};
TSettingsFile LoadSettingsFile(const std::string& file);

// Reads what start-up needs; a missing or damaged file reads as empty.
TStartSettings ReadStartSettings(const std::string& file);

// Writes Version=020000 under [General], keeping every other line. False, with `why` set and the file
// untouched, when the file cannot be read as a settings file or cannot be written.
bool SaveIniVersion(const std::string& file, std::string* why = nullptr);

// Replaces the [Libraries] section by the given paths (keys from 1, no gaps); no section for an empty
// list. Fails like SaveIniVersion, and when a path cannot be stored in the file (control characters,
// bytes that are not UTF-8).
bool SaveIniLibraries(const std::string& file, const std::vector<std::string>& paths, std::string* why = nullptr);

// The start list of libraries as start-up builds it: the stored list, or, when [Libraries] holds no
// key, the built-in library written into the settings folder (when it is missing there) and loaded
// from it. Without a settings folder nothing is written and the list is empty. `problem` is set when
// the built-in library could not be written.
std::vector<std::string> StartLibraryList(const TStartSettings& s, const std::string& settingsFolder,
                                          std::string* problem = nullptr);

// Start-up's whole handling of the settings file: stale temporary files removed, a file that cannot
// be read kept aside under a name that says so, the start list of libraries, the version written
// when it differs. Every problem becomes a message for the user; the program runs on.
struct TSettingsStart {
  TStartSettings Settings;
  std::vector<std::string> LoadLib;
  std::vector<std::string> Messages;
  bool Usable = true;  // false: the settings file is not to be written this session
};
TSettingsStart OpenSettingsAtStart(const std::string& settingsFolder, const std::string& settingsFile);
