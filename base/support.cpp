/*
 * Definitions and starting values of the shell's globals.
 */
#include "base/support.h"

std::atomic<uint8_t> UpdateRate{100};
std::atomic<uint8_t> RenderRate{50};
// 10 ms, the period of the starting 100 update steps per second.
double UpdateInterval = 10.0;
std::atomic<uint32_t> MeasuredFps{0};
std::atomic<uint16_t> ModifierKeys{0};
std::atomic<bool> ProjectModified{false};
std::string SettingsFolder;
std::string SettingsFile;
