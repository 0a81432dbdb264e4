/*
 * Sends message boxes to the installed implementation, or to a process-wide recorder when none is
 * set; the recorder keeps each box under a lock.
 */
#include "platform/message_box.h"

#include <atomic>
#include <mutex>

namespace {
std::mutex gBoxLock;
std::atomic<IMessageBoxes*> gBoxes{nullptr};
}  // namespace

TRecordedMessageBoxes& RecordedMessageBoxes() {
  static TRecordedMessageBoxes r;
  return r;
}

IMessageBoxes& MessageBoxes() {
  IMessageBoxes* b = gBoxes.load();
  return b ? *b : RecordedMessageBoxes();
}

void SetMessageBoxes(IMessageBoxes* boxes) { gBoxes.store(boxes); }

void TRecordedMessageBoxes::Show(const std::string& text, const std::string& caption, TMsgIcon icon) {
  std::lock_guard<std::mutex> g(gBoxLock);
  FBoxes.push_back({text, caption, icon});
}

std::vector<TRecordedMessageBoxes::Box> TRecordedMessageBoxes::Take() {
  std::lock_guard<std::mutex> g(gBoxLock);
  std::vector<Box> out;
  // Swapping hands over every kept box and leaves the recorder empty in one locked step.
  out.swap(FBoxes);
  return out;
}
