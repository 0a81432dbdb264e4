#pragma once
// Opening a web address in the user's browser: xdg-open is started with the address as its one
// argument (no shell ever sees it). Only http, https and mailto addresses are opened.
#include <functional>
#include <string>
#include <vector>

// Starts the program of argv[0] (searched on PATH) with argv; true when it was started. The real
// one does not wait for the program; tests install a recorder so that no browser starts.
using TProgramLauncher = std::function<bool(const std::vector<std::string>& argv)>;
void SetProgramLauncher(TProgramLauncher launcher);  // empty restores the real one

// Whether `url` may be opened: http://, https:// or mailto: (any letter case) with something after
// it, and no control characters.
bool IsOpenableUrl(const std::string& url);

// True when the browser was started for `url`; false for an address that may not be opened, or
// when xdg-open could not be started.
bool OpenUrlInBrowser(const std::string& url);
