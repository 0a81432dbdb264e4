// The video manager on a headless GL context: textures and their border, frames due by the tick
// counter, pause and the system pause, loop, stop and autoplay, records that outlive their thread,
// deletion and closing.
#include <chrono>

#include "base/support.h"
#include "engine/gl/gl.h"
#include "platform/overlay_sink.h"
#include "tests/support/gl_context.h"
#include "tests/video/vid_fixture.h"
#include "platform/periodic_timer.h"
#include "video/video_manager.h"

using namespace vidtest;

namespace {

class VideoManager : public ::testing::Test {
 protected:
  THeadlessGl gl{32, 32};
  TempDir Dir{"video_manager"};
  std::unique_ptr<cVideo> video;

  void SetUp() override {
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    UpdateRate.store(100);
    video = std::make_unique<cVideo>();
    video->Init();
    TakeRecordedOverlayMessages();
  }
  void TearDown() override {
    video.reset();
    TakeRecordedOverlayMessages();
  }

  static TBitmap24 Still(uint8_t b, uint8_t g, uint8_t r) {
    TBitmap24 s(8, 8);
    for (size_t i = 0; i < s.Pixels.size(); i += 3) {
      s.Pixels[i] = b;
      s.Pixels[i + 1] = g;
      s.Pixels[i + 2] = r;
    }
    return s;
  }

  // The texture's pixel (x from the left, y from the bottom), red, green, blue.
  static std::array<int, 3> TexPixel(const TVid& v, int x, int y) {
    const int w = v.Width + 2 * v.OffsetX, h = v.Height + 2 * v.OffsetY;
    std::vector<uint8_t> buf(size_t(w) * h * 3);
    glBindTexture(GL_TEXTURE_2D, v.Texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, buf.data());
    const uint8_t* p = &buf[(size_t(y) * w + x) * 3];
    return {p[0], p[1], p[2]};
  }
  // The numbered frame the middle of the video area shows, -1 for the (blue) still picture.
  static int Shown(const TVid& v) {
    const auto p = TexPixel(v, v.OffsetX + v.Width / 2, v.OffsetY + v.Height / 2);
    if (p[2] > 150 && p[0] < 60) return -1;
    return IndexOfLevel(p[0]);
  }

  // The ring is full and its loaded event delivered.
  void WaitLoaded(const TVid& v) {
    ASSERT_TRUE(PumpUntil([&] { return v.VideoTh && v.VideoTh->FillCount() == VideoRingFill; }));
    PumpUntil([] { return false; }, std::chrono::milliseconds(100));
  }
  // One update tick and one drawn frame, with a decoded frame ready when one is due.
  void Step(const TVid& v) {
    if (v.Play && !v.Pause && v.VideoTh && video->FrameDue(v))
      PumpUntil([&] { return !v.VideoTh || v.VideoTh->FillCount() > 0; });
    video->Update();
    video->UpdateTimer();
  }
};

}  // namespace

TEST_F(VideoManager, TextureHasTheVideoInsideABorderOfTheStillPicture) {
  const fs::path f = Dir / "hd.vid";
  WriteVid(f, 1280, 720, 40000, {RedOverBlue(1280, 720)});
  PVid v = video->Add(f.string(), Still(255, 0, 0), false, false);
  ASSERT_NE(v, nullptr);
  EXPECT_NE(v->ID, 0u);
  EXPECT_EQ(v->OffsetX, 20);
  EXPECT_EQ(v->OffsetY, 20);
  GLint w = 0, h = 0;
  glBindTexture(GL_TEXTURE_2D, v->Texture);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  EXPECT_EQ(w, 1320);
  EXPECT_EQ(h, 760);
  EXPECT_EQ(Shown(*v), -1) << "the still picture until frames play";
  EXPECT_EQ(video->FindVid(v->ID), v);

  // A missing file makes nothing; a damaged one tells the user.
  EXPECT_EQ(video->Add((Dir / "none.vid").string(), Still(0, 0, 0), false, false), nullptr);
  EXPECT_TRUE(TakeRecordedOverlayMessages().empty());
  WriteBytes(Dir / "bad.vid", Header(1, 0, 10, 40000));
  EXPECT_EQ(video->Add((Dir / "bad.vid").string(), Still(0, 0, 0), false, false), nullptr);
  auto msgs = TakeRecordedOverlayMessages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_NE(msgs[0].Text.find("bad.vid"), std::string::npos);
  EXPECT_EQ(video->RecordCount(), 1);
}

TEST_F(VideoManager, FramesFollowTheTickCounterThroughPauses) {
  const int w = 16, h = 16;
  const fs::path f = Dir / "long.vid";
  std::vector<TPicture> frames;
  for (int i = 0; i < 60; ++i) frames.push_back(Uniform(w, h, LevelOf(i % 12), LevelOf(i % 12), LevelOf(i % 12)));
  WriteVid(f, w, h, 40000, frames);  // 25 frames per second
  PVid v = video->Add(f.string(), Still(255, 0, 0), false, false);
  ASSERT_NE(v, nullptr);
  WaitLoaded(*v);
  EXPECT_FALSE(v->Play);
  video->ControlPlay(true, v->ID);

  // At 100 ticks per second a new frame every fourth tick, frame 0 at once.
  std::vector<int> uploads;
  for (int tick = 0; tick < 41; ++tick) {
    const int64_t before = v->FrameCount;
    Step(*v);
    if (v->FrameCount != before) uploads.push_back(tick);
  }
  EXPECT_EQ(uploads, (std::vector<int>{0, 4, 8, 12, 16, 20, 24, 28, 32, 36, 40}));
  EXPECT_EQ(Shown(*v), 10);

  // Paused at tick 43, one tick before frame 11 falls due: 300 ticks later frame 10 still shows,
  // and frame 11 comes one tick after the resume.
  Step(*v);
  Step(*v);
  video->ControlPause(true, v->ID);
  video->ControlPause(true, v->ID);  // pausing a paused video changes nothing
  for (int i = 0; i < 300; ++i) Step(*v);
  EXPECT_EQ(v->FrameCount, 11);
  EXPECT_EQ(Shown(*v), 10);
  video->ControlPause(false, v->ID);
  Step(*v);
  EXPECT_EQ(v->FrameCount, 11);
  Step(*v);
  EXPECT_EQ(v->FrameCount, 12);
  EXPECT_EQ(Shown(*v), 11);

  // The system pause freezes the counter and the uploads; the video goes on where it was.
  const int64_t base = video->BaseCount();
  video->SetPauseSys(true);
  for (int i = 0; i < 50; ++i) Step(*v);
  EXPECT_EQ(video->BaseCount(), base);
  EXPECT_EQ(v->FrameCount, 12);
  video->SetPauseSys(false);
  for (int i = 0; i < 4; ++i) Step(*v);
  EXPECT_EQ(v->FrameCount, 13);
}

TEST_F(VideoManager, LoopStopAndAutoplay) {
  const int w = 16, h = 16;
  const fs::path f = Dir / "three.vid";
  WriteVid(f, w, h, 40000, Numbered(w, h, 3));
  struct Case {
    bool AutoPlay, Loop;
  } cases[] = {{true, true}, {true, false}, {false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("autoplay ") + (c.AutoPlay ? "on" : "off") + ", loop " + (c.Loop ? "on" : "off"));
    PVid v = video->Add(f.string(), Still(255, 0, 0), c.AutoPlay, c.Loop);
    ASSERT_NE(v, nullptr);
    WaitLoaded(*v);
    EXPECT_EQ(v->Play, c.AutoPlay);
    if (!c.AutoPlay) video->ControlPlay(true, v->ID);
    // Play through the end of the three frames (the decoder runs up to nine frames ahead).
    // Neighbouring frames differ, so each upload shows as a change of the picture.
    std::vector<int> shown;
    for (int tick = 0; tick < 200 && v->Play; ++tick) {
      Step(*v);
      PumpUntil([] { return true; });
      const int now = Shown(*v);
      if (shown.empty() || now != shown.back()) shown.push_back(now);
    }
    // The end of a video that does not loop brings the still picture back.
    if (!c.Loop) {
      video->Update();
      EXPECT_EQ(Shown(*v), -1);
      if (shown.back() == -1) shown.pop_back();
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], 0);
    for (size_t i = 1; i < shown.size(); ++i) EXPECT_EQ(shown[i], (shown[i - 1] + 1) % 3) << i;
    if (c.Loop) {
      EXPECT_TRUE(v->Play);
      EXPECT_GT(shown.size(), 20u);
    } else {
      EXPECT_FALSE(v->Play);
    }
    // A stop shows the still picture; the next play starts from the first frame. The thread is let
    // fill its ring first, so that it is not waiting in an event when the play starts.
    ASSERT_TRUE(PumpUntil([&] { return v->VideoTh->FillCount() == VideoRingFill; }));
    PumpUntil([] { return false; }, std::chrono::milliseconds(50));
    video->ControlPlay(false, v->ID);
    EXPECT_FALSE(v->Play);
    video->Update();
    EXPECT_EQ(Shown(*v), -1);
    video->ControlPlay(true, v->ID);
    // Without delivering messages: a short video that does not loop would otherwise end at once.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (v->VideoTh->FillCount() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    video->Update();
    EXPECT_EQ(Shown(*v), 0);
    video->DeleteObject(v->ID);
  }
}

TEST_F(VideoManager, ALoopingVideoGivesEveryFrameItsOwnTime) {
  const int w = 16, h = 16;
  const auto frame = [&](int i) { return Jpeg(Uniform(w, h, LevelOf(i), LevelOf(i), LevelOf(i)), w, h); };
  const std::vector<uint8_t> garbage(300, 0x5a), empty;
  struct Case {
    const char* Name;
    std::vector<std::vector<uint8_t>> Records;
    std::string Pass;  // the picture each second of a pass shows
  } cases[] = {
      {"three frames", {frame(0), frame(1), frame(2)}, "012"},
      // A record without a picture keeps the previous one on the screen for its second.
      {"garbage in the middle", {frame(0), garbage, frame(2)}, "002"},
      {"length 0 in the middle", {frame(0), empty, frame(2)}, "002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto bytes = Header(uint32_t(c.Records.size()), w, h, 1'000'000);  // one frame per second
    for (const auto& r : c.Records) Record(bytes, r);
    const fs::path f = Dir / "loop.vid";
    WriteBytes(f, bytes);
    PVid v = video->Add(f.string(), Still(255, 0, 0), true, true);
    ASSERT_NE(v, nullptr);
    WaitLoaded(*v);
    ASSERT_TRUE(v->Play);
    // Three loops at 100 ticks per second: each change of the picture, as "frame@tick". The thread's
    // events are delivered at every tick, as the window thread does, once it has refilled its ring.
    std::string shown, expected;
    int last = -2;
    char lastWant = 0;
    for (int tick = 0; tick < 900; ++tick) {
      const int64_t taken = v->FrameCount;
      Step(*v);
      if (v->FrameCount != taken) PumpUntil([&] { return !v->VideoTh || v->VideoTh->FillCount() == VideoRingFill; });
      DeliverPostedMessages();
      const int now = Shown(*v);
      if (now != last) shown += std::to_string(now) + "@" + std::to_string(tick) + " ";
      last = now;
      const char want = c.Pass[size_t(tick / 100 % 3)];
      if (want != lastWant) expected += std::string(1, want) + "@" + std::to_string(tick) + " ";
      lastWant = want;
    }
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(TakeRecordedOverlayMessages().empty());
    video->DeleteObject(v->ID);
  }
}

TEST_F(VideoManager, StopsDuringTheDecodeOfAOneFrameVideoNeverEndItsThread) {
  const int w = 64, h = 36;
  const fs::path f = Dir / "one.vid";
  WriteVid(f, w, h, 40000, Numbered(w, h, 1));
  PVid v = video->Add(f.string(), Still(255, 0, 0), true, true);
  ASSERT_NE(v, nullptr);
  WaitLoaded(*v);
  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE(i);
    video->ControlPlay(false, v->ID);
    DeliverPostedMessages();
    ASSERT_NE(v->VideoTh, nullptr);
    video->ControlPlay(true, v->ID);
    const int64_t before = v->FrameCount;
    Step(*v);
    ASSERT_EQ(v->FrameCount, before + 1);
    ASSERT_EQ(Shown(*v), 0);
  }
  PumpUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_NE(v->VideoTh, nullptr);
  EXPECT_TRUE(TakeRecordedOverlayMessages().empty());
}

TEST_F(VideoManager, AVideoStartedWhileLoadingKeepsPlaying) {
  const int w = 320, h = 180;
  const fs::path f = Dir / "numbered.vid";
  WriteVid(f, w, h, 40000, Numbered(w, h, 12));
  PVid v = video->Add(f.string(), Still(255, 0, 0), false, false);
  ASSERT_NE(v, nullptr);
  video->ControlPlay(true, v->ID);
  video->ControlPause(true, v->ID);
  WaitLoaded(*v);
  EXPECT_TRUE(v->Play);
  EXPECT_TRUE(v->Pause);
}

TEST_F(VideoManager, ARecordWhoseThreadEndsStaysUntilItsDisplayLetsGo) {
  const int w = 16, h = 16;
  std::vector<uint8_t> garbage(200, 0x33);
  auto bytes = Header(2, w, h, 40000);
  Record(bytes, garbage);
  Record(bytes, garbage);
  WriteBytes(Dir / "garbage.vid", bytes);
  PVid v = video->Add((Dir / "garbage.vid").string(), Still(255, 0, 0), true, true);
  ASSERT_NE(v, nullptr);
  const uint32_t id = v->ID;
  ASSERT_TRUE(PumpUntil([&] { return v->VideoTh == nullptr; }));
  EXPECT_EQ(video->FindVid(id), v);
  auto msgs = TakeRecordedOverlayMessages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].Text, "The video \"" + (Dir / "garbage.vid").string() +
                              "\" cannot be played: it holds no frame that can be shown");
  video->ControlPlay(true, id);
  EXPECT_FALSE(v->Play) << "nothing is left to play";
  video->DeleteObject(id);
  EXPECT_EQ(video->FindVid(id), nullptr);
  EXPECT_EQ(video->RecordCount(), 0);
}

TEST_F(VideoManager, DeletedRecordsGoWhenTheirThreadEndsAndClosingIsQuick) {
  const int w = 64, h = 36;
  const fs::path f = Dir / "numbered.vid";
  WriteVid(f, w, h, 40000, Numbered(w, h, 12));
  // Deleted while it loads: no event reaches it, the record goes with the end message.
  PVid gone = video->Add(f.string(), Still(255, 0, 0), true, true);
  ASSERT_NE(gone, nullptr);
  const uint32_t goneId = gone->ID;
  video->DeleteObject(goneId);
  EXPECT_EQ(video->FindVid(goneId), nullptr);
  video->ControlPlay(true, goneId);  // unknown now: nothing
  ASSERT_TRUE(PumpUntil([&] { return video->RecordCount() == 0; }));

  std::vector<PVid> playing;
  for (int i = 0; i < 6; ++i) playing.push_back(video->Add(f.string(), Still(255, 0, 0), true, true));
  for (PVid v : playing) {
    ASSERT_NE(v, nullptr);
    WaitLoaded(*v);
    EXPECT_TRUE(v->Play);
  }
  for (int i = 0; i < 20; ++i) Step(*playing[0]);
  // Closing with several videos playing, one of them deleted a moment before.
  video->DeleteObject(playing[5]->ID);
  const auto t0 = std::chrono::steady_clock::now();
  video.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  DeliverPostedMessages();  // their end messages find no manager
}

// The manager as the program runs it: the tick counter advanced by the update timer's thread while
// the window thread draws, clicks, pauses, deletes and finally closes.
TEST(VideoManagerThreads, TimerThreadTicksWhileTheWindowThreadPlaysAndCloses) {
  THeadlessGl gl{16, 16};
  ASSERT_TRUE(gl.Ok()) << gl.Error();
  TempDir dir("video_manager_threads");
  const int w = 48, h = 27;
  WriteVid(dir / "numbered.vid", w, h, 20000, Numbered(w, h, 12));
  UpdateRate.store(100);
  auto video = std::make_unique<cVideo>();
  video->Init();
  TPeriodicTimer timer;
  ASSERT_TRUE(timer.Start(1, [&] { video->UpdateTimer(); }));
  std::vector<uint32_t> ids;
  for (int i = 0; i < 4; ++i) {
    PVid v = video->Add((dir / "numbered.vid").string(), TBitmap24(4, 4), i % 2 == 0, i < 3);
    ASSERT_NE(v, nullptr);
    ids.push_back(v->ID);
  }
  int64_t uploaded = 0;
  for (int frame = 0; frame < 150; ++frame) {
    DeliverPostedMessages();
    video->Update();
    if (frame == 20) video->ControlPlay(true, ids[1]);
    if (frame == 40) video->ControlPause(true, ids[0]);
    if (frame == 60) video->ControlPause(false, ids[0]);
    if (frame == 80) video->ControlPlay(false, ids[2]);
    if (frame == 100) video->DeleteObject(ids[3]);
    if (frame == 120) video->SetPauseSys(true);
    if (frame == 130) video->SetPauseSys(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (uint32_t id : {ids[0], ids[1]})
    if (PVid v = video->FindVid(id)) uploaded += v->FrameCount;
  EXPECT_GT(uploaded, 0);
  EXPECT_GT(video->BaseCount(), 50);
  // As the shell closes: the timer stops before the manager goes.
  timer.Stop();
  const auto t0 = std::chrono::steady_clock::now();
  video.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
}
