/*
 * Each target registers under a unique handle in gTargets when constructed and removes itself when
 * destroyed; messages carry only the handle. PostToHandle gives each message to the installed
 * dispatcher or, when none is installed, to gQueue. DeliverMessage looks the handle up at delivery
 * time, so a message for a destroyed target is dropped.
 */
#include "platform/window_messages.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <unordered_map>

namespace {
struct TQueued { uint64_t Handle; uint32_t Msg; intptr_t W, L; };

std::mutex gTargetsLock;
std::unordered_map<uint64_t, TMessageTarget*> gTargets;
// Handles start at 1 and are incremented atomically.
std::atomic<uint64_t> gNextHandle{1};
std::atomic<IMessageDispatcher*> gDispatcher{nullptr};

std::mutex gQueueLock;
std::deque<TQueued> gQueue;
}  // namespace

TMessageTarget::TMessageTarget() : FHandle(gNextHandle++) {
  std::lock_guard<std::mutex> g(gTargetsLock);
  gTargets[FHandle] = this;
}

TMessageTarget::~TMessageTarget() {
  std::lock_guard<std::mutex> g(gTargetsLock);
  gTargets.erase(FHandle);
}

void TMessageTarget::Post(uint32_t msg, intptr_t wparam, intptr_t lparam) { PostToHandle(FHandle, msg, wparam, lparam); }

void PostToHandle(uint64_t handle, uint32_t msg, intptr_t wparam, intptr_t lparam) {
  // Messages queued before a dispatcher is installed stay in gQueue until DeliverPostedMessages
  // runs.
  if (IMessageDispatcher* d = gDispatcher.load()) {
    d->Post(handle, msg, wparam, lparam);
    return;
  }
  std::lock_guard<std::mutex> g(gQueueLock);
  gQueue.push_back({handle, msg, wparam, lparam});
}

void SetMessageDispatcher(IMessageDispatcher* dispatcher) { gDispatcher.store(dispatcher); }

bool DeliverMessage(uint64_t handle, uint32_t msg, intptr_t wparam, intptr_t lparam) {
  TMessageTarget* t = nullptr;
  {
    std::lock_guard<std::mutex> g(gTargetsLock);
    auto it = gTargets.find(handle);
    // An unknown handle means the target is gone, and the message is dropped.
    if (it == gTargets.end()) return false;
    t = it->second;
  }
  // Targets live and die on the window thread, which is the thread delivering here.
  t->HandleMessage(msg, wparam, lparam);
  return true;
}

int DeliverPostedMessages() {
  int n = 0;
  for (;;) {
    // Messages are popped one at a time and handled unlocked. A handler may post more, and this
    // same call delivers those too.
    TQueued q;
    {
      std::lock_guard<std::mutex> g(gQueueLock);
      if (gQueue.empty()) return n;
      q = gQueue.front();
      gQueue.pop_front();
    }
    DeliverMessage(q.Handle, q.Msg, q.W, q.L);
    // The count includes messages dropped because their target was gone.
    ++n;
  }
}
