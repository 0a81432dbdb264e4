#include "app/settings/settings.h"

// UTF-8 text in, UTF-8 text out: no wide-character converter needed.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/folders.h"
#include "resources/resources.h"

namespace {

// Loads the file into the ini object; a missing file is an empty ini. False when it exists but
// cannot be read (we must then not overwrite it).
bool LoadIni(const std::string& file, CSimpleIniA& ini) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return true;
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return false;
  return ini.LoadData(text) >= 0;
}

bool StoreIni(const std::string& file, CSimpleIniA& ini) {
  std::string text;
  if (ini.Save(text) < 0) return false;
  return WriteFileAtomic(file, text);
}

}  // namespace

TStartSettings ReadStartSettings(const std::string& file) {
  TStartSettings s;
  CSimpleIniA ini;
  ini.SetUnicode(true);
  if (!LoadIni(file, ini)) {
    s.Readable = false;
    return s;
  }
  s.Version = ini.GetValue("General", "Version", "");
  s.HasLibraryKeys = ini.GetSectionSize("Libraries") > 0;
  for (int i = 1;; ++i) {
    const char* v = ini.GetValue("Libraries", std::to_string(i).c_str(), nullptr);
    if (!v) break;
    s.Libraries.emplace_back(v);
  }
  return s;
}

bool SaveIniVersion(const std::string& file) {
  CSimpleIniA ini;
  ini.SetUnicode(true);
  if (!LoadIni(file, ini)) return false;
  ini.SetValue("General", "Version", SettingsVersion);
  return StoreIni(file, ini);
}

bool SaveIniLibraries(const std::string& file, const std::vector<std::string>& paths) {
  CSimpleIniA ini;
  ini.SetUnicode(true);
  if (!LoadIni(file, ini)) return false;
  ini.Delete("Libraries", nullptr);
  for (size_t i = 0; i < paths.size(); ++i)
    ini.SetValue("Libraries", std::to_string(i + 1).c_str(), paths[i].c_str());
  return StoreIni(file, ini);
}

std::vector<std::string> StartLibraryList(const TStartSettings& s, const std::string& settingsFolder) {
  if (s.HasLibraryKeys) return s.Libraries;
  const std::string path = settingsFolder + "Computing.kvl";
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    if (TResource lib = FindResource("LibComputing"))
      WriteFileAtomic(path, std::string(reinterpret_cast<const char*>(lib.Data), lib.Size));
  }
  return {path};
}
