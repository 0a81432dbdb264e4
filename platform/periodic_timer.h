#pragma once
// A periodic timer on a thread of its own: the callback runs every Interval milliseconds, scheduled
// to absolute deadlines so it does not drift. Stop wakes the thread at once and returns only after
// a running callback has finished; no callback runs after Stop returns.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class TPeriodicTimer {
 public:
  TPeriodicTimer() = default;
  ~TPeriodicTimer() { Stop(); }
  TPeriodicTimer(const TPeriodicTimer&) = delete;
  TPeriodicTimer& operator=(const TPeriodicTimer&) = delete;

  // False when the timer is already running, the interval is 0 or no thread can be had.
  bool Start(uint32_t intervalMs, std::function<void()> callback);
  // Safe from any thread but the timer's own (from there it only asks the loop to end).
  void Stop();
  bool Running() const { return FRunning.load(); }

 private:
  void Loop(uint32_t intervalMs);

  std::function<void()> FCallback;
  std::thread FThread;
  std::mutex FLock;
  std::condition_variable FWake;
  bool FStopRequested = false;
  std::atomic<bool> FRunning{false};
};

// The smallest period the timer supports, in milliseconds.
uint32_t MinimumTimerPeriod();
