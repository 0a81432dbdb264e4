/*
 * Checks the frame timer: HrpcMs turns a counter difference and frequency into milliseconds, and
 * HrpcStop measures from the last HrpcStart.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/view/hrpc.h"

TEST(FrameTime, MillisecondsFromCounts) {
  // 166667 counts at 10 MHz is 16.6667 ms.
  EXPECT_NEAR(HrpcMs(0, 166667, 10000000), 16.6667f, 1e-4);
  EXPECT_EQ(HrpcMs(5, 5, 10000000), 0.0f);
  EXPECT_EQ(HrpcMs(0, 100, 0), 0.0f) << "no frequency, no division";
}

TEST(FrameTime, StopMeasuresFromTheLastStartOrFromInit) {
  HrpcInit();
  ASSERT_TRUE(Hrpc.HrpcAvailable);
  // A stop right after initialisation, before any start, must give a time from 0 to under a
  // second.
  HrpcStop();
  EXPECT_GE(Hrpc.HrpcElapsedMs, 0.0f);
  EXPECT_LT(Hrpc.HrpcElapsedMs, 1000.0f) << "measured from the counter's epoch, not from initialisation";
  // A bracket around 20 ms measures about 20 ms; a second stop measures from the same start.
  HrpcStart();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  HrpcStop();
  const float first = Hrpc.HrpcElapsedMs;
  EXPECT_GE(first, 19.0f);
  EXPECT_LT(first, 2000.0f);
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  HrpcStop();
  EXPECT_GE(Hrpc.HrpcElapsedMs, first + 9.0f);
}
