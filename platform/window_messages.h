#pragma once
// Posting work to the window thread. A window (or hidden message window) is a TMessageTarget;
// worker threads post it numbered messages with two parameters, and the window thread handles them
// in order. A target that is destroyed receives nothing more.
#include <cstdint>

// Message numbers: our own, WM_USER + n as the windows use them.
constexpr uint32_t WM_USER = 0x0400;

class TMessageTarget {
 public:
  TMessageTarget();
  virtual ~TMessageTarget();
  TMessageTarget(const TMessageTarget&) = delete;
  TMessageTarget& operator=(const TMessageTarget&) = delete;

  // Window thread: handles one message.
  virtual void HandleMessage(uint32_t msg, intptr_t wparam, intptr_t lparam) = 0;

  // Any thread: queues the message for the window thread.
  void Post(uint32_t msg, intptr_t wparam = 0, intptr_t lparam = 0);
  // Window thread: handles the message now.
  void Send(uint32_t msg, intptr_t wparam = 0, intptr_t lparam = 0) { HandleMessage(msg, wparam, lparam); }

  uint64_t Handle() const { return FHandle; }

 private:
  uint64_t FHandle;
};

// How posted messages reach the window thread. The program installs the Qt event loop;
// without it messages wait in a queue that DeliverPostedMessages empties (tests, headless runs).
class IMessageDispatcher {
 public:
  virtual ~IMessageDispatcher() = default;
  virtual void Post(uint64_t handle, uint32_t msg, intptr_t wparam, intptr_t lparam) = 0;
};
void SetMessageDispatcher(IMessageDispatcher* dispatcher);  // nullptr restores the queue

// Any thread: queues a message for the target with that handle (a worker keeps the handle, never the
// target); a target that is gone by then receives nothing.
void PostToHandle(uint64_t handle, uint32_t msg, intptr_t wparam = 0, intptr_t lparam = 0);

// Delivers a message to the live target with that handle; false when it is gone.
bool DeliverMessage(uint64_t handle, uint32_t msg, intptr_t wparam, intptr_t lparam);
// Delivers every message waiting in the headless queue on the calling thread; returns how many.
int DeliverPostedMessages();
