#pragma once
// The Qt side of the platform seams: message boxes, the posted-message dispatcher and SIGTERM.
#include <QObject>

class QWidget;

// Installs the Qt message boxes and the dispatcher that delivers posted messages on the GUI thread.
// Call once after the QApplication exists; Uninstall before it goes.
void InstallQtPlatform();
void UninstallQtPlatform();

// While set, message boxes wait until the frame is over (no nested event loop inside a frame).
void SetFrameInProgress(bool inFrame);

// Calls `onTerminate` on the GUI thread when the process receives SIGTERM or SIGINT.
void WatchTerminationSignals(QObject* context, std::function<void()> onTerminate);
