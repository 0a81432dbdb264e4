/*
 * Runs a TIdSync's SyncExecute on a window's thread while the caller blocks, with the option of
 * giving up through a TStopSignal. Synchronize registers a shared TSyncCall under a fresh token,
 * posts WM_IDSYNC, and waits. HandleMessage passes the token to Execute, which claims the call,
 * runs it and marks it Done. gSyncLock guards states, tokens and each signal's waiting call, so a
 * stop cancels only a call that has not started running.
 */
#include "video/id_sync.h"

#include <unordered_map>

struct TSyncCall {
  enum TState { Waiting, Running, Done, Released };
  TIdSync* Obj = nullptr;
  TState State = Waiting;
  std::condition_variable Cv;
};

namespace {

// One lock for every hand-off: their states, the registry and each thread's waiting hand-off.
std::mutex gSyncLock;
std::unordered_map<intptr_t, std::shared_ptr<TSyncCall>> gCalls;
intptr_t gNextToken = 0;

class TMethodSync : public TIdSync {
 public:
  explicit TMethodSync(std::function<void()> m) : FMethod(std::move(m)) {}
  void SyncExecute() override {
    if (FMethod) FMethod();
  }

 private:
  std::function<void()> FMethod;
};

}  // namespace

void TStopSignal::Stop() {
  {
    std::lock_guard<std::mutex> g(FLock);
    // Storing under FLock keeps SleepFor's predicate check from missing the stop between testing
    // and sleeping.
    FStopped.store(true);
  }
  FWake.notify_all();
  std::lock_guard<std::mutex> g(gSyncLock);
  // This also wakes a Synchronize blocked on this signal.
  if (FWaiting) FWaiting->Cv.notify_all();
}

bool TStopSignal::SleepFor(std::chrono::microseconds Time) {
  std::unique_lock<std::mutex> lk(FLock);
  return !FWake.wait_for(lk, Time, [this] { return FStopped.load(); });
}

bool TIdSync::Synchronize(uint64_t Target, TStopSignal& Stop) {
  auto call = std::make_shared<TSyncCall>();
  call->Obj = this;
  intptr_t token = 0;
  {
    std::lock_guard<std::mutex> g(gSyncLock);
    if (Stop.Stopped()) return false;
    token = ++gNextToken;
    gCalls.emplace(token, call);
    Stop.FWaiting = call;
  }
  PostToHandle(Target, WM_IDSYNC, token, 0);
  std::unique_lock<std::mutex> lk(gSyncLock);
  // Once the window thread runs it, it is waited for even through a stop: SyncExecute uses this object.
  call->Cv.wait(lk, [&] {
    return call->State == TSyncCall::Done || (call->State == TSyncCall::Waiting && Stop.Stopped());
  });
  const bool ran = call->State == TSyncCall::Done;
  if (!ran) {
    call->State = TSyncCall::Released;
    gCalls.erase(token);
  }
  Stop.FWaiting.reset();
  return ran;
}

bool TIdSync::SynchronizeMethod(uint64_t Target, TStopSignal& Stop, std::function<void()> Method) {
  // Synchronize does not return while the window thread is running the call, so this stack object
  // outlives SyncExecute.
  TMethodSync sync(std::move(Method));
  return sync.Synchronize(Target, Stop);
}

void TIdSync::Execute(intptr_t Token) {
  std::shared_ptr<TSyncCall> call;
  {
    std::lock_guard<std::mutex> g(gSyncLock);
    auto it = gCalls.find(Token);
    if (it == gCalls.end()) return;
    // The shared pointer keeps the call alive for the notify, even after the waiter returns.
    call = std::move(it->second);
    gCalls.erase(it);
    if (call->State != TSyncCall::Waiting) return;
    call->State = TSyncCall::Running;
  }
  call->Obj->SyncExecute();
  std::lock_guard<std::mutex> g(gSyncLock);
  call->State = TSyncCall::Done;
  call->Cv.notify_all();
}

void TSyncWindow::HandleMessage(uint32_t Msg, intptr_t WParam, intptr_t LParam) {
  if (Msg == WM_IDSYNC) {
    TIdSync::Execute(WParam);
    return;
  }
  if (OnMessage) OnMessage(Msg, WParam, LParam);
}
