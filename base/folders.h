#pragma once
// The settings folder and atomic file replacement.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// <application-data folder>/<SettingsParentName()>/<name>/ with a trailing '/', each level created
// when missing. Empty when the application-data folder is unknown, `name` is not a plain folder name,
// or a folder cannot be made.
std::string SettingsFolderPath(const std::string& name);

// Replaces `path` with `bytes`: writes a temporary file in the same folder, flushes it to disk and
// renames it over the target. On any failure the temporary file is removed, an existing target is
// left untouched, and false is returned with errno and `why` ("No space left on device") telling why.
// A replaced file keeps its permission bits; a symbolic link is written through (the file it names is
// replaced, the link stays); temporary files that killed writes of the target left are removed first.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* why = nullptr);
bool WriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes, std::string* why = nullptr);

// The file a write of `path` replaces: `path`, or the file its symbolic links lead to (which need not
// exist yet). Empty with errno ELOOP when the links go round.
std::string WriteTargetOf(const std::string& path);

// A new empty file beside `target` for writing, named target + ".tmp<pid>_<n>_<hex>" (the names that
// RemoveStaleTempFiles knows); its descriptor, or -1 with errno set. `name` receives its path.
int CreateTempBeside(const std::string& target, std::string& name);

// Flushes the folder of `path`, so that a rename into it survives a crash.
void SyncFolderOf(const std::string& path);

// Removes the temporary files that a write of `path` left behind when its process was killed
// (those of a process that no longer runs, or older than a minute). Returns how many went.
int RemoveStaleTempFiles(const std::string& path);

// Renames `path` (a file or a folder) to `path` + "." + `tag`, or `path` + "." + `tag` + "-2", "-3", ...
// when that name is taken, never replacing anything. The new path, or empty with `why` set.
std::string KeepAside(const std::string& path, const std::string& tag, std::string* why = nullptr);
