/*
 * Tests TPeriodicTimer with millisecond intervals. A second Start on a running timer is refused,
 * and no tick comes after Stop. Stop waits for a callback already running, and it ends a long wait
 * at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/periodic_timer.h"

using namespace std::chrono_literals;

TEST(PeriodicTimer, TicksAtItsIntervalAndNeverAfterStop) {
  TPeriodicTimer t;
  std::atomic<int> n{0};
  ASSERT_TRUE(t.Start(10, [&] { ++n; }));
  EXPECT_FALSE(t.Start(10, [] {})) << "starting a running timer does nothing";
  std::this_thread::sleep_for(200ms);
  t.Stop();
  int after = n.load();
  // At 10 ms, 200 ms would ideally give 20 ticks; the bound of 5 leaves room for a loaded machine.
  EXPECT_GE(after, 5);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(n.load(), after);
  EXPECT_FALSE(t.Running());
  t.Stop();  // stopping a stopped timer does nothing
}

TEST(PeriodicTimer, StopWaitsForARunningCallback) {
  TPeriodicTimer t;
  std::atomic<bool> inside{false}, finished{false};
  ASSERT_TRUE(t.Start(1, [&] {
    // After the first run, later ticks return at once, so Stop waits for only one 100 ms sleep.
    if (finished) return;
    inside = true;
    std::this_thread::sleep_for(100ms);
    finished = true;
  }));
  while (!inside) std::this_thread::sleep_for(1ms);
  t.Stop();
  EXPECT_TRUE(finished.load()) << "Stop returned while the callback was still running";
}

TEST(PeriodicTimer, StopWakesASleepingTimerAtOnce) {
  TPeriodicTimer t;
  // With a 10 s interval, the 1 s bound only holds if Stop wakes the wait.
  ASSERT_TRUE(t.Start(10000, [] {}));
  auto t0 = std::chrono::steady_clock::now();
  t.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, 1s);
}
