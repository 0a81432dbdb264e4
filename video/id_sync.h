#pragma once
// Hand-offs from worker threads to the window thread. A worker fills a TIdSync, hands it over with
// Synchronize and waits until the window thread has run its SyncExecute; a stop releases the wait,
// so a thread being closed never waits for a window thread that is waiting for it.
//
// The hand-off travels as a WM_IDSYNC message to a window of the window thread (a TSyncWindow, or
// any TMessageTarget that passes the message to TIdSync::Execute).
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/window_messages.h"

constexpr uint32_t WM_IDSYNC = WM_USER + 0x40;

struct TSyncCall;

// A stop request of one worker thread: it wakes the thread's sleeps and releases its hand-off.
class TStopSignal {
 public:
  TStopSignal() = default;
  TStopSignal(const TStopSignal&) = delete;
  TStopSignal& operator=(const TStopSignal&) = delete;

  void Stop();
  bool Stopped() const { return FStopped.load(); }
  // Sleeps for Time or until the stop; false when stopped.
  bool SleepFor(std::chrono::microseconds Time);

 private:
  friend class TIdSync;
  std::atomic<bool> FStopped{false};
  std::mutex FLock;
  std::condition_variable FWake;
  std::shared_ptr<TSyncCall> FWaiting;  // the hand-off the thread waits in; guarded by the hand-off lock
};

class TIdSync {
 public:
  TIdSync() = default;
  virtual ~TIdSync() = default;
  TIdSync(const TIdSync&) = delete;
  TIdSync& operator=(const TIdSync&) = delete;

  // Runs on the window thread.
  virtual void SyncExecute() = 0;

  // Worker thread: runs SyncExecute on the window thread of the target window and returns when it
  // has run (true). A stop before the window thread took it releases the wait and it never runs
  // (false); once it runs, it is waited for, so it never outlives this call.
  bool Synchronize(uint64_t Target, TStopSignal& Stop);
  // The same for a plain function.
  static bool SynchronizeMethod(uint64_t Target, TStopSignal& Stop, std::function<void()> Method);

  // Window thread: runs the hand-off a WM_IDSYNC message carries (its wparam); a released one is
  // skipped.
  static void Execute(intptr_t Token);
};

// A hidden window of the window thread: runs hand-offs and passes every other message on.
class TSyncWindow : public TMessageTarget {
 public:
  std::function<void(uint32_t Msg, intptr_t WParam, intptr_t LParam)> OnMessage;
  void HandleMessage(uint32_t Msg, intptr_t WParam, intptr_t LParam) override;
};
