#pragma once
// The overlay message sink: status, hints and editing errors that the 3D view shows for 10 seconds.
// The main window routes them to the overlay; tests record them.
#include <functional>
#include <string>
#include <vector>

struct TSinkColor { float R, G, B, A; };

using TOverlaySink = std::function<void(const std::string& text, TSinkColor color)>;

// Sends a message to the installed sink (recorded when none is installed).
void OverlayMessage(const std::string& text, TSinkColor color);
void SetOverlaySink(TOverlaySink sink);  // empty restores the recorder

struct TRecordedOverlayMsg { std::string Text; TSinkColor Color; };
std::vector<TRecordedOverlayMsg> TakeRecordedOverlayMessages();
