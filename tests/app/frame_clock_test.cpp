#include <gtest/gtest.h>

#include "app/main/frame_clock.h"

// Steps of the update timer against a window thread that takes requests at given moments.
TEST(FrameClock, AsksForAFrameEverySecondStep) {
  TFrameClock c;
  std::vector<int> posted;
  for (int step = 0; step < 8; ++step) {
    if (c.Step()) {
      posted.push_back(step);
      c.RequestTaken();  // the window thread draws at once
      c.BeginFrame();
      c.EndFrame();
    }
  }
  EXPECT_EQ(posted, (std::vector<int>{0, 2, 4, 6}));
}

TEST(FrameClock, StepsInsideAFrameNeitherAskNorCount) {
  TFrameClock c;
  ASSERT_TRUE(c.Step());  // step 0
  c.RequestTaken();
  c.BeginFrame();
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(c.Step());
  EXPECT_EQ(c.FCounter.load(), 1u);
  c.EndFrame();
  EXPECT_FALSE(c.Step());  // odd step right after the frame
  EXPECT_TRUE(c.Step());   // the second step after the frame asks again
}

TEST(FrameClock, ABusyWindowThreadGetsOneRequestNotAQueue) {
  TFrameClock c;
  int posted = 0;
  for (int step = 0; step < 20; ++step) posted += c.Step() ? 1 : 0;  // nobody takes the request
  EXPECT_EQ(posted, 1);
  c.RequestTaken();
  EXPECT_TRUE(c.Step());  // step 20 is even: the next request goes out once the first was taken
}
