/*
 * Loads, interprets and rewrites the settings file. LoadSettingsFile sorts the file into Missing,
 * Good or Damaged, and StartSettingsOf reads the version and the numbered library keys from the
 * parsed text. Every write goes through Rewrite, which reloads the file, refuses a damaged one and
 * writes atomically. OpenSettingsAtStart ties these together at start-up and collects every
 * problem as a message rather than stopping.
 */
#include "app/settings/settings.h"

#include <sys/stat.h>

#include "base/folders.h"
#include "base/input_file.h"
#include "resources/resources.h"

namespace {

constexpr const char* General = "General";
constexpr const char* Libraries = "Libraries";

// lstat, not stat: a dangling symbolic link counts as existing, so the built-in library is never
// written through it.
bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Reads, changes and writes the file as one step; the file is left alone when it cannot be read
// as a settings file.
template <typename Change>
bool Rewrite(const std::string& file, std::string* why, Change&& change) {
  // An empty file name is how callers say that no settings folder was found.
  if (file.empty()) {
    if (why) *why = "there is no settings folder";
    return false;
  }
  // Reloaded on every write, so lines changed on disk since start-up are kept; a Missing file
  // gives an empty text, and the change then creates the file.
  TSettingsFile f = LoadSettingsFile(file);
  if (f.State == TSettingsFile::Damaged) {
    if (why) *why = f.Problem;
    return false;
  }
  if (!change(f.Ini)) {
    if (why) *why = "a value cannot be stored in the settings file";
    return false;
  }
  return WriteFileAtomic(file, f.Ini.Text(), why);
}

}  // namespace

TStartSettings StartSettingsOf(const TIniText& ini) {
  TStartSettings s;
  // A missing Version reads as empty, which differs from SettingsVersion, so start-up rewrites it.
  s.Version = ini.Get(General, "Version").value_or("");
  // Counts any key, so a section holding only "2" and "3" still counts as a stored list (here an
  // empty one), and no built-in library is added.
  s.HasLibraryKeys = ini.KeyCount(Libraries) > 0;
  // Stops at the first gap: keys 1, 2 and 4 give two paths.
  for (int i = 1;; ++i) {
    std::optional<std::string> v = ini.Get(Libraries, std::to_string(i));
    if (!v) break;
    s.Libraries.push_back(std::move(*v));
  }
  return s;
}

TSettingsFile LoadSettingsFile(const std::string& file) {
  TSettingsFile f;
  std::string bytes;
  TInputFault fault;
  if (!ReadInputFile(file, TIniText::MaxBytes, bytes, &fault)) {
    // A missing file is no error: State stays Missing and Problem stays empty.
    if (fault.Kind == TInputFault::Missing) return f;
    f.State = TSettingsFile::Damaged;
    f.Problem = fault.Kind == TInputFault::TooLarge ? "it is larger than 1 MiB" : fault.Text();
    return f;
  }
  // Parse writes its reason into f.Problem, which the Damaged state below then carries.
  if (std::optional<TIniText> ini = TIniText::Parse(bytes, &f.Problem)) {
    f.State = TSettingsFile::Good;
    f.Ini = std::move(*ini);
    return f;
  }
  f.State = TSettingsFile::Damaged;
  return f;
}

TStartSettings ReadStartSettings(const std::string& file) {
  const TSettingsFile f = LoadSettingsFile(file);
  // Missing and Damaged both read as default settings.
  return f.State == TSettingsFile::Good ? StartSettingsOf(f.Ini) : TStartSettings{};
}

bool SaveIniVersion(const std::string& file, std::string* why) {
  return Rewrite(file, why, [](TIniText& ini) { return ini.Set(General, "Version", SettingsVersion); });
}

bool SaveIniLibraries(const std::string& file, const std::vector<std::string>& paths, std::string* why) {
  return Rewrite(file, why, [&paths](TIniText& ini) {
    // Erased first, so keys left over from a longer old list do not survive; old keys 1 to 3
    // replaced by two paths would otherwise leave 3 readable after 2.
    ini.EraseSection(Libraries);
    for (size_t i = 0; i < paths.size(); ++i)
      if (!ini.Set(Libraries, std::to_string(i + 1), paths[i])) return false;
    return true;
  });
}

std::vector<std::string> StartLibraryList(const TStartSettings& s, const std::string& settingsFolder,
                                          std::string* problem) {
  // The stored list is used as it stands, even when it is empty.
  if (s.HasLibraryKeys) return s.Libraries;
  // Without a settings folder the built-in library has no place: nothing goes into the current folder.
  if (settingsFolder.empty()) return {};
  const std::string path = settingsFolder + "Computing.kvl";
  // An existing library file is kept as it is; it is written only when absent.
  if (!Exists(path)) {
    TResource lib = FindResource("LibComputing");
    // Without the resource nothing is written and no problem is reported; a failed write is
    // reported only when `problem` is given.
    if (lib && !WriteFileAtomic(path, std::string_view(reinterpret_cast<const char*>(lib.Data), lib.Size)) && problem)
      *problem = "The built-in library could not be written to \"" + path + "\".";
  }
  // The path is returned even when the write failed.
  return {path};
}

TSettingsStart OpenSettingsAtStart(const std::string& settingsFolder, const std::string& settingsFile) {
  TSettingsStart r;
  if (settingsFile.empty()) {
    r.Usable = false;
    r.Messages.push_back(
        "No settings folder could be found or made (HOME and XDG_CONFIG_HOME name none that can be used). "
        "Settings are not saved in this session.");
    return r;
  }
  // A write killed half-way leaves its temporary file beside the target.
  RemoveStaleTempFiles(settingsFile);
  // The library file is also written atomically, so its stale temporary is removed too.
  RemoveStaleTempFiles(settingsFolder + "Computing.kvl");

  TSettingsFile f = LoadSettingsFile(settingsFile);
  if (f.State == TSettingsFile::Damaged) {
    // Never written over: the file is kept aside and the program starts with new settings.
    std::string why;
    // KeepAside returns an empty name when the move failed.
    const std::string aside = KeepAside(settingsFile, "unreadable", &why);
    if (aside.empty()) {
      r.Usable = false;
      r.Messages.push_back("The settings file \"" + settingsFile + "\" cannot be read: " + f.Problem +
                           ". It could not be moved aside either (" + why +
                           "), so settings are not saved in this session.");
    } else {
      r.Messages.push_back("The settings file \"" + settingsFile + "\" cannot be read: " + f.Problem +
                           ". It was kept as \"" + aside + "\", and the program starts with new settings.");
    }
  } else if (f.State == TSettingsFile::Good) {
    // A Missing file leaves default settings, so the built-in library is chosen and the version
    // below creates the file.
    r.Settings = StartSettingsOf(f.Ini);
  }

  std::string problem;
  r.LoadLib = StartLibraryList(r.Settings, settingsFolder, &problem);
  if (!problem.empty()) r.Messages.push_back(problem);

  // Checking Usable keeps a damaged file that could not be moved aside from ever being written;
  // after a successful move the file is gone, and SaveIniVersion starts a new one.
  if (r.Usable && r.Settings.Version != SettingsVersion) {
    // Another version (or none): only the version is rewritten, the stored library list is kept.
    std::string why;
    if (!SaveIniVersion(settingsFile, &why))
      r.Messages.push_back("The settings file \"" + settingsFile + "\" could not be written: " + why + ".");
  }
  return r;
}
