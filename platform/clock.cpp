/*
 * Gives a millisecond tick count from an installed source or else the steady clock, plus a
 * nanosecond counter; the lock guards the installed source.
 */
#include "platform/clock.h"

#include <chrono>
#include <mutex>

namespace {
std::mutex gClockLock;
std::function<uint32_t()> gTickSource;
}  // namespace

uint32_t TickCount() {
  {
    std::lock_guard<std::mutex> g(gClockLock);
    if (gTickSource) return gTickSource();
  }
  using namespace std::chrono;
  // Truncating to 32 bits wraps the count about every 49.7 days.
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int64_t PerfCounter() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t PerfFrequency() { return 1000000000; }

void SetTickSource(std::function<uint32_t()> source) {
  std::lock_guard<std::mutex> g(gClockLock);
  gTickSource = std::move(source);
}
