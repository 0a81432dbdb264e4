/*
 * Tests the thread that converts a video clip into a .vid file, and FitFrame, which places each
 * picture inside the final frame. Each fixture test builds an input with the clip maker, wires a
 * TWatcher to a TDSvidcreaTh, starts it and pumps posted messages until the end message arrives.
 * Results are then read back through TVidReader and DecodeVidFrame. The failure and cancel cases
 * instead check the end code, the write errno and that the folder's file names and any existing
 * output are unchanged.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <thread>

#include "platform/window_messages.h"
#include "tests/support/clip_maker.h"
#include "video/sample_grabber.h"
#include "video/vid_crea_thread.h"
#include "video/vid_file.h"

namespace fs = std::filesystem;

namespace {

// A missing file gives an empty vector, since reading from a stream that failed to open yields
// nothing.
std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Same as ReadAll, but as a string, so contents can be compared with literals.
std::string Text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// Lists only the top level of the folder; comparing listings taken before and after a run shows
// whether any temporary file was left behind.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> n;
  for (const auto& e : fs::directory_iterator(dir)) n.insert(e.path().filename().string());
  return n;
}

// What a converter window would see: the events and the two posted messages, in arrival order.
class TWatcher : public TMessageTarget {
 public:
  // Callbacks add "started" and "completed"; posted messages add "progress" and "done".
  std::vector<std::string> Events;
  VidCreaThread::TVideoInfo Info;
  // -1 means OnCompleted never ran. LastCalls keeps the l of the latest progress message, which
  // the cancel test uses to know that pictures are flowing.
  int64_t DoneSize = -1, DoneFrames = -1, LastCalls = 0;
  bool Done = false, Finished = false;
  // Holds 99 until a done message sets it, so a missing message cannot pass for code 0.
  int Code = 99;

  // For WM_CONVERTDONE, a nonzero w means the conversion finished and l carries the end code.
  void HandleMessage(uint32_t msg, intptr_t w, intptr_t l) override {
    if (msg == WM_CONVERTPROGRESS) {
      Events.push_back("progress");
      LastCalls = l;
    } else if (msg == WM_CONVERTDONE) {
      Events.push_back("done");
      Done = true;
      Finished = w != 0;
      Code = static_cast<int>(l);
    }
  }
  // Points the thread's posted messages at this watcher and records both callbacks. Convert and
  // the cancel test call it before Start.
  void Wire(TDSvidcreaTh& t) {
    t.MsgHandle = Handle();
    t.OnStarted = [this](const VidCreaThread::TVideoInfo& i) {
      Events.push_back("started");
      Info = i;
    };
    t.OnCompleted = [this](int64_t size, int64_t frames) {
      Events.push_back("completed");
      DoneSize = size;
      DoneFrames = frames;
    };
  }
  // Delivers posted messages, as the window thread does, until `until` holds (at most a minute).
  bool Pump(const std::function<bool()>& until) {
    // Posted messages reach HandleMessage only through DeliverPostedMessages, so the test thread
    // plays the window thread here. It polls every 2 ms and returns false once a minute passes.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < end) {
      DeliverPostedMessages();
      if (until()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
};

class VidConverter : public ::testing::Test {
 protected:
  // One folder per process, emptied before and after each test.
  fs::path Dir = fs::temp_directory_path() / ("vid_conv_" + std::to_string(::getpid()));
  void SetUp() override {
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    // Drains messages posted during earlier tests before this test's watcher exists.
    DeliverPostedMessages();
  }
  void TearDown() override { fs::remove_all(Dir); }

  // Converts and waits for the end message; gives the reason of a failed write.
  int Convert(TWatcher& watch, const fs::path& in, const fs::path& out, int w = 1280, int h = 720, int workers = 0) {
    // th is destroyed on return, after the done message has arrived. WriteErrno is 0 unless a
    // write or create failed, as the tests expect.
    TDSvidcreaTh th;
    watch.Wire(th);
    th.InVideoFile = in.string();
    th.OutFileName = out.string();
    th.FinalWidth = w;
    th.FinalHeight = h;
    th.Workers = workers;
    th.Start();
    EXPECT_TRUE(watch.Pump([&] { return watch.Done; })) << "no end message";
    return th.WriteErrno();
  }
};

// The upright picture's pixel (x, y) of a frame decoded for OpenGL (rows bottom first).
const uint8_t* At(const std::vector<uint8_t>& rgb, int w, int h, int x, int y) {
  // Rows are stored bottom first; with h = 720, the picture's top row y = 0 is buffer row 719.
  return &rgb[(size_t(h - 1 - y) * w + x) * 3];
}

// A limit of 12 lets JPEG noise on black pass.
bool Black(const uint8_t* p) { return p[0] < 12 && p[1] < 12 && p[2] < 12; }

}  // namespace

// Worked examples: 640x480 into 1280x720 scales by 720/480 = 1.5, giving 960x720 with Left
// (1280-960)/2 = 160. 1920x800 scales by 1280/1920, giving 533.3, which becomes 533, with Top
// (720-533)/2 = 93.5, which becomes 93. Halves round to even: 22.5 gives 22 and 67.5 gives 68.
TEST(FrameFit, LargestFitCentredHalvesToEven) {
  struct Case {
    int sw, sh, ow, oh;
    TFrameFit fit;
  } cases[] = {
      {1920, 1080, 1280, 720, {1280, 720, 0, 0}},
      {640, 480, 1280, 720, {960, 720, 160, 0}},
      {1920, 800, 1280, 720, {1280, 533, 0, 93}},  // 93 rows above, 94 below
      {1280, 720, 1280, 720, {1280, 720, 0, 0}},
      {1280, 720, 640, 360, {640, 360, 0, 0}},
      {1, 16, 640, 360, {22, 360, 309, 0}},        // 22.5 rounds to 22
      {3, 16, 640, 360, {68, 360, 286, 0}},        // 67.5 rounds to 68
      {100000, 1, 1280, 720, {1280, 1, 0, 359}},   // never thinner than a pixel
  };
  for (const Case& c : cases) {
    TFrameFit f = FitFrame(c.sw, c.sh, c.ow, c.oh);
    EXPECT_EQ(c.fit.Width, f.Width) << c.sw << "x" << c.sh;
    EXPECT_EQ(c.fit.Height, f.Height) << c.sw << "x" << c.sh;
    EXPECT_EQ(c.fit.Left, f.Left) << c.sw << "x" << c.sh;
    EXPECT_EQ(c.fit.Top, f.Top) << c.sw << "x" << c.sh;
  }
}

TEST_F(VidConverter, ClipBecomesLetterboxedVidInStreamOrder) {
  // 2 s of 640 x 480 at 25 fps: red above blue, the green level counting the pictures.
  TClipParams params;
  params.Width = 640;
  params.Height = 480;
  params.Frames = 50;
  // Each picture's green level is i*4 (0 to 196), so a decoded record shows which picture it came
  // from.
  params.Paint = [&](int i, uint8_t* rgb) {
    PaintRedOverBlue(rgb, params.Width, params.Height);
    for (size_t p = 1; p < size_t(params.Width) * params.Height * 3; p += 3) rgb[p] = uint8_t(i * 4);
  };
  fs::path in = Dir / "clip.avi", out = Dir / "clip.vid";
  std::string why;
  ASSERT_TRUE(MakeClip(in.string(), params, &why)) << why;
  // An existing file at the output path, which a finished conversion replaces.
  WriteAll(out, "an older file of that name");

  // Several workers encode at once; the records must still come in stream order.
  TWatcher w;
  Convert(w, in, out, 1280, 720, 4);
  EXPECT_TRUE(w.Finished);
  EXPECT_EQ(0, w.Code);
  ASSERT_GE(w.Events.size(), 4u);
  EXPECT_EQ("started", w.Events.front());
  EXPECT_EQ("progress", w.Events[1]);
  EXPECT_EQ("completed", w.Events[w.Events.size() - 2]);
  EXPECT_EQ("done", w.Events.back());
  EXPECT_EQ(640, w.Info.ImageWidth);
  EXPECT_EQ(480, w.Info.ImageHeight);
  EXPECT_EQ(50, w.Info.FrameCount);
  // 50 pictures at 40000 µs each make 2000 ms.
  EXPECT_EQ(2000, w.Info.Duration);
  EXPECT_EQ(40000u, w.Info.FrameMicro);
  EXPECT_DOUBLE_EQ(25.0, w.Info.FrameRate);
  EXPECT_EQ(24, w.Info.BitDepth);
  EXPECT_EQ(50, w.DoneFrames);
  EXPECT_EQ(int64_t(fs::file_size(out)), w.DoneSize);
  EXPECT_EQ((std::set<std::string>{"clip.avi", "clip.vid"}), Names(Dir)) << "no temporary file is left";

  TVidReader rd;
  ASSERT_TRUE(rd.Open(out.string()));
  EXPECT_EQ(50u, rd.Header().FrameCount);
  EXPECT_EQ(1280u, rd.Header().Width);
  EXPECT_EQ(720u, rd.Header().Height);
  EXPECT_EQ(40000u, rd.Header().MicroSecPerFrame);
  void* dec = VidDecoderNew();
  std::vector<uint8_t> jpeg, rgb(1280 * 720 * 3);
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(TVidReader::TRead::Frame, rd.Next(jpeg)) << i;
    ASSERT_TRUE(DecodeVidFrame(dec, jpeg.data(), jpeg.size(), 1280, 720, rgb.data())) << i;
    // (640, 200) lies inside the picture, so its green must match picture i; records written out
    // of order fail here.
    EXPECT_NEAR(i * 4, At(rgb, 1280, 720, 640, 200)[1], 12) << "picture " << i << " out of order";
    // The layout is checked only on pictures 0, 7, ..., 49.
    if (i % 7 != 0) continue;
    // 160 black columns each side of the 960 x 720 picture; red above, blue below, upright.
    for (int y : {5, 200, 600, 715})
      for (int x : {0, 80, 150, 1130, 1200, 1279}) EXPECT_TRUE(Black(At(rgb, 1280, 720, x, y))) << x << "," << y;
    // (170, 100) is just right of the black band ending at column 160, in the upper half. (1110,
    // 650) is just left of the right band starting at 1120, in the lower half.
    const uint8_t* top = At(rgb, 1280, 720, 170, 100);
    const uint8_t* bottom = At(rgb, 1280, 720, 1110, 650);
    EXPECT_GT(top[0], 190);
    EXPECT_LT(top[2], 50);
    EXPECT_LT(bottom[0], 50);
    EXPECT_GT(bottom[2], 190);
  }
  EXPECT_EQ(TVidReader::TRead::End, rd.Next(jpeg));
  VidDecoderFree(dec);
}

TEST_F(VidConverter, NtscRateAndSmallSizeWithRowsOfBlack) {
  TClipParams params;
  params.Width = 192;
  params.Height = 80;
  params.RateNum = 30000;
  params.RateDen = 1001;
  params.Frames = 5;
  params.Paint = [&](int, uint8_t* rgb) { PaintRedOverBlue(rgb, params.Width, params.Height); };
  fs::path in = Dir / "ntsc.avi", out = Dir / "ntsc.vid";
  // 192x80 at 30000/1001 fps into 640x360 scales by 640/192, giving a height of 266.7, which
  // becomes 267.
  ASSERT_TRUE(MakeClip(in.string(), params));
  TWatcher w;
  Convert(w, in, out, 640, 360);
  ASSERT_TRUE(w.Finished) << w.Code;
  EXPECT_NEAR(29.97, w.Info.FrameRate, 0.001);
  auto bytes = ReadAll(out);
  ASSERT_GE(bytes.size(), 16u);
  // Little-endian fields: frame count 5, width 0x280 = 640, height 0x168 = 360, and 0x8256 = 33366
  // µs, which is 1001/30000 s cut down from 33366.7.
  const uint8_t head[16] = {5, 0, 0, 0, 0x80, 2, 0, 0, 0x68, 1, 0, 0, 0x56, 0x82, 0, 0};  // 640, 360, 33366
  EXPECT_EQ(0, std::memcmp(bytes.data(), head, 16));
  // Fitted 640 x 267 with 46 rows of black above and 47 below.
  TVidReader rd;
  ASSERT_TRUE(rd.Open(out.string()));
  std::vector<uint8_t> jpeg, rgb(640 * 360 * 3);
  ASSERT_EQ(TVidReader::TRead::Frame, rd.Next(jpeg));
  void* dec = VidDecoderNew();
  ASSERT_TRUE(DecodeVidFrame(dec, jpeg.data(), jpeg.size(), 640, 360, rgb.data()));
  VidDecoderFree(dec);
  for (int y : {0, 20, 340, 359}) EXPECT_TRUE(Black(At(rgb, 640, 360, 320, y))) << y;
  EXPECT_GT(At(rgb, 640, 360, 320, 80)[0], 190);
  EXPECT_GT(At(rgb, 640, 360, 320, 280)[2], 190);
}

TEST_F(VidConverter, PictureSizeChangingMidStreamIsFittedAnew) {
  fs::path in = Dir / "sizes.mjpeg", out = Dir / "sizes.vid";
  // 320x240 fits as 960x720 with Left 160. 1280x720 fills the frame. 64x64 fits as 720x720 with
  // Left 280. These values match contentFrom.
  ASSERT_TRUE(MakeMjpegWithSizes(in.string(), {{320, 240}, {320, 240}, {1280, 720}, {64, 64}}));
  TWatcher w;
  Convert(w, in, out, 1280, 720, 2);
  ASSERT_TRUE(w.Finished) << w.Code;
  TVidReader rd;
  ASSERT_TRUE(rd.Open(out.string()));
  EXPECT_EQ(4u, rd.Header().FrameCount);
  void* dec = VidDecoderNew();
  std::vector<uint8_t> jpeg, rgb(1280 * 720 * 3);
  const int contentFrom[4] = {160, 160, 0, 280};  // left edge of the green picture
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(TVidReader::TRead::Frame, rd.Next(jpeg));
    ASSERT_TRUE(DecodeVidFrame(dec, jpeg.data(), jpeg.size(), 1280, 720, rgb.data()));
    const int left = contentFrom[i];
    if (left > 0) {
      EXPECT_TRUE(Black(At(rgb, 1280, 720, left - 10, 360))) << i;
      EXPECT_TRUE(Black(At(rgb, 1280, 720, 1280 - left + 10, 360))) << i;
    }
    // left+10 and 1270-left both lie just inside the picture's left and right edges.
    EXPECT_GT(At(rgb, 1280, 720, left + 10, 360)[1], 150) << i;
    EXPECT_GT(At(rgb, 1280, 720, 1270 - left, 360)[1], 150) << i;
  }
  VidDecoderFree(dec);
}

TEST_F(VidConverter, UnusableInputsEndWithTheirCodeAndTouchNothing) {
  TClipParams params;
  fs::path clip = Dir / "clip.avi";
  ASSERT_TRUE(MakeClip(clip.string(), params));
  ASSERT_TRUE(MakeAudioOnlyFile((Dir / "sound.wav").string()));
  WriteAll(Dir / "notes.mp4", "These are notes, not a video.\nSecond line.\n");
  WriteAll(Dir / "old.vid", "an older file of that name");
  ASSERT_EQ(0, ::mkfifo((Dir / "pipe.avi").c_str(), 0600));
  const auto clipBytes = ReadAll(clip);
  struct Case {
    const char* name;
    fs::path in, out;
    std::set<int> codes;
  } cases[] = {
      {"missing input", Dir / "gone.avi", Dir / "old.vid", {ConvInputMissing}},
      {"sound only", Dir / "sound.wav", Dir / "old.vid", {ConvNoVideo}},
      {"text file named as a video", Dir / "notes.mp4", Dir / "old.vid", {ConvNotMedia, ConvNoVideo}},
      {"output is the input", clip, clip, {ConvOutputIsInput}},
      {"output is the input by another name", clip, Dir / "." / "clip.avi", {ConvOutputIsInput}},
      {"output folder missing", clip, Dir / "nowhere" / "x.vid", {ConvCannotCreate}},
      {"a FIFO named as a video", Dir / "pipe.avi", Dir / "old.vid", {ConvNotMedia}},  // no wait for a writer
  };
  // The listing includes the FIFO and every input, so a failed case that creates any file fails
  // the comparison.
  const auto before = Names(Dir);
  for (const Case& c : cases) {
    TWatcher w;
    const int writeErrno = Convert(w, c.in, c.out);
    // Only the missing-folder case reports an errno, ENOENT; every other failure leaves it 0.
    EXPECT_EQ(w.Code == ConvCannotCreate ? ENOENT : 0, writeErrno) << c.name;
    EXPECT_FALSE(w.Finished) << c.name;
    EXPECT_TRUE(c.codes.count(w.Code)) << c.name << ": " << w.Code;
    // A refused input gets no "started", "progress" or "completed", only the end message.
    EXPECT_EQ(std::vector<std::string>{"done"}, w.Events) << c.name;
    EXPECT_EQ(before, Names(Dir)) << c.name;
  }
  EXPECT_EQ("an older file of that name", Text(Dir / "old.vid"));
  EXPECT_EQ(clipBytes, ReadAll(clip));
}

TEST_F(VidConverter, CancelLeavesNoFileAndTheOldOneAsItWas) {
  TClipParams params;
  params.Width = 320;
  params.Height = 240;
  params.Frames = 1500;
  fs::path in = Dir / "long.avi", out = Dir / "long.vid";
  ASSERT_TRUE(MakeClip(in.string(), params));
  WriteAll(out, "keep me");

  // Cancelled once pictures flow.
  {
    TWatcher w;
    TDSvidcreaTh th;
    w.Wire(th);
    th.InVideoFile = in.string();
    th.OutFileName = out.string();
    th.Workers = 1;
    th.Start();
    // Waits for the first progress message, or for the end if the conversion ends before any.
    ASSERT_TRUE(w.Pump([&] { return w.LastCalls > 0 || w.Done; }));
    th.Cancel();
    ASSERT_TRUE(w.Pump([&] { return w.Done; }));
    EXPECT_FALSE(w.Finished);
    // A cancel ends unfinished but with code 0, unlike the failures.
    EXPECT_EQ(0, w.Code);
    EXPECT_EQ(0, std::count(w.Events.begin(), w.Events.end(), "completed"));
  }
  EXPECT_EQ("keep me", Text(out));
  EXPECT_EQ((std::set<std::string>{"long.avi", "long.vid"}), Names(Dir));

  // Freed while it runs (the window closes): waits for the end, removes what it wrote.
  fs::remove(out);
  {
    TWatcher w;
    auto th = std::make_unique<TDSvidcreaTh>();
    w.Wire(*th);
    th->InVideoFile = in.string();
    th->OutFileName = out.string();
    th->Workers = 1;
    th->Start();
    ASSERT_TRUE(w.Pump([&] { return w.LastCalls > 0 || w.Done; }));
    // Destroying the running thread waits for it to end and removes what it wrote, so only the
    // input remains; the old output was removed beforehand.
    th.reset();
  }
  EXPECT_EQ(std::set<std::string>{"long.avi"}, Names(Dir));
}

TEST_F(VidConverter, WriteFailureEndsWithItsCodeAndKeepsTheOldFile) {
  TClipParams params;
  params.Width = 320;
  params.Height = 240;
  params.Frames = 20;
  params.Paint = [&](int i, uint8_t* rgb) {
    // Noise compresses badly, so a few records fill the allowance.
    for (size_t p = 0; p < size_t(params.Width) * params.Height * 3; ++p) rgb[p] = uint8_t((p * 7919 + i * 31) >> 3);
  };
  fs::path in = Dir / "clip.avi", out = Dir / "clip.vid";
  ASSERT_TRUE(MakeClip(in.string(), params));
  WriteAll(out, "keep me");
  // A disk that fills up: no file of this process may grow past 200 KB.
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ::getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 200 * 1024;
  // The limit applies to the whole process, so it also covers the converter's threads.
  ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &small));
  TWatcher w;
  const int writeErrno = Convert(w, in, out);
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(w.Finished);
  EXPECT_EQ(ConvCannotWrite, w.Code);
  EXPECT_EQ(EFBIG, writeErrno);  // the window names it
  EXPECT_EQ("keep me", Text(out));
  EXPECT_EQ((std::set<std::string>{"clip.avi", "clip.vid"}), Names(Dir));
}

// The output named through a symbolic link: the linked file becomes the video, the link stays, and
// what an earlier, killed conversion left beside it is cleared away.
TEST_F(VidConverter, OutputThroughALinkReplacesTheLinkedFile) {
  TClipParams params;
  params.Width = 160;
  params.Height = 120;
  params.Frames = 5;
  fs::path in = Dir / "clip.avi";
  ASSERT_TRUE(MakeClip(in.string(), params));
  fs::create_directory(Dir / "media");
  WriteAll(Dir / "media" / "show.vid", "old");
  fs::create_symlink("media/show.vid", Dir / "show.vid");
  // A child that exits at once and is reaped gives the pid of a process no longer running. A
  // temporary file named with that pid looks like the leftover of a killed run.
  pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) ::_exit(0);
  ::waitpid(dead, nullptr, 0);
  WriteAll(Dir / "media" / ("show.vid.tmp" + std::to_string(dead) + "_0_1f"), "left by a killed run");
  TWatcher w;
  Convert(w, in, Dir / "show.vid", 640, 360);
  ASSERT_TRUE(w.Finished);
  // The link itself stays; the video is written to the file it points to.
  EXPECT_TRUE(fs::is_symlink(Dir / "show.vid"));
  TVidReader r;
  ASSERT_TRUE(r.Open((Dir / "media" / "show.vid").string()));
  EXPECT_EQ(5u, r.Header().FrameCount);
  // The stale temporary file is cleared and no new one is left beside the video.
  EXPECT_EQ(std::set<std::string>{"show.vid"}, Names(Dir / "media"));
}
