#pragma once
// Fixed texts of the program; the source holds them only in scrambled form.
#include <string>

// Name of the folder under the application-data folder that holds the settings folder.
std::string SettingsParentName();
// Name of the settings folder, also the base name of the settings file.
std::string SettingsFolderName();
// Caption of the confirmation dialogs.
std::string ConfirmCaption();
// The about box: the product name, its two information lines, the web address shown under the
// icon, the home page and the contact page.
std::string AboutProductName();
std::string AboutInfoLine1();
std::string AboutInfoLine2();
std::string AboutLabelUrl();
std::string AboutHomeUrl();
std::string AboutContactUrl();
