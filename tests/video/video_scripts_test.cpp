// Action scripts on video displays: PLAY, CONTINUE, PAUSE and STOP change a video only from a state
// they apply to, and a script item started by the queue shows the video's frames on the screen.
#include "base/support.h"
#include "tests/video/video_display_fixture.h"
#include "tests/video/vid_fixture.h"
#include "video/video_manager.h"

using namespace vidtest;

namespace {

class VideoScripts : public VideoDisplayFixture {
 protected:
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) manager->UpdateTimer();
  }
  // A video display that has loaded its first frames and waits, stopped.
  PObj LoadedDisplay(uint16_t id, const fs::path& file) {
    PObj d = work->CreateDisplay(false, {0, 0, 0}, 180.0, true, false, true, DisKndVideo, "", "", file.string(), "", 0, id);
    EXPECT_NE(d, nullptr);
    PVid v = d ? work->DisplayVideo(*d) : nullptr;
    EXPECT_NE(v, nullptr);
    if (!v) return d;
    Ticks(5);
    // Loading restarts the timing at the current tick.
    EXPECT_TRUE(PumpUntil([&] { return v->StartTime == manager->BaseCount(); }));
    return d;
  }
  void Run(const std::string& item) {
    work->ScriptAdd(item);
    work->ScriptExecute();
  }
};

}  // namespace

TEST_F(VideoScripts, CommandsChangeAVideoOnlyFromTheStatesTheyApplyTo) {
  const int w = 32, h = 18;
  const fs::path f = Dir / "numbered.vid";
  WriteVid(f, w, h, 40000, Numbered(w, h, 12));
  PObj d = LoadedDisplay(7, f);
  ASSERT_NE(d, nullptr);
  PVid v = work->DisplayVideo(*d);
  ASSERT_NE(v, nullptr);
  ASSERT_FALSE(v->Play);

  struct {
    const char* Item;
    bool Play, Pause;
    bool Untouched;  // the video's timing is what it was before the item
  } const steps[] = {
      {"7:PAUSE", false, false, true},     // a stopped video is not paused
      {"7:STOP", false, false, true},      // nor stopped again
      {"7:CONTINUE", true, false, false},  // a stopped video starts
      {"7:PLAY", true, false, true},       // a running one is left alone
      {"7:pause", true, true, false},
      {"7:PAUSE", true, true, true},       // already paused
      {"+7:PLAY", true, false, false},     // a paused one resumes
      {"7: PAUSE", true, false, true},     // a blank after the colon is another command
      {"7:BLINK", true, false, true},
      {"7:STOP", false, false, false},
      {"7:PLAY", true, false, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.Item);
    Ticks(7);
    const int64_t start = v->StartTime, pauseTime = v->PauseTime;
    Run(s.Item);
    EXPECT_EQ(v->Play, s.Play);
    EXPECT_EQ(v->Pause, s.Pause);
    if (s.Untouched) {
      EXPECT_EQ(v->StartTime, start);
      EXPECT_EQ(v->PauseTime, pauseTime);
    }
  }
}

TEST_F(VideoScripts, AQueuedPlayShowsTheVideoAndStopShowsTheStillAgain) {
  const int w = 32, h = 18;
  const fs::path f = Dir / "numbered.vid";
  WriteVid(f, w, h, 40000, Numbered(w, h, 12));
  PObj d = LoadedDisplay(7, f);
  ASSERT_NE(d, nullptr);
  PVid v = work->DisplayVideo(*d);
  ASSERT_NE(v, nullptr);
  // A blank display and identifiers of no object are left alone, and so is every other video.
  PObj blank = work->CreateDisplay(false, {900, 0, 0}, 0, true, false, false, DisKndBlank, "", "", "", "", 0, 8);
  ASSERT_NE(blank, nullptr);
  const int64_t start = v->StartTime;
  for (const char* item : {"8:PLAY", "9:PLAY", "0:PLAY"}) {
    SCOPED_TRACE(item);
    Run(item);
    EXPECT_FALSE(v->Play);
    EXPECT_EQ(v->StartTime, start);
    EXPECT_EQ(blank->Dis->_VideoID, 0u);
    EXPECT_EQ(manager->RecordCount(), 1);
  }

  auto screen = [&] {
    manager->Update();
    DrawOne(d);
    return MeanAt(ScreenPoint(0.5, 0.5), 2);
  };
  const auto still = screen();
  work->ScriptAdd("+7:PLAY");
  // The item runs in the next frame the scene draws, and the frames follow.
  Clear();
  work->Draw();
  EXPECT_TRUE(v->Play);
  bool shown = false;
  for (int i = 0; i < 200 && !shown; ++i) {
    DeliverPostedMessages();
    Ticks(2);
    const auto m = screen();
    shown = v->FrameCount > 2 && std::abs(m.R - LevelOf(int(v->FrameCount) - 1)) < 12 && std::abs(m.R - still.R) > 20;
  }
  EXPECT_TRUE(shown) << "the video's frames never reached the screen";

  work->ScriptAdd("7:STOP");
  Clear();
  work->Draw();
  EXPECT_FALSE(v->Play);
  const auto after = screen();
  EXPECT_NEAR(after.R, still.R, 8) << "a stopped video shows its still picture";
  EXPECT_NEAR(after.G, still.G, 8);
}
