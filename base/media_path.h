#pragma once
// Media paths of a project (logo, display pictures and videos) are kept as the user gave them and
// resolved against the project's folder when they are used; the current directory never changes.
// Paths written on Windows still resolve where they can: backslashes are folder separators, names
// match without regard to case, and a path with a drive letter or a server name is looked for in
// the project's folder by its trailing folders and file name.
#include <string>

// The folder relative media paths resolve against: the open project's folder, or empty for the
// process's current directory. Any thread may read it; the window thread sets it.
void SetMediaFolder(const std::string& folder);
std::string MediaFolder();

// The file `path` names: the first existing candidate; when none exists, the plain reading of the
// path (relative to the folder), so that a caller's "file not found" path runs. Empty for empty.
std::string ResolveMediaPath(const std::string& path, const std::string& folder);
std::string ResolveMediaPath(const std::string& path);

// The folder part of a file path (without the trailing '/'); "." for a bare name.
std::string FolderOfPath(const std::string& path);
