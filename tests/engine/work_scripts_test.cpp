// Action scripts: the item text as the scene reads it, the queue worked off one item per frame,
// lamps switched by a playing route, and the queue under two threads (the *Threads suite).
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/gl/lights.h"
#include "engine/model/action_script.h"
#include "engine/route/route.h"
#include "engine/view/camera.h"
#include "tests/engine/work_pick_fixture.h"

namespace {

TEST(ActionScriptText, IdentifiersAndItems) {
  struct {
    const char* Text;
    uint16_t Id;
  } const ids[] = {
      {"5", 5},       {"+12", 12},  {"-1", 65535}, {"70000", 4464}, {"65536", 0}, {"0", 0},
      {"abc", 0},     {"", 0},      {"+", 0},      {"++7", 0},      {"1 2", 0},   {"7a", 0},
      {"2147483647", 65535}, {"2147483648", 0}, {"99999999999999999999", 0}, {"0x10", 0},
  };
  for (const auto& c : ids) EXPECT_EQ(ScriptObjectId(c.Text), c.Id) << '"' << c.Text << '"';

  // Cut at every ";" and trimmed; a last item without ";" stays as it is; empty items go.
  EXPECT_EQ(SplitScriptItems("5:ON; +7:PLAY;;8:STOP"), (std::vector<std::string>{"5:ON", "+7:PLAY", "8:STOP"}));
  EXPECT_EQ(SplitScriptItems("5:ON; +7:PLAY "), (std::vector<std::string>{"5:ON", " +7:PLAY "}));
  EXPECT_TRUE(SplitScriptItems(" ; ;").empty());

  const TScriptItem a = SplitScriptItem(" 12 : ON");
  EXPECT_EQ(a.IdText, "12");
  EXPECT_EQ(a.Command, " ON") << "the command is compared as it stands";
  const TScriptItem b = SplitScriptItem("12");
  EXPECT_EQ(b.IdText, "12");
  EXPECT_EQ(b.Command, "");
  EXPECT_EQ(UpperAscii("on:play\xE9z"), "ON:PLAY\xE9Z") << "only ASCII letters change";
}

class ScriptTest : public WorkPickFixture {
 protected:
  cCamera cam{""};

  void SetUp() override {
    LightsReset();
    UpdateRate.store(100);
    cam.Init({{0, -1500, 500}, -15.0, 0.0, 300.0}, {{1500, 1500, 500}, -11.0, 225.0, 300.0});
    Camera = &cam;
    WorkPickFixture::SetUp();
  }
  void TearDown() override {
    WorkPickFixture::TearDown();
    Route = nullptr;
    Camera = nullptr;
    LightsReset();
  }
  PObj Lamp(uint16_t id, bool on, const TVertex& at = {0, 0, 0}) {
    PObj o = work->CreateLight(false, on, 6, at, 250, 0.6f, 0, id);
    EXPECT_NE(o, nullptr);
    return o;
  }
  static bool On(PObj lamp) { return lamp->Lig->Active; }
  void Run(const std::string& item) {
    work->ScriptAdd(item);
    work->ScriptExecute();
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> r;
    for (const auto& m : TakeRecordedOverlayMessages()) {
      EXPECT_TRUE(m.Color.R == 0.2f && m.Color.G == 1.0f && m.Color.B == 0.2f) << m.Text;
      r.push_back(m.Text);
    }
    return r;
  }
};

TEST_F(ScriptTest, ItemsSwitchLampsAsTheSceneReadsThem) {
  struct {
    const char* Item;
    bool Before, After;
  } const cases[] = {
      {"5:ON", false, true},     {"5:on", false, true},    {"  5:On  ", false, true},
      {"+5:ON", false, true},    // the stop-end mark reads as the identifier's sign
      {"5", true, false},        // no command: off
      {"5: ON", true, false},    // a blank after the colon is part of the command
      {"5:OFF", true, false},    {"5:BLINK", true, false}, {" 5 :ON", false, true},
      {"abc:ON", false, false},  {"0:ON", false, false},   {"9:ON", false, false},  // no such object
      {"++5:ON", false, false},  {"5;ON", false, false},
  };
  PObj lamp = Lamp(5, false);
  for (const auto& c : cases) {
    work->TurnLight(lamp, c.Before);
    Run(c.Item);
    EXPECT_EQ(On(lamp), c.After) << '"' << c.Item << '"';
    EXPECT_EQ(work->LightList[lamp->Lig->Index].Active.load(), c.After) << "the slot follows: " << c.Item;
  }

  // 70000 names object 4464; a device with the identifier is left alone.
  PObj far = Lamp(4464, false);
  Run("70000:ON");
  EXPECT_TRUE(On(far));
  ASSERT_NE(work->CreateDevice(false, {300, 0, 0}, 0, 50, "Dev", "", 0, 0, 0, 7), nullptr);
  Run("7:ON");
  Run("7:OFF");
  EXPECT_TRUE(work->ScriptLin.empty());
  EXPECT_TRUE(Messages().empty()) << "nothing is echoed while the route's points are hidden";
}

TEST_F(ScriptTest, OneItemPerFrameInQueueOrderEchoedWhileTheRouteShows) {
  cRoute route(&cam);
  Route = &route;
  route.SetShowPoints(true);
  PObj five = Lamp(5, false, {-200, 0, 0}), six = Lamp(6, false, {200, 0, 0});
  for (const char* item : {"5:on", "   ", "abc:ON", "6:ON", "+5:OFF"}) work->ScriptAdd(item);

  Frame();
  EXPECT_TRUE(On(five));
  EXPECT_FALSE(On(six));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"5:ON"})) << "echoed upper-cased";
  Frame();  // the blank item uses up its frame, with no echo
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(On(six));
  Frame();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"ABC:ON"})) << "echoed even when it does nothing";
  Frame();
  EXPECT_TRUE(On(six));
  Frame();
  EXPECT_FALSE(On(five));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"6:ON", "+5:OFF"}));
  Frame();
  EXPECT_TRUE(Messages().empty()) << "an empty queue runs nothing";
}

// A route flown through its stop: the items at arrival and at the end of the stop reach the scene
// through its queue and switch the lamp, which the floor shows.
TEST_F(ScriptTest, APlayingRouteSwitchesTheLampAtArrivalAndAtTheEndOfTheStop) {
  MakeFloor({0, 0, 0}, 1800, 1800, 14, 6);
  for (int i = 1; i < LightCount; ++i) {
    glLightf(GL_LIGHT0 + i, GL_CONSTANT_ATTENUATION, 0.005f);
    glLightf(GL_LIGHT0 + i, GL_LINEAR_ATTENUATION, 0.004f);
    glLightf(GL_LIGHT0 + i, GL_QUADRATIC_ATTENUATION, 1.0e-7f);
  }
  LightSetFlag(0, false);  // the camera light: only the lamp lights the floor
  PObj lamp = Lamp(12, true);
  // Two frames, as the shell draws them: the lights are applied before the scene runs its item, so
  // a switch shows from the next frame on.
  auto floorLuma = [&] {
    for (int frame = 0; frame < 2; ++frame) {
      Clear();
      TopView(0, 0, kSpan);
      LightsApply();
      work->Draw();
      EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    return gl.MeanAround(PixelX(200), kH - 1 - PixelY(150), 3).Luma();
  };
  const double lit = floorLuma();

  cRoute route(&cam);
  Route = &route;
  route.Init();
  route.SetOnScript([this](const std::string& line) { work->ScriptAdd(line); });
  route.AddPoint({0, -600, 100}, {0, 0, 100}, 0, 0, 0, "", false);
  route.AddPoint({600, -600, 100}, {600, 0, 100}, 0, 0, 500, "12:OFF; +12:on;", true);
  {
    std::lock_guard<std::recursive_mutex> g(cam.PoseLock);
    cam.Src = {0, -600, 100};
    cam.CalcUserDest();
  }
  route.PlayRoute(true);
  auto tickUntil = [&](auto done) {
    for (int i = 0; i < 5000; ++i) {
      route.Update();
      if (done()) return true;
    }
    return false;
  };
  ASSERT_TRUE(tickUntil([&] { return route.State().Sleeping; })) << "the camera stops at the second point";
  EXPECT_TRUE(On(lamp)) << "queued, not run before a frame";
  const double off = floorLuma();
  EXPECT_FALSE(On(lamp));
  EXPECT_GT(lit, off + 60) << "lit " << lit << " off " << off;

  ASSERT_TRUE(tickUntil([&] { return !route.State().Sleeping; }));
  EXPECT_NEAR(floorLuma(), lit, 3) << "the end of the stop switched it on again";
  EXPECT_TRUE(On(lamp));
}

// The route's timer thread fills the queue while the window thread works it off: nothing is lost,
// nothing runs twice, the order stays.
TEST(ScriptThreads, ItemsAddedOnTheTimerThreadRunInTheirOrder) {
  cWork work;
  work.InitProject();
  cRoute route(nullptr);
  route.SetShowPoints(true);  // every item that runs is echoed, so the test sees the order
  Route = &route;
  TakeRecordedOverlayMessages();
  constexpr int N = 3000;
  std::thread timer([&] {
    for (int i = 1; i <= N; ++i) work.ScriptAdd(std::to_string(i) + ":on");
  });
  std::vector<std::string> seen;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (int(seen.size()) < N && std::chrono::steady_clock::now() < until) {
    work.ScriptExecute();
    for (const auto& m : TakeRecordedOverlayMessages()) seen.push_back(m.Text);
  }
  timer.join();
  Route = nullptr;
  ASSERT_EQ(seen.size(), size_t(N));
  for (int i = 0; i < N; ++i) ASSERT_EQ(seen[size_t(i)], std::to_string(i + 1) + ":ON");
}

// Emptying the route waits for the items an update is handing out, so a reset that then empties
// the scene's queue leaves none of the old route's items behind.
TEST(ScriptThreads, DeletingAllPointsWaitsForItemsBeingHandedOut) {
  UpdateRate.store(100);
  cCamera cam("");
  cam.Init({{0, 0, 100}, 0.0, 0.0, 300.0}, {{1500, 1500, 500}, -11.0, 225.0, 300.0});
  cRoute route(&cam);
  route.Init();
  cWork work;
  work.InitProject();
  std::promise<void> entered, release;
  std::shared_future<void> go = release.get_future().share();
  std::atomic<bool> first{true};
  route.SetOnScript([&](const std::string& line) {
    if (first.exchange(false)) {
      entered.set_value();
      go.wait();  // the handler is slow: the window thread meanwhile resets
    }
    work.ScriptAdd(line);
  });
  route.AddPoint({0, 0, 100}, {0, 300, 100}, 0, 0, 0, "1:ON;2:ON;", false);
  route.AddPoint({200, 0, 100}, {200, 300, 100}, 0, 0, 0, "3:ON;", true);
  route.PlayRoute(true);
  std::thread timer([&] {
    for (int i = 0; i < 2000 && first.load(); ++i) route.Update();
  });
  ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(20)), std::future_status::ready);

  // The reset: the route stops and goes, then the scene's project (and its queue) goes.
  route.PlayRoute(false);
  auto reset = std::async(std::launch::async, [&] {
    route.DeleteAllPoints();
    work.DestroyProject();
    work.InitProject();
  });
  EXPECT_EQ(reset.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
      << "the route is emptied only after the items being handed out have arrived";
  release.set_value();
  reset.get();
  timer.join();
  std::lock_guard<std::mutex> g(work.ScriptLock);
  EXPECT_TRUE(work.ScriptLin.empty()) << "an item of the old route was left in the new project's queue";
}

}  // namespace
