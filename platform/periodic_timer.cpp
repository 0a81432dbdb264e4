/*
 * Runs the callback on a worker thread against absolute deadlines. Stop sets FStopRequested under
 * FLock and signals FWake, which wakes the wait in Loop. FRunning is set by Start and cleared
 * either by Stop or by the loop when it ends.
 */
#include "platform/periodic_timer.h"

#include <chrono>
#include <system_error>

bool TPeriodicTimer::Start(uint32_t intervalMs, std::function<void()> callback) {
  if (FRunning.load() || intervalMs == 0 || !callback) return false;
  // A thread that is left joinable must be joined before FThread is assigned again, or
  // std::thread's assignment terminates the program.
  if (FThread.joinable()) FThread.join();  // a loop that ended itself
  FCallback = std::move(callback);
  {
    std::lock_guard<std::mutex> g(FLock);
    FStopRequested = false;
  }
  try {
    FThread = std::thread([this, intervalMs] { Loop(intervalMs); });
  } catch (const std::system_error&) {
    return false;
  }
  FRunning.store(true);
  return true;
}

void TPeriodicTimer::Stop() {
  {
    std::lock_guard<std::mutex> g(FLock);
    FStopRequested = true;
  }
  FWake.notify_all();
  if (FThread.joinable()) {
    if (FThread.get_id() == std::this_thread::get_id()) return;  // the loop ends after this callback
    FThread.join();
  }
  FRunning.store(false);
}

void TPeriodicTimer::Loop(uint32_t intervalMs) {
  using clock = std::chrono::steady_clock;
  const auto period = std::chrono::milliseconds(intervalMs);
  auto deadline = clock::now() + period;
  std::unique_lock<std::mutex> lk(FLock);
  while (!FStopRequested) {
    // This returns true only when a stop was asked for; when the deadline passes it returns false.
    if (FWake.wait_until(lk, deadline, [this] { return FStopRequested; })) break;
    lk.unlock();
    // The callback runs unlocked so that Stop can take FLock meanwhile.
    FCallback();
    lk.lock();
    deadline += period;
    // After a long stall, skip the missed periods instead of firing them in a burst.
    auto now = clock::now();
    // With a period of 10 ms and a deadline now 60 ms behind, the next deadline becomes now + 10
    // ms.
    if (now - deadline > 5 * period) deadline = now + period;
  }
  FRunning.store(false);
}

uint32_t MinimumTimerPeriod() { return 1; }
