/*
 * Returns each fixed text by passing its stored constant through UnscrambleText, so no readable
 * form sits among the program's constants.
 */
#include "app/util/fixed_texts.h"

#include "app/util/scramble.h"

namespace {
constexpr char kSettingsParent[] = "N1N30VTB0oND";
constexpr char kSettingsFolder[] = "N1N30VTB0oNDjej=";
constexpr char kConfirmCaption[] = "N1N30VTB0oND";
}  // namespace

std::string SettingsParentName() { return UnscrambleText(kSettingsParent); }
std::string SettingsFolderName() { return UnscrambleText(kSettingsFolder); }
std::string ConfirmCaption() { return UnscrambleText(kConfirmCaption); }
