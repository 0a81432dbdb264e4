#pragma once
// The update step's side of the frame loop: which steps ask for a frame. Shared by the timer thread
// (Step) and the window thread (the frame), so every field is atomic.
#include <atomic>
#include <cstdint>

class TFrameClock {
 public:
  // One update step: true when a frame request must be posted now. Every second step asks for a
  // frame; steps that fall inside a frame neither ask nor count; a request still waiting in the
  // queue is not repeated (requests coalesce, so a slow window thread never falls behind).
  bool Step() {
    if (IsRendering.load()) return false;
    bool post = false;
    if (FCounter.load() % 2 == 0) {
      bool expected = false;
      post = FPending.compare_exchange_strong(expected, true);
    }
    FCounter.fetch_add(1);
    return post;
  }
  // The window thread took the request out of the queue.
  void RequestTaken() { FPending.store(false); }
  void BeginFrame() { IsRendering.store(true); }
  void EndFrame() { IsRendering.store(false); }
  void Reset() { FCounter.store(0); FPending.store(false); IsRendering.store(false); }

  std::atomic<uint32_t> FCounter{0};
  std::atomic<bool> IsRendering{false};

 private:
  std::atomic<bool> FPending{false};
};
