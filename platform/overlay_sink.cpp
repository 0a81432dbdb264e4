/*
 * Sends each message to the installed sink. While no sink is installed, messages are stored in
 * gRecorded until TakeRecordedOverlayMessages drains them.
 */
#include "platform/overlay_sink.h"

#include <mutex>

namespace {
std::mutex gSinkLock;
TOverlaySink gSink;
std::vector<TRecordedOverlayMsg> gRecorded;
}  // namespace

void OverlayMessage(const std::string& text, TSinkColor color) {
  TOverlaySink sink;
  {
    std::lock_guard<std::mutex> g(gSinkLock);
    if (!gSink) {
      gRecorded.push_back({text, color});
      return;
    }
    sink = gSink;
  }
  // The sink runs on a copy outside the lock, so it may itself post messages or replace the sink
  // without deadlocking.
  sink(text, color);
}

void SetOverlaySink(TOverlaySink sink) {
  std::lock_guard<std::mutex> g(gSinkLock);
  gSink = std::move(sink);
}

std::vector<TRecordedOverlayMsg> TakeRecordedOverlayMessages() {
  std::lock_guard<std::mutex> g(gSinkLock);
  std::vector<TRecordedOverlayMsg> out;
  out.swap(gRecorded);
  return out;
}
