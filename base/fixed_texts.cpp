/*
 * Keeps each fixed text only as a scrambled constant in an unnamed namespace and hands it out
 * through one accessor per text. Each accessor runs UnscrambleText on its constant at every call,
 * so no plain copy is kept between calls.
 */
#include "base/fixed_texts.h"

#include "base/scramble.h"

namespace {
// kSettingsParent, kConfirmCaption and kProductName hold identical scrambled text.
constexpr char kSettingsParent[] = "N1N30VTB0oND";
constexpr char kSettingsFolder[] = "N1N30VTB0oNDjej=";
constexpr char kConfirmCaption[] = "N1N30VTB0oND";
constexpr char kProductName[] = "N1N30VTB0oND";
constexpr char kInfoLine1[] = "YO9hfVuM01Nsj-z1j8IM4VyDgouy0ckF0vuO4oTW4ZIF0Vws";
constexpr char kInfoLine2[] = "21z_j8kW4owDgowvj-KD2ckmf1Ns2owO4ZIF0V3=";
constexpr char kLabelUrl[] = "g8IOfeLHi72Ml-zWGoBM0PwMl-Kaf-TM";
constexpr char kHomeUrl[] = "g8IOf8Yti_zV2ZyH08Na2o3D2Zyy0ZkW2SJ=";
constexpr char kContactUrl[] = "g8IOf8Yti_zV2ZyH08Na2o3D2Zyy0ZkW2SzA0VwO4ouO";
}  // namespace

// Each call builds a new std::string, so a caller that needs the text often may keep the result.
std::string SettingsParentName() { return UnscrambleText(kSettingsParent); }
std::string SettingsFolderName() { return UnscrambleText(kSettingsFolder); }
std::string ConfirmCaption() { return UnscrambleText(kConfirmCaption); }
std::string AboutProductName() { return UnscrambleText(kProductName); }
std::string AboutInfoLine1() { return UnscrambleText(kInfoLine1); }
std::string AboutInfoLine2() { return UnscrambleText(kInfoLine2); }
std::string AboutLabelUrl() { return UnscrambleText(kLabelUrl); }
std::string AboutHomeUrl() { return UnscrambleText(kHomeUrl); }
std::string AboutContactUrl() { return UnscrambleText(kContactUrl); }
