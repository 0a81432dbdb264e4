#include "base/fixed_texts.h"

#include "base/scramble.h"

namespace {
constexpr char kSettingsParent[] = "N1N30VTB0oND";
constexpr char kSettingsFolder[] = "N1N30VTB0oNDjej=";
constexpr char kConfirmCaption[] = "N1N30VTB0oND";
}  // namespace

std::string SettingsParentName() { return UnscrambleText(kSettingsParent); }
std::string SettingsFolderName() { return UnscrambleText(kSettingsFolder); }
std::string ConfirmCaption() { return UnscrambleText(kConfirmCaption); }
