// The decoding thread and the hand-offs, without OpenGL: frames in the ring, the events and the end
// message, hostile files, stops that release a waiting thread, and resets racing the decoder. These
// suites also run under ThreadSanitizer.
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/video/vid_fixture.h"
#include "video/id_sync.h"
#include "video/video_thread.h"

using namespace vidtest;

namespace {

// The test thread's window: records the events and the end messages it receives.
struct TWindow {
  TSyncWindow Win;
  std::vector<std::string> Events;
  int Ends = 0;
  intptr_t Result = -1;
  TWindow() {
    Win.OnMessage = [this](uint32_t m, intptr_t, intptr_t l) {
      if (m != WM_VIDEOTHREADDONE) return;
      ++Ends;
      Result = l;
      Events.push_back("done");
    };
  }
  void Wire(TVideoTh& th) {
    th.MsgHandle = Win.Handle();
    th.SyncHandle = Win.Handle();
    th.OnVideoLoaded = [this](uint32_t) { Events.push_back("loaded"); };
    th.OnVideoEnd = [this](uint32_t) { Events.push_back("end"); };
  }
  int Count(const std::string& e) const { return int(std::count(Events.begin(), Events.end(), e)); }
};

class VideoThreads : public ::testing::Test {
 protected:
  TempDir Dir{"video_threads"};
};

}  // namespace

TEST_F(VideoThreads, ThreeFramesComeUprightInRedGreenBlueAndLoop) {
  const int w = 32, h = 16;
  const fs::path f = Dir / "three.vid";
  WriteVid(f, w, h, 40000, {RedOverBlue(w, h), RedOverBlue(w, h), RedOverBlue(w, h)});
  TWindow win;
  TVideoTh th(7);
  th.VideoFile = f.string();
  win.Wire(th);
  ASSERT_TRUE(th.Start());
  // A video shorter than the ring ends (and starts over) before the ring is full for the first time.
  ASSERT_TRUE(PumpUntil([&] { return win.Count("loaded") == 1; }));
  ASSERT_GE(win.Count("end"), 2);
  EXPECT_EQ(win.Events.front(), "end");
  EXPECT_EQ(th.FillCount(), VideoRingFill);

  const TVideoInfo info = th.GetInfo();
  EXPECT_TRUE(info.Loaded);
  EXPECT_EQ(info.VideoID, 7u);
  EXPECT_EQ(info.TotalFrames, 3u);
  EXPECT_EQ(info.FrameWidth, 32u);
  EXPECT_DOUBLE_EQ(info.Fps, 25.0);

  std::vector<uint8_t> frame;
  ASSERT_TRUE(th.GetFrame(frame));
  ASSERT_EQ(frame.size(), size_t(w) * h * 3);
  // Rows bottom first, red, green, blue: ready for a texture upload.
  const uint8_t* bottom = &frame[(size_t(1) * w + 4) * 3];
  const uint8_t* top = &frame[(size_t(h - 2) * w + 4) * 3];
  EXPECT_GT(top[0], 200);
  EXPECT_LT(top[2], 40);
  EXPECT_LT(bottom[0], 40);
  EXPECT_GT(bottom[2], 200);
  // Taking frames makes room; the thread fills the ring again from the start of the file.
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(PumpUntil([&] { return th.GetFrame(frame); }));
  }
  EXPECT_GE(th.FramesDecoded(), 31u);
  th.Terminate();
  ASSERT_TRUE(PumpUntil([&] { return win.Ends == 1; }));
  EXPECT_EQ(win.Result, VideoThTerminated);
  EXPECT_EQ(win.Events.back(), "done");
  EXPECT_EQ(win.Count("loaded"), 1) << "loaded is sent once per thread";
}

TEST_F(VideoThreads, HostileFilesEndWithOneEndMessage) {
  const int w = 16, h = 16;
  const auto good = Jpeg(Uniform(w, h, 200, 30, 30), w, h);
  const auto small = Jpeg(Uniform(8, 8, 200, 30, 30), 8, 8);
  std::vector<uint8_t> garbage(600);
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 37 + 11);
  auto withRecords = [&](std::vector<uint8_t> head, std::initializer_list<const std::vector<uint8_t>*> recs) {
    for (auto* r : recs) Record(head, *r);
    return head;
  };
  std::vector<uint8_t> pastEnd = Header(3, w, h, 40000);
  pastEnd.insert(pastEnd.end(), {0x00, 0x10, 0x00, 0x00, 1, 2, 3});
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    intptr_t Result;
  } cases[] = {
      {"huge frame size", Header(1, 8000, 8000, 40000), VideoThNotAVideo},
      {"side beyond the limit", Header(1, 9000, 10, 40000), VideoThNotAVideo},
      {"short header", {1, 0, 0}, VideoThNotAVideo},
      {"length word past the end", pastEnd, VideoThNoFrame},
      {"count 0 and no frames", Header(0, w, h, 40000), VideoThNoFrame},
      {"garbage frames", withRecords(Header(2, w, h, 40000), {&garbage, &garbage}), VideoThNoFrame},
      {"frames of the wrong size", withRecords(Header(2, w, h, 40000), {&small, &small}), VideoThNoFrame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path f = Dir / "bad.vid";
    WriteBytes(f, c.Bytes);
    TWindow win;
    TVideoTh th(1);
    th.VideoFile = f.string();
    win.Wire(th);
    ASSERT_TRUE(th.Start());
    ASSERT_TRUE(PumpUntil([&] { return win.Ends == 1; }));
    th.WaitFor();
    EXPECT_EQ(win.Result, c.Result);
    EXPECT_EQ(th.Result(), c.Result);
    EXPECT_FALSE(th.Why().empty());
    EXPECT_EQ(win.Count("loaded"), 0);
    EXPECT_EQ(win.Count("end"), 0);
    std::vector<uint8_t> frame;
    EXPECT_FALSE(th.GetFrame(frame));
  }

  TWindow win;
  TVideoTh missing(2);
  missing.VideoFile = (Dir / "missing.vid").string();
  win.Wire(missing);
  ASSERT_TRUE(missing.Start());
  ASSERT_TRUE(PumpUntil([&] { return win.Ends == 1; }));
  EXPECT_EQ(win.Result, VideoThMissing);
  EXPECT_EQ(win.Events, std::vector<std::string>{"done"});
}

TEST_F(VideoThreads, ARecordWithoutAPictureTakesItsFrameAndPlaybackGoesOn) {
  const int w = 16, h = 16;
  const auto a = Jpeg(Uniform(w, h, LevelOf(0), LevelOf(0), LevelOf(0)), w, h);
  const auto b = Jpeg(Uniform(w, h, LevelOf(1), LevelOf(1), LevelOf(1)), w, h);
  const auto small = Jpeg(Uniform(8, 8, 0, 0, 0), 8, 8);
  const std::vector<uint8_t> garbage(300, 0x5a), empty;
  auto file = [&](uint32_t count, std::initializer_list<const std::vector<uint8_t>*> recs) {
    auto f = Header(count, w, h, 40000);
    for (auto* r : recs) Record(f, *r);
    return f;
  };
  struct Case {
    const char* Name;
    std::vector<uint8_t> Bytes;
    std::string Pass;  // the frames of one pass: a digit for a picture, "-" for none
  } cases[] = {
      {"garbage and a small frame between", file(4, {&a, &garbage, &small, &b}), "0--1"},
      {"a record of length 0", file(3, {&a, &empty, &b}), "0-1"},
      {"garbage first", file(3, {&garbage, &a, &b}), "-01"},
      // Count 0 plays to the end of the file; a length word past the end ends the video there.
      {"count 0, a record cut off", [&] {
         auto f = file(0, {&a, &b});
         f.insert(f.end(), {0xff, 0x00, 0x00, 0x00, 1});
         return f;
       }(), "01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path f = Dir / "mixed.vid";
    WriteBytes(f, c.Bytes);
    TWindow win;
    TVideoTh th(3);
    th.VideoFile = f.string();
    win.Wire(th);
    ASSERT_TRUE(th.Start());
    std::vector<uint8_t> frame;
    std::string seen;
    while (seen.size() < 4 * c.Pass.size()) {
      ASSERT_TRUE(PumpUntil([&] { return th.GetFrame(frame); }));
      seen += frame.empty() ? '-' : char('0' + IndexOfLevel(frame[0]));
    }
    EXPECT_EQ(seen, c.Pass + c.Pass + c.Pass + c.Pass);
    EXPECT_GE(win.Count("end"), 3);
    th.Terminate();
    ASSERT_TRUE(PumpUntil([&] { return win.Ends == 1; }));
    EXPECT_EQ(win.Result, VideoThTerminated);
  }
}

TEST_F(VideoThreads, StopsWhileTheOnlyFrameDecodesLeaveTheVideoPlayable) {
  const int w = 16, h = 16;
  const fs::path f = Dir / "one.vid";
  WriteVid(f, w, h, 40000, Numbered(w, h, 1));
  TVideoTh th(4);
  th.VideoFile = f.string();
  // The loop runs on this thread: each of the first decodes is overtaken by a stop, then the frames
  // are taken as they come.
  int decodes = 0;
  std::string seen;
  std::vector<uint8_t> frame;
  th.Pace = [&](TVideoThStep step) {
    if (step == TVideoThStep::FrameDecoded && ++decodes <= 5) th.ResetVideo();
    if (step == TVideoThStep::RingFull) {
      while (th.GetFrame(frame)) seen += frame.empty() ? '-' : char('0' + IndexOfLevel(frame[0]));
      if (seen.size() >= 20) th.Terminate();
    }
  };
  ASSERT_TRUE(th.RunHere());
  EXPECT_EQ(th.Result(), VideoThTerminated) << th.Why();
  EXPECT_EQ(seen, std::string(seen.size(), '0'));
  EXPECT_GE(seen.size(), 20u);
  EXPECT_EQ(th.FramesDecoded(), uint64_t(decodes - 5));
}

TEST_F(VideoThreads, StopReleasesAThreadWaitingForTheWindowThread) {
  const int w = 16, h = 16;
  const fs::path f = Dir / "two.vid";
  WriteVid(f, w, h, 40000, Numbered(w, h, 2));
  TWindow win;
  auto th = std::make_unique<TVideoTh>(5);
  th->VideoFile = f.string();
  win.Wire(*th);
  ASSERT_TRUE(th->Start());
  // Nobody delivers messages: the thread blocks in its first event's hand-off, the end of the video
  // after its two frames.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (th->FillCount() < 2 && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(th->FillCount(), 2);
  // A reset empties the ring: nothing is ready until the thread stores a new frame.
  th->ResetVideo();
  std::vector<uint8_t> frame;
  EXPECT_FALSE(th->GetFrame(frame));
  const auto t0 = std::chrono::steady_clock::now();
  th->Terminate();
  th->WaitFor();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  EXPECT_TRUE(th->Finished());
  // The released hand-off never runs, even when its message is delivered afterwards.
  DeliverPostedMessages();
  EXPECT_EQ(win.Count("end") + win.Count("loaded"), 0);
  EXPECT_EQ(win.Ends, 1);
  th.reset();
}

TEST_F(VideoThreads, ResetsRacingTheDecoderRestartAtTheFirstFrame) {
  const int w = 64, h = 32;
  const fs::path f = Dir / "numbered.vid";
  WriteVid(f, w, h, 40000, Numbered(w, h, 12));
  TWindow win;
  TVideoTh th(9);
  th.VideoFile = f.string();
  win.Wire(th);
  ASSERT_TRUE(th.Start());
  std::vector<uint8_t> frame;
  for (int round = 0; round < 150; ++round) {
    // Take a few frames, so that the thread is decoding when the reset comes.
    for (int k = round % 4; k > 0; --k) PumpUntil([&] { return th.GetFrame(frame); });
    th.ResetVideo();
    ASSERT_TRUE(PumpUntil([&] { return th.GetFrame(frame); }));
    ASSERT_EQ(IndexOfLevel(frame[0]), 0) << "round " << round;
    ASSERT_TRUE(PumpUntil([&] { return th.GetFrame(frame); }));
    ASSERT_EQ(IndexOfLevel(frame[0]), 1) << "round " << round;
    ASSERT_LE(th.FillCount(), VideoRingFill);
  }
  th.Terminate();
  ASSERT_TRUE(PumpUntil([&] { return win.Ends == 1; }));
}

TEST_F(VideoThreads, HandOffRunsOnTheWindowThreadOrIsReleasedByTheStop) {
  TSyncWindow win;
  TStopSignal stop;
  const std::thread::id windowThread = std::this_thread::get_id();
  std::atomic<int> ran{0};
  std::atomic<bool> result{false};
  std::thread::id ranOn;
  std::thread worker([&] {
    result = TIdSync::SynchronizeMethod(win.Handle(), stop, [&] {
      ranOn = std::this_thread::get_id();
      ++ran;
    });
  });
  ASSERT_TRUE(PumpUntil([&] { return ran.load() == 1; }));
  worker.join();
  EXPECT_TRUE(result.load());
  EXPECT_EQ(ranOn, windowThread);

  // Nobody delivers: the stop releases the worker and the hand-off never runs.
  std::thread blocked([&] { result = TIdSync::SynchronizeMethod(win.Handle(), stop, [&] { ++ran; }); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  stop.Stop();
  blocked.join();
  EXPECT_FALSE(result.load());
  DeliverPostedMessages();
  EXPECT_EQ(ran.load(), 1);
  // After the stop nothing more is handed over.
  EXPECT_FALSE(TIdSync::SynchronizeMethod(win.Handle(), stop, [&] { ++ran; }));
  EXPECT_FALSE(stop.SleepFor(std::chrono::seconds(5)));
}
