#pragma once
// The user's application-data folder: $XDG_CONFIG_HOME, else $HOME/.config, else the account's home
// folder (password database) + "/.config". Empty when none is known; never relative.
#include <string>

std::string AppDataFolder();
// Creates one folder level when it is missing; true when the folder exists afterwards.
bool EnsureFolder(const std::string& path);
