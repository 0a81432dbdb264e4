// The route player under two threads: a timer thread ticks while the window thread edits, loads,
// plays, pauses and restarts, and the restart event calls back into the player. Run under
// ThreadSanitizer as well (the *Threads suites).
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/support.h"
#include "engine/route/route.h"
#include "engine/view/camera.h"

namespace fs = std::filesystem;

TEST(RouteThreads, TimerPlaysWhileTheWindowThreadEditsLoadsAndRestarts) {
  UpdateRate.store(100);
  const fs::path dir = fs::temp_directory_path() / ("vx-route-threads-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string good = (dir / "good.rte").string(), bad = (dir / "bad.rte").string();
  {
    std::ofstream f(good, std::ios::binary);
    for (int i = 0; i < 6; ++i)
      f << i + 1 << "\t" << (i % 3) * 40 << "\t" << (i / 3) * 40 << "\t100\t0\t300\t100\t0\t0\t" << (i == 2 ? 30 : 0)
        << "\t" << i << ":ON;+" << i << ":OFF;\r\n";
    std::ofstream(bad, std::ios::binary) << "1\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\r\n2\tx\r\n";
  }

  cCamera cam("");
  cam.Init({{0, 0, 100}, 0.0, 0.0, 300.0}, {{1500, 1500, 500}, -11.0, 225.0, 300.0});
  cRoute route(&cam);
  route.Init();
  std::mutex queueLock;  // stands for the scene's script queue and its own lock
  std::vector<std::string> queue;
  std::atomic<int> restarts{0};
  route.SetOnScript([&](const std::string& item) {
    std::lock_guard<std::mutex> g(queueLock);
    queue.push_back(item);
  });
  // As a recording does, and more: the handler plays on or stops, from the timer thread.
  route.SetOnReStart([&] {
    const int n = ++restarts;
    route.PlayRoute(n % 3 != 0);
    (void)route.Progress();
  });

  std::atomic<bool> stop{false};
  std::atomic<long> ticks{0};
  std::thread timer([&] {
    while (!stop.load()) {
      route.Update();
      ++ticks;
    }
  });

  std::mt19937 rng(13);
  auto pick = [&](int n) { return static_cast<int>(rng() % unsigned(n)); };
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  int ops = 0;
  std::string error;
  while (std::chrono::steady_clock::now() < until) {
    ++ops;
    switch (pick(16)) {
      case 0:
      case 1:
        route.AddPoint({double(pick(80)), double(pick(80)), 100}, {0, 300, 100}, 0, 0, pick(4) == 0 ? 20 : 0,
                       "7:ON;+8:OFF;", true);
        break;
      case 2:
        route.AddThisPoint();
        break;
      case 3:
        if (PPnt p = route.GetPoint(pick(route.Count() + 1))) route.DeletePoint(p->ID);
        break;
      case 4:
        route.LoadRoute(pick(3) ? good : bad, error);
        break;
      case 5:
        if (pick(8) == 0) route.DeleteAllPoints();
        break;
      case 6:
      case 7:
        route.PlayRoute(true);
        break;
      case 8:
        route.PauseRoute(pick(2) == 0);
        break;
      case 9:
        route.SetStepMode(pick(4) == 0);
        route.StepForward();
        break;
      case 10:
        route.StepReset();
        break;
      case 11:
        if (PPnt p = route.GetPoint(pick(route.Count() + 1))) {
          p->Delay = pick(2) ? 0 : 10;  // edited in place, then rebuilt
          route.CreateRouteBezier();
        }
        break;
      case 12: {
        const auto s = route.State();
        EXPECT_TRUE(s.StepCount == 0 || s.RouteIdx < s.StepCount);
        EXPECT_LE(route.Progress(), 100);
        break;
      }
      case 13:
        cam.Update();  // the window thread's frame moves the same pose
        break;
      case 14:
        if (pick(20) == 0) cam.ResetPos();
        break;
      case 15:
        route.SetPauseSys(pick(10) == 0);
        (void)route.Steps();
        break;
    }
    if (ops % 64 == 0) std::this_thread::yield();
  }
  stop.store(true);
  timer.join();
  fs::remove_all(dir);

  EXPECT_GT(ticks.load(), 1000);
  EXPECT_GT(ops, 1000);
  EXPECT_GT(restarts.load(), 0) << "no lap ended while the route played";
  std::lock_guard<std::mutex> g(queueLock);
  EXPECT_FALSE(queue.empty()) << "no script item reached the queue";
}
