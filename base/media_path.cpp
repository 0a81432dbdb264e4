/*
 * Finds the file a stored media path names, trying the path as it stands first and then looser
 * readings: backslashes as separators, names matched without regard to ASCII case, and, for paths
 * with a drive letter, server or leading backslash, their trailing components inside the folder.
 * The folder comes from the caller or from gFolder, which SetMediaFolder and MediaFolder copy
 * under gFolderLock. Split turns a path into components, and FindNoCase walks them from a base,
 * taking each exact name before scanning the directory.
 */
#include "base/media_path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <mutex>
#include <vector>

namespace {

// Guards every read and write of gFolder, so a reader on another thread never sees a half-assigned
// string.
std::mutex gFolderLock;
std::string gFolder;

// stat follows symbolic links; a missing entry or a failed stat gives false.
bool IsFile(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDir(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// ASCII letters only; other bytes, such as those of UTF-8 names, must match exactly.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  // Equal only with the same length: "logo" against "logos" stops with b[4] not NUL and gives
  // false.
  return i == a.size() && b[i] == 0;
}

// Empty components from repeated or trailing slashes and "." are dropped, ".." is kept: "a//./b/"
// gives {"a", "b"}.
std::vector<std::string> Split(const std::string& p) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : p) {
    if (c == '/') {
      if (!cur.empty() && cur != ".") parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty() && cur != ".") parts.push_back(cur);
  return parts;
}

std::string Join(const std::string& base, const std::string& name) {
  // An empty base leaves the name relative, so it resolves against the current directory.
  if (base.empty()) return name;
  return base.back() == '/' ? base + name : base + "/" + name;
}

// The existing file under `base` whose components match `parts` without regard to case; each
// component is taken exactly when it exists so, and searched for only otherwise.
std::string FindNoCase(const std::string& base, const std::vector<std::string>& parts) {
  // An empty base searches the current directory.
  std::string cur = base.empty() ? "." : base;
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const std::string exact = Join(cur, parts[i]);
    // ".." is never searched by name; it must exist as a directory to step up.
    if (parts[i] == "..") {
      if (!IsDir(exact)) return {};
      cur = exact;
      continue;
    }
    // Components before the last must be directories, the last a regular file.
    if (last ? IsFile(exact) : IsDir(exact)) {
      cur = exact;
      continue;
    }
    // When several entries differ only in case, the first one readdir returns that has the right
    // kind wins.
    DIR* d = ::opendir(cur.c_str());
    if (!d) return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
      if (!SameNoCase(parts[i], e->d_name)) continue;
      const std::string cand = Join(cur, e->d_name);
      if (last ? IsFile(cand) : IsDir(cand)) {
        found = cand;
        break;
      }
    }
    ::closedir(d);
    if (found.empty()) return {};
    cur = found;
  }
  // A path with no components, such as "/" or ".", finds nothing.
  return parts.empty() ? std::string() : cur;
}

}  // namespace

void SetMediaFolder(const std::string& folder) {
  std::lock_guard<std::mutex> g(gFolderLock);
  gFolder = folder;
}

std::string MediaFolder() {
  std::lock_guard<std::mutex> g(gFolderLock);
  return gFolder;
}

// "a/b.png" gives "a", "/x.png" gives "/", "x.png" gives ".".
std::string FolderOfPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string ResolveMediaPath(const std::string& path, const std::string& folder) {
  if (path.empty()) return {};
  // The plain reading: a POSIX path as it stands, relative to the folder.
  const std::string plain = path.front() == '/' ? path : Join(folder, path);
  if (IsFile(plain)) return plain;

  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  // Tested after the backslash swap: "C:\pics\a.jpg" becomes "/pics/a.jpg" once the drive is
  // erased.
  const bool drive = p.size() >= 2 && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')) && p[1] == ':';
  // Tested on the original text, because in p both kinds of slash look alike; a POSIX path
  // starting "//" is therefore not a server path.
  const bool server = path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
  const bool rooted = path[0] == '\\';  // the root of the writer's current drive
  if (drive) p.erase(0, 2);

  if (!drive && !server && !rooted) {
    if (p.front() == '/') {
      // An absolute POSIX path is searched without regard to case from the root.
      const std::string hit = FindNoCase("/", Split(p));
      return hit.empty() ? plain : hit;
    }
    const std::string hit = FindNoCase(folder, Split(p));
    return hit.empty() ? plain : hit;
  }
  // Written on another machine: its trailing folders and file name, longest first, in the folder.
  std::vector<std::string> parts = Split(p);
  // "\\srv\share\media\a.jpg" keeps {"media", "a.jpg"}.
  if (server && parts.size() >= 2) parts.erase(parts.begin(), parts.begin() + 2);  // server and share
  // With {"pics", "a.jpg"} the folder is searched for "pics/a.jpg" first, then "a.jpg".
  for (size_t from = 0; from < parts.size(); ++from) {
    const std::vector<std::string> tail(parts.begin() + static_cast<long>(from), parts.end());
    bool up = false;
    for (const std::string& t : tail) up = up || t == "..";
    // A tail containing ".." would climb out of the folder, so it is passed over.
    if (up) continue;
    const std::string hit = FindNoCase(folder, tail);
    if (!hit.empty()) return hit;
  }
  // Nothing found: the plain reading, so the caller reports a missing file under the name it
  // expects.
  return plain;
}

// The shared folder is copied under the lock before the search begins.
std::string ResolveMediaPath(const std::string& path) { return ResolveMediaPath(path, MediaFolder()); }
