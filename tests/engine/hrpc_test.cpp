#include <gtest/gtest.h>

#include "engine/view/hrpc.h"

TEST(FrameTime, MillisecondsFromCounts) {
  EXPECT_NEAR(HrpcMs(0, 166667, 10000000), 16.6667f, 1e-4);
  EXPECT_EQ(HrpcMs(5, 5, 10000000), 0.0f);
  EXPECT_EQ(HrpcMs(0, 100, 0), 0.0f) << "no frequency, no division";
}

TEST(FrameTime, StopWithoutStartMeasuresFromInit) {
  HrpcInit();
  ASSERT_TRUE(Hrpc.HrpcAvailable);
  HrpcStop();
  EXPECT_GE(Hrpc.HrpcElapsedMs, 0.0f);
  EXPECT_LT(Hrpc.HrpcElapsedMs, 1000.0f) << "measured from the counter's epoch, not from initialisation";
  HrpcStart();
  HrpcStop();
  EXPECT_GE(Hrpc.HrpcStopCount, Hrpc.HrpcStartCount);
}
