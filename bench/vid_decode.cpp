// Video decoding: the frames per second a display's decoding thread delivers from a 720p ".vid"
// against bare TurboJPEG decoding of the same frames in memory (the baseline), and how many 720p
// 25 fps video displays the video manager keeps in real time on this machine (decoding threads, the
// update timer's tick counter, and one texture upload per due frame on a headless GL context).
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/bitmap.h"
#include "base/support.h"
#include "engine/gl/gl.h"
#include "platform/periodic_timer.h"
#include "platform/window_messages.h"
#include "tests/support/gl_context.h"
#include "video/vid_file.h"
#include "video/video_manager.h"
#include "video/video_thread.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kW = 1280, kH = 720;
constexpr int kFrames = 48;        // in the file
constexpr int kDecodes = 480;      // frames decoded per measurement
constexpr uint32_t kMicroSec = 40000;  // 25 frames per second

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A picture with the detail of a camera's: gradients, moving edges and fine noise.
std::vector<uint8_t> Picture(int i) {
  std::vector<uint8_t> p(size_t(kW) * kH * 3);
  uint32_t seed = 12345u + uint32_t(i) * 7919u;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = int(seed >> 28) - 8;
      const double t = i * 0.15;
      uint8_t* px = &p[(size_t(y) * kW + x) * 3];
      px[0] = uint8_t(std::clamp(int(128 + 100 * std::sin(x * 0.01 + t)) + noise, 0, 255));
      px[1] = uint8_t(std::clamp(int(((x / 40 + y / 40 + i) % 2) ? 200 : 60) + noise, 0, 255));
      px[2] = uint8_t(std::clamp(int(128 + 100 * std::cos(y * 0.013 - t)) + noise, 0, 255));
    }
  return p;
}

// Frames per second of bare TurboJPEG decoding of the same records, as a decoding thread asks for them.
double BareFps(const std::vector<std::vector<uint8_t>>& jpegs) {
  tjhandle tj = tjInitDecompress();
  std::vector<uint8_t> rgb(size_t(kW) * kH * 3);
  const auto t0 = Clock::now();
  for (int i = 0; i < kDecodes; ++i) {
    const auto& j = jpegs[size_t(i) % jpegs.size()];
    tjDecompress2(tj, j.data(), (unsigned long)j.size(), rgb.data(), kW, 0, kH, TJPF_BGR,
                  TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS);
  }
  const double s = Seconds(Clock::now() - t0);
  tjDestroy(tj);
  return kDecodes / s;
}

// Frames per second a decoding thread hands out from the file to a taker that waits for nothing else.
double ThreadFps(const std::string& file) {
  TVideoTh th(1);
  th.VideoFile = file;
  std::vector<uint8_t> frame;
  const auto t0 = Clock::now();
  th.Start();
  // The taker, like the manager, wakes now and then and takes what is ready (the ring holds nine
  // frames, so the decoder never waits for it); it does not compete with the decoder for a core.
  for (int taken = 0; taken < kDecodes;) {
    if (th.GetFrame(frame)) ++taken;
    else std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  const double s = Seconds(Clock::now() - t0);
  th.Terminate();
  th.WaitFor();
  return kDecodes / s;
}

// Whether n displays play the video in real time: over three seconds each uploads at least 95 % of
// the frames that fall due, with the update timer ticking every 10 ms and 50 frames drawn per second.
// Worst is the smallest share of due frames that a display uploaded.
bool RealTime(const std::string& file, int n, double& worst) {
  cVideo video;
  video.Init();
  std::vector<PVid> vids;
  const TBitmap24 still(64, 36);
  for (int i = 0; i < n; ++i) {
    PVid v = video.Add(file, still, true, true);
    if (!v) return false;
    vids.push_back(v);
  }
  // Until every ring is full and its video plays.
  const auto ready = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < ready && !std::all_of(vids.begin(), vids.end(), [](PVid v) { return v->Play; })) {
    DeliverPostedMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  TPeriodicTimer timer;
  timer.Start(10, [&] { video.UpdateTimer(); });
  const int warm = 25, measured = 150;  // drawn frames: half a second, then three seconds
  std::vector<int64_t> uploads(vids.size(), 0), last(vids.size(), 0);
  int64_t firstTick = 0;
  auto next = Clock::now();
  for (int f = 0; f < warm + measured; ++f) {
    DeliverPostedMessages();
    video.Update();
    glFinish();
    if (f == warm) firstTick = video.BaseCount();
    for (size_t i = 0; i < vids.size(); ++i) {
      // The count starts again at each loop of the video; a drawn frame uploads at most one frame.
      const int64_t now = vids[i]->FrameCount;
      const int64_t delta = now >= last[i] ? now - last[i] : now;
      last[i] = now;
      if (f > warm) uploads[i] += delta;
    }
    next += std::chrono::milliseconds(20);
    std::this_thread::sleep_until(next);
  }
  const double due = double(video.BaseCount() - firstTick) / 100.0 * (1e6 / kMicroSec);
  timer.Stop();
  worst = 1e9;
  for (int64_t u : uploads) worst = std::min(worst, u / due);
  return worst >= 0.95;
}

}  // namespace

int main() {
  THeadlessGl gl(64, 64);
  if (!gl.Ok()) {
    std::fprintf(stderr, "no headless OpenGL context: %s\n", gl.Error().c_str());
    return 1;
  }
  UpdateRate.store(100);
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("bench_vid_decode_" + std::to_string(::getpid()) + ".vid");
  std::vector<std::vector<uint8_t>> jpegs;
  {
    TVidWriter wr;
    if (!wr.Create(file.string(), kW, kH, kMicroSec)) return 1;
    for (int i = 0; i < kFrames; ++i) {
      const auto pic = Picture(i);
      jpegs.push_back(EncodeVidFrame(pic.data(), kW, kH, kW * 3));
      wr.Append(jpegs.back().data(), jpegs.back().size());
    }
    wr.Close();
  }
  size_t bytes = 0;
  for (const auto& j : jpegs) bytes += j.size();
  std::printf("720p frames at quality 98: %zu KiB on average\n", bytes / jpegs.size() / 1024);

  // Alternating runs, the best of each kept: the machine's other work hurts both alike.
  double bare = 0, thread = 0;
  for (int round = 0; round < 5; ++round) {
    bare = std::max(bare, BareFps(jpegs));
    thread = std::max(thread, ThreadFps(file.string()));
  }
  std::printf("bare TurboJPEG: %.1f frames/s\n", bare);
  std::printf("decoding thread: %.1f frames/s\n", thread);

  // Displays in real time: more until one falls behind.
  int realTime = 0;
  for (int n : {1, 2, 3, 4, 6, 8, 10, 12, 16, 20, 24, 32}) {
    double worst = 0;
    const bool ok = RealTime(file.string(), n, worst);
    std::printf("%2d displays of 720p at 25 fps: the slowest shows %.0f %% of its frames\n", n, worst * 100);
    if (!ok) break;
    realTime = n;
  }
  std::printf("720p 25 fps displays in real time: %d\n", realTime);

  std::filesystem::remove(file);
  std::printf("decode thread / bare TurboJPEG: %.3f\n", thread / bare);
  return 0;
}
