// Video displays in the scene, as a user sees them: the video upright on the screen, the pole ball
// showing the play state, clicks that play and pause, rebuilding and deleting a display while its
// video plays or loads, and a damaged video file.
#include "base/support.h"
#include "tests/video/video_display_fixture.h"
#include "tests/video/vid_fixture.h"
#include "video/video_manager.h"

using namespace vidtest;

namespace {

class VideoDisplays : public VideoDisplayFixture {
 protected:

  // Ticks and drawn frames until pred holds, delivering the threads' messages between them.
  bool Run(PObj d, const std::function<bool()>& pred, int frames = 400) {
    for (int i = 0; i < frames; ++i) {
      DeliverPostedMessages();
      for (int t = 0; t < 2; ++t) manager->UpdateTimer();
      manager->Update();
      DrawOne(d);
      if (pred()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  TGlColor BallOnScreen(PObj d) {
    DrawOne(d);
    const auto m = MeanAt({0, 0, DisplayPoleHeight - DisplaySize * 0.3}, 1);
    return {float(m.R / 255), float(m.G / 255), float(m.B / 255), 1};
  }
  static std::string Kind(const TGlColor& c) {
    if (c.R > 0.5f && c.G < 0.2f) return "red";
    if (c.R > 0.5f && c.G > 0.5f && c.B < 0.2f) return "yellow";
    return c.R + c.G + c.B > 0.1f ? "grey" : "black";
  }
};

}  // namespace

TEST_F(VideoDisplays, AVideoPlaysUprightInItsColours) {
  const int w = 64, h = 36;
  const fs::path f = Dir / "three.vid";
  WriteVid(f, w, h, 40000, {RedOverBlue(w, h), RedOverBlue(w, h), RedOverBlue(w, h)});
  PObj d = MakeDisplay(DisKndVideo, "", f.string(), true, true, true);
  ASSERT_NE(d, nullptr);
  PVid v = work->DisplayVideo(*d);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(d->Dis->_VideoID, v->ID);
  EXPECT_EQ(d->Dis->_Texture, v->Texture);
  EXPECT_EQ(d->Dis->_OffsetX, 1);
  EXPECT_EQ(d->Dis->_Width, 64);
  // Before the first frame the screen shows the video display's default picture.
  DrawOne(d);
  ASSERT_TRUE(Run(d, [&] { return v->FrameCount > 2; }));
  const auto top = MeanAt(ScreenPoint(0.5, 0.8)), bottom = MeanAt(ScreenPoint(0.5, 0.2));
  EXPECT_GT(top.R, 200);
  EXPECT_LT(top.B, 60);
  EXPECT_GT(bottom.B, 200);
  EXPECT_LT(bottom.R, 60);
  EXPECT_EQ(Kind(BallOnScreen(d)), "red");
}

TEST_F(VideoDisplays, ClicksPlayPauseAndResumeAndTheBallShowsIt) {
  const int w = 32, h = 18;
  const fs::path f = Dir / "numbered.vid";
  WriteVid(f, w, h, 40000, Numbered(w, h, 12));
  PObj d = MakeDisplay(DisKndVideo, "", f.string(), false, false, true);
  ASSERT_NE(d, nullptr);
  PVid v = work->DisplayVideo(*d);
  ASSERT_NE(v, nullptr);
  bool routePlays = false;
  work->Shell.RoutePlaying = [&] { return routePlays; };
  struct Step {
    const char* Name;
    std::function<void()> Act;
    bool Play, Pause;
    const char* Ball;
  } steps[] = {
      {"stopped", [] {}, false, false, "grey"},
      {"a click plays", [&] { work->ClickedObject(d, KndDisplay, d->Pos, 0, mbLeft); }, true, false, "red"},
      {"a click pauses", [&] { work->ClickedObject(d, KndDisplay, d->Pos, 0, mbLeft); }, true, true, "yellow"},
      {"a click resumes", [&] { work->ClickedObject(d, KndDisplay, d->Pos, 0, mbLeft); }, true, false, "red"},
      {"a right click only asks for the menu", [&] { work->ClickedObject(d, KndDisplay, d->Pos, 0, mbRight); }, true,
       false, "red"},
      {"a route plays", [&] { routePlays = true; }, true, false, "dark"},
      {"stopped again", [&] { routePlays = false; Video->ControlPlay(false, v->ID); }, false, false, "grey"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.Name);
    s.Act();
    EXPECT_EQ(v->Play, s.Play);
    EXPECT_EQ(v->Pause, s.Pause);
    const TGlColor c = work->DisplayBallColor(*d);
    const TGlColor shown = BallOnScreen(d);
    if (std::string(s.Ball) == "dark") {
      EXPECT_FLOAT_EQ(c.R, 0.2f);
      EXPECT_EQ(Kind(shown), "grey");
    } else {
      EXPECT_EQ(Kind(c), s.Ball);
      EXPECT_EQ(Kind(shown), s.Ball);
    }
  }
  // The grey of a stopped video is lighter than the dark grey of a display without a video.
  routePlays = true;
  const TGlColor dark = BallOnScreen(d);
  routePlays = false;
  const TGlColor grey = BallOnScreen(d);
  EXPECT_GT(grey.R, dark.R);
  EXPECT_TRUE(work->MenuInfo.Scheduled);
}

TEST_F(VideoDisplays, RebuildingOrDeletingADisplayStopsItsVideo) {
  const int w = 32, h = 18;
  const fs::path f = Dir / "numbered.vid";
  WriteVid(f, w, h, 40000, Numbered(w, h, 12));
  PObj d = MakeDisplay(DisKndVideo, "", f.string(), false, true, true);
  ASSERT_NE(d, nullptr);
  const uint32_t firstId = d->Dis->_VideoID, firstTex = d->Dis->_Texture;
  ASSERT_TRUE(Run(d, [&] { return work->DisplayVideo(*d) && work->DisplayVideo(*d)->Play; }));

  // Rebuilt in place while it plays: the old video stops, the old texture goes, a new video loads.
  ASSERT_EQ(work->CreateDisplay(true, {0, 0, 0}, 180, true, true, true, DisKndVideo, "", "", f.string(), "", 0, d->Id),
            d);
  EXPECT_EQ(Video->FindVid(firstId), nullptr);
  EXPECT_FALSE(IsTexture(firstTex));
  ASSERT_NE(work->DisplayVideo(*d), nullptr);
  EXPECT_NE(d->Dis->_VideoID, firstId);

  // Deleted while its video loads: the texture goes at once, the record with its thread's end.
  const uint32_t secondTex = d->Dis->_Texture;
  EXPECT_EQ(work->DeleteObj(d), 1);
  EXPECT_FALSE(IsTexture(secondTex));
  ASSERT_TRUE(PumpUntil([&] { return manager->RecordCount() == 0; }));

  // A new project lets go of every video the old one played.
  for (int i = 0; i < 3; ++i) ASSERT_NE(MakeDisplay(DisKndVideo, "", f.string(), false, true, true), nullptr);
  EXPECT_EQ(manager->RecordCount(), 3);
  work->DestroyProject();
  work->InitProject();
  ASSERT_TRUE(PumpUntil([&] { return manager->RecordCount() == 0; }));
}

TEST_F(VideoDisplays, ADamagedVideoLeavesTheDisplayWithItsPicture) {
  const std::string jpg = WriteJpeg("still.jpg", 64, 36, [](int, int) { return std::array<uint8_t, 3>{0, 200, 0}; });
  WriteBytes("damaged.vid", Header(5, 100000, 100, 40000));
  PObj d = MakeDisplay(DisKndVideo, jpg, (Dir / "damaged.vid").string());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Dis->VidMan, nullptr);
  EXPECT_EQ(d->Dis->_VideoID, 0u);
  EXPECT_EQ(d->Dis->VideoFile, (Dir / "damaged.vid").string()) << "kept for when the file is mended";
  EXPECT_EQ(d->Dis->_OffsetX, 0);
  const auto msgs = TakeRecordedOverlayMessages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_NE(msgs[0].Text.find("cannot be played"), std::string::npos);
  DrawOne(d);
  EXPECT_GT(MeanAt(ScreenPoint(0.5, 0.5)).G, 150) << "the still picture shows";
  EXPECT_EQ(Kind(work->DisplayBallColor(*d)), "grey");
}
