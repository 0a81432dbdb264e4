#pragma once
// Program-wide globals of the shell that the engine reads too.
#include <atomic>
#include <cstdint>
#include <string>

// Update steps per second: the time base of the camera, the route player and the video manager.
extern std::atomic<uint8_t> UpdateRate;
// Frames per second: the overlay's target and the frame rate of a recorded AVI file.
extern std::atomic<uint8_t> RenderRate;
// The update period in milliseconds.
extern double UpdateInterval;
// Frames drawn in the last complete one-second window.
extern std::atomic<uint32_t> MeasuredFps;

// Modifier keys held: Shift 1, Alt 2, Ctrl 4.
enum : uint16_t { ModShift = 1, ModAlt = 2, ModCtrl = 4 };
extern std::atomic<uint16_t> ModifierKeys;

// The open project has unsaved changes.
extern std::atomic<bool> ProjectModified;

// The settings folder (with a trailing '/') and the settings file; empty when the folder cannot be made.
extern std::string SettingsFolder;
extern std::string SettingsFile;
