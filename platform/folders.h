#pragma once
// The user's application-data folder: $XDG_CONFIG_HOME, else ~/.config. Empty when neither is known.
#include <string>

std::string AppDataFolder();
// Creates one folder level when it is missing; true when the folder exists afterwards.
bool EnsureFolder(const std::string& path);
