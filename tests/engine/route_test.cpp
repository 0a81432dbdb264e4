#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/support.h"
#include "engine/gl/vector.h"
#include "engine/route/route.h"
#include "engine/view/camera.h"

namespace {

// A route player on a camera without a joystick, at 100 ticks per second, recording its events.
class RouteTest : public ::testing::Test {
 protected:
  RouteTest() : cam(""), route(&cam) {
    UpdateRate.store(100);
    cam.Init({{0, -1500, 500}, -15.0, 0.0, 300.0}, {{1500, 1500, 500}, -11.0, 225.0, 300.0});
    route.Init();
    route.SetOnScript([this](const std::string& s) { scripts.push_back(s); });
    route.SetOnReStart([this] {
      ++restarts;
      if (onReStart) onReStart();
    });
  }

  // A way point looking along +Y from (x, y, 100).
  PPnt Add(double x, double y, uint32_t delay = 0, const std::string& script = "") {
    return route.AddPoint({x, y, 100}, {x, y + 300, 100}, 0.0, 0.0, delay, script, true);
  }
  void PlaceCamera(const TVertex& at) {
    std::lock_guard<std::recursive_mutex> g(cam.PoseLock);
    cam.Src = at;
    cam.CalcUserDest();
  }
  TVertex Eye() {
    std::lock_guard<std::recursive_mutex> g(cam.PoseLock);
    return cam.Src;
  }
  // Index of the step of way point k.
  int KeyStep(int k) {
    const auto steps = route.Steps();
    for (size_t i = 0; i < steps.size(); ++i)
      if (steps[i].Key && steps[i].Idx == k) return static_cast<int>(i);
    return -1;
  }
  // Ticks until the condition holds; false after `limit` ticks.
  template <class F>
  bool TickUntil(F done, int limit = 20000) {
    for (int i = 0; i < limit; ++i) {
      route.Update();
      if (done()) return true;
    }
    return false;
  }
  // The square of side 1000 at height 100, counter-clockwise from the origin.
  void Square(uint32_t delay2 = 0, const std::string& script2 = "") {
    Add(0, 0);
    Add(1000, 0);
    Add(1000, 1000, delay2, script2);
    Add(0, 1000);
    PlaceCamera({0, 0, 100});
  }

  cCamera cam;
  cRoute route;
  std::vector<std::string> scripts;
  int restarts = 0;
  std::function<void()> onReStart;
};

}  // namespace

TEST_F(RouteTest, TwoPointsFlyOutAndBackAndEachLapEndsWithARestart) {
  Add(0, 0);
  Add(1000, 0);
  PlaceCamera({0, 0, 100});
  route.PlayRoute(true);
  double farthest = 0;
  std::vector<double> xAtRestart;
  for (int tick = 0; tick < 7000 && xAtRestart.size() < 3; ++tick) {
    const int before = restarts;
    route.Update();
    farthest = std::max(farthest, Eye().X);
    if (restarts != before) {
      xAtRestart.push_back(Eye().X);
      // A lap covers the far point: never a restart at the very start.
      EXPECT_GT(farthest, 990.0);
      farthest = 0;
    }
  }
  ASSERT_EQ(xAtRestart.size(), 3u) << "a lap did not end with a restart";
  for (double x : xAtRestart) EXPECT_LT(std::abs(x), 25.0) << "the lap ends at the first way point";
  EXPECT_EQ(restarts, 3);
  // The eye stays on the line of the route and looks about where the points look (+Y).
  EXPECT_NEAR(Eye().Y, 0.0, 1e-6);
  EXPECT_GT(cam.Dir.Y, 0.95);
}

TEST_F(RouteTest, SpeedRampsUpFromRestAndAUserPauseBrakesToRest) {
  Square();
  route.PlayRoute(true);
  for (int k = 1; k <= 200; ++k) {
    route.Update();
    if (k % 50 == 0) EXPECT_NEAR(route.State().RteSpd, 0.005 * k, 1e-9) << "tick " << k;
  }
  EXPECT_EQ(route.State().RteSpd, 1.0);
  // Full speed is one scene unit per tick along the path.
  TVertex a = Eye();
  route.Update();
  EXPECT_NEAR(VecDistance(a, Eye()), 1.0, 0.05);

  route.PauseRoute(true);
  for (int k = 1; k <= 39; ++k) route.Update();
  EXPECT_GT(route.State().RteSpd, 0.0);
  route.Update();
  EXPECT_EQ(route.State().RteSpd, 0.0) << "40 ticks from full speed to rest";
  a = Eye();
  for (int k = 0; k < 20; ++k) route.Update();
  // At rest only the pull back onto the line of the path moves the eye, by less and less.
  EXPECT_LT(VecDistance(a, Eye()), 0.5) << "a paused route stays put";

  route.PauseRoute(false);
  route.Update();
  EXPECT_NEAR(route.State().RteSpd, 0.005, 1e-12);
}

TEST_F(RouteTest, StepsBrakeBeforeAStopWhichHoldsForItsDelayAndRunsItsScriptInTwoParts) {
  Square(2000, "5:ON; +7:PLAY;8:STOP");
  const auto steps = route.Steps();
  const int stop = KeyStep(2);
  ASSERT_GE(stop, 10);
  EXPECT_NEAR(steps[stop].Spd, 0.1, 1e-9);
  for (int k = 1; k <= 8; ++k) EXPECT_NEAR(steps[stop - k].Spd, 0.1 * (k + 1), 1e-9) << k << " steps before";
  EXPECT_NEAR(steps[stop - 9].Spd, 1.0, 1e-9);
  EXPECT_EQ(steps[stop - 10].Spd, 1.0);
  for (size_t i = 0; i < steps.size(); ++i)
    if (int(i) < stop - 10 || int(i) > stop) EXPECT_EQ(steps[i].Spd, 1.0) << "step " << i;

  route.PlayRoute(true);
  ASSERT_TRUE(TickUntil([&] { return route.State().Sleeping; }));
  EXPECT_LT(VecDistance(Eye(), {1000, 1000, 100}), 1.0) << "the camera stops at the way point";
  EXPECT_EQ(scripts, (std::vector<std::string>{"5:ON", "8:STOP"}));
  for (int k = 1; k < 200; ++k) route.Update();
  EXPECT_TRUE(route.State().Sleeping) << "2000 ms are 200 ticks";
  EXPECT_EQ(scripts.size(), 2u);
  const TVertex stopped = Eye();
  route.Update();
  EXPECT_FALSE(route.State().Sleeping);
  EXPECT_EQ(scripts, (std::vector<std::string>{"5:ON", "8:STOP", "+7:PLAY"}));
  EXPECT_EQ(route.State().RouteIdx, stop + 1);
  for (int k = 2; k <= 4; ++k) {
    route.Update();
    EXPECT_NEAR(route.State().RteSpd, 0.005 * k, 1e-9);
  }
  EXPECT_GT(VecDistance(stopped, Eye()), 0.0);
}

TEST_F(RouteTest, ScriptItemsAreCutAtSemicolonsAndTrimmed) {
  struct Case {
    std::string script;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"5:ON; +7:PLAY;8:STOP", {"5:ON", "+7:PLAY", "8:STOP"}},
      {"5:ON;;  ; 6:OFF ;", {"5:ON", "6:OFF"}},
      {"5:ON; 9:OFF ", {"5:ON", " 9:OFF "}},  // a last item without ';' is passed whole
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    route.DeleteAllPoints();
    scripts.clear();
    Add(0, 0);
    Add(1000, 0, 0, c.script);
    PlaceCamera({0, 0, 100});
    route.PlayRoute(true);
    // At a point without a delay every item runs on arrival.
    const int after = KeyStep(1) + 1;
    ASSERT_TRUE(TickUntil([&] { return route.State().RouteIdx == after; }));
    EXPECT_EQ(scripts, c.items);
  }
}

TEST_F(RouteTest, StepModeHaltsAtEachWayPointAndPlayGoesOnFromThere) {
  Add(0, 0, 0, "1:ON;");
  Add(600, 0, 0, "2:ON;");
  Add(600, 600, 0, "3:ON;");
  PlaceCamera({0, 0, 100});
  route.SetStepMode(true);
  route.PlayRoute(true);
  const TVertex points[] = {{0, 0, 100}, {600, 0, 100}, {600, 600, 100}};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    if (k > 0) route.PlayRoute(true);  // in step mode play goes on without restarting
    ASSERT_TRUE(TickUntil([&] {
      const auto s = route.State();
      return s.Paused && s.RteSpd == 0.0;
    }));
    const auto s = route.State();
    EXPECT_LT(VecDistance(Eye(), points[k]), 25.0);
    EXPECT_EQ(s.RouteIdx, KeyStep(k) + 1) << "halted just past the way point";
    // Held: more ticks do not go on.
    const TVertex held = Eye();
    for (int i = 0; i < 50; ++i) route.Update();
    EXPECT_LT(VecDistance(held, Eye()), 0.5);
    EXPECT_EQ(route.State().RouteIdx, s.RouteIdx);
  }
  EXPECT_EQ(scripts, (std::vector<std::string>{"1:ON", "2:ON", "3:ON"}));
  // Step forward moves the index on by one, only in step mode.
  int idx = route.State().RouteIdx;
  route.StepForward();
  EXPECT_EQ(route.State().RouteIdx, (idx + 1) % route.State().StepCount);
  route.SetStepMode(false);
  idx = route.State().RouteIdx;
  route.StepForward();
  EXPECT_EQ(route.State().RouteIdx, idx);
  route.StepReset();
  EXPECT_EQ(route.State().RouteIdx, 0);
  EXPECT_FALSE(route.State().LastPoint);
}

TEST_F(RouteTest, ARestartHandlerMayStopOrRestartTheRouteFromInsideTheEvent) {
  Add(0, 0);
  Add(300, 0);
  PlaceCamera({0, 0, 100});
  // As a recording does: the route wrapped, so it stops.
  onReStart = [this] {
    EXPECT_LT(route.Progress(), 10);  // a new lap has begun
    route.PlayRoute(false);
  };
  route.PlayRoute(true);
  ASSERT_TRUE(TickUntil([&] { return restarts == 1; }));
  EXPECT_FALSE(route.State().Playing);
  const TVertex at = Eye();
  for (int i = 0; i < 100; ++i) route.Update();
  EXPECT_EQ(VecDistance(at, Eye()), 0.0);

  // A handler that restarts the route and edits it.
  onReStart = [this] {
    route.PlayRoute(true);
    route.PauseRoute(false);
    route.AddThisPoint();
  };
  route.PlayRoute(true);
  ASSERT_TRUE(TickUntil([&] { return restarts == 3; }));
  EXPECT_TRUE(route.State().Playing);
  EXPECT_EQ(route.Count(), 4);
}

TEST_F(RouteTest, StopsAtTheFirstAndLastPointWithAShortClosingSegment) {
  Add(0, 0, 1000);
  Add(1000, 0);
  Add(1000, 1000);
  Add(0, 60, 1000);  // 60 units before the first point
  const auto steps = route.Steps();
  ASSERT_FALSE(steps.empty());
  const int last = KeyStep(3);
  EXPECT_NEAR(steps[0].Spd, 0.1, 1e-9);
  EXPECT_NEAR(steps[last].Spd, 0.1, 1e-9);
  // The braking before the first point runs back over the closing segment and ends at the last stop.
  for (int i = static_cast<int>(steps.size()) - 1, k = 2; i > last; --i, ++k) EXPECT_NEAR(steps[i].Spd, 0.1 * k, 1e-9);
  EXPECT_NEAR(steps[last - 1].Spd, 0.2, 1e-9);
}

TEST_F(RouteTest, DeletingPointsWhilePlayingFallsBackToTheFirstStep) {
  Square();
  route.PlayRoute(true);
  const int third = KeyStep(2);
  ASSERT_TRUE(TickUntil([&] { return route.State().RouteIdx > third; }));
  const int before = route.State().StepCount;
  route.DeletePoint(route.GetPoint(3)->ID);
  route.DeletePoint(route.GetPoint(2)->ID);
  const auto s = route.State();
  EXPECT_LT(s.StepCount, before);
  EXPECT_EQ(s.RouteIdx, 0);
  for (int i = 0; i < 500; ++i) route.Update();
  EXPECT_LT(route.State().RouteIdx, route.State().StepCount);
  // One point left: no steps, and playing does nothing.
  route.DeletePoint(route.GetPoint(1)->ID);
  EXPECT_EQ(route.State().StepCount, 0);
  const TVertex at = Eye();
  route.Update();
  EXPECT_EQ(VecDistance(at, Eye()), 0.0);
}

TEST_F(RouteTest, ProgressCountsTheLapAndNeverPassesAHundred) {
  Square();
  EXPECT_EQ(route.Progress(), 0);
  route.PlayRoute(true);
  ASSERT_TRUE(TickUntil([&] { return route.State().RouteIdx == route.State().StepCount / 2; }));
  EXPECT_NEAR(route.Progress(), 50, 2);
  // Back to the first step in mid-lap: the steps already counted stay counted.
  route.StepReset();
  int highest = 0;
  ASSERT_TRUE(TickUntil([&] {
    highest = std::max<int>(highest, route.Progress());
    return restarts == 1;
  }));
  EXPECT_EQ(highest, 100);
  // A route made shorter in mid-lap.
  const int fourth = KeyStep(3);
  ASSERT_TRUE(TickUntil([&] { return route.State().RouteIdx > fourth; }));
  route.DeletePoint(route.GetPoint(1)->ID);
  route.DeletePoint(route.GetPoint(1)->ID);
  EXPECT_LE(route.Progress(), 100);
}

TEST_F(RouteTest, PointsAddedFoundAndDeleted) {
  {
    std::lock_guard<std::recursive_mutex> g(cam.PoseLock);
    cam.Src = {10, 20, 30};
    cam.AngH = 45;
    cam.AngV = -10;
    cam.CalcUserDest();
  }
  PPnt a = route.AddThisPoint();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->Src.X, 10);
  EXPECT_EQ(a->Dst.X, cam.Dst.X);
  EXPECT_EQ(a->AngH, 45);
  EXPECT_EQ(a->AngV, -10);
  EXPECT_EQ(a->Delay, 0u);
  EXPECT_TRUE(a->Script.empty());
  PPnt b = route.AddPoint({500, 0, 100}, {500, 300, 100}, 90, 0, 100, "1:ON;", true);
  EXPECT_NE(a->ID, b->ID);
  EXPECT_NE(a->ID, 0u);
  EXPECT_GT(route.State().StepCount, 2);
  EXPECT_EQ(route.GetPoint(1), b);
  EXPECT_EQ(route.GetPoint(-1), nullptr);
  EXPECT_EQ(route.GetPoint(2), nullptr);
  EXPECT_EQ(route.FindPoint(b->ID), b);
  route.DeletePoint(999999);  // no such point: only rebuilds
  EXPECT_EQ(route.Count(), 2);
  // Edited in place, then rebuilt.
  b->Delay = 0;
  route.CreateRouteBezier();
  for (const TCmd& c : route.Steps()) EXPECT_EQ(c.Spd, 1.0);
  // Without steps to rebuild, a point added without rebuilding leaves the steps as they are.
  const int steps = route.State().StepCount;
  route.AddPoint({0, 900, 100}, {0, 1200, 100}, 0, 0, 0, "", false);
  EXPECT_EQ(route.State().StepCount, steps);
  route.DeleteAllPoints();
  EXPECT_EQ(route.Count(), 0);
  EXPECT_EQ(route.State().StepCount, 0);
}

TEST_F(RouteTest, PauseSysHoldsTheTickCounterAndTheCamera) {
  Square();
  route.PlayRoute(true);
  for (int i = 0; i < 300; ++i) route.Update();
  route.SetPauseSys(true);
  const auto s = route.State();
  const TVertex at = Eye();
  for (int i = 0; i < 100; ++i) route.Update();
  EXPECT_EQ(route.State().BaseCount, s.BaseCount);
  EXPECT_EQ(VecDistance(at, Eye()), 0.0);
  route.SetPauseSys(false);
  route.Update();
  EXPECT_EQ(route.State().BaseCount, s.BaseCount + 1);
}
