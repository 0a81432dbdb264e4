// The video converter's speed: frames per second converting a 10-second 1080p H.264 clip into a
// 1280 x 720 ".vid" file, against the ffmpeg program converting the same clip to MJPEG at the same
// size with its finest quantiser, in the same run. Needs the ffmpeg program (Debian package ffmpeg),
// which also makes the clip.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "video/vid_crea_thread.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int ClipFrames = 250;  // 10 s at 25 fps
constexpr int Runs = 3;

// Runs a program with its arguments (no shell), its output thrown away; true when it exits with 0.
bool RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &io, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&io);
  if (spawned != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One conversion by the program's converter; its time in seconds, or a negative value on failure.
double ConvertOnce(const fs::path& in, const fs::path& out, int64_t& frames) {
  TDSvidcreaTh th;
  th.InVideoFile = in.string();
  th.OutFileName = out.string();
  th.FinalWidth = 1280;
  th.FinalHeight = 720;
  bool completed = false;
  th.OnCompleted = [&](int64_t, int64_t n) {
    completed = true;
    frames = n;
  };
  const auto start = std::chrono::steady_clock::now();
  th.Start();
  while (!th.Ended()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const double s = Seconds(start);
  DeliverPostedMessages();  // the completion event
  return completed ? s : -1.0;
}

}  // namespace

int main() {
  if (!RunProgram({"ffmpeg", "-version"})) {
    std::printf("bench_convert needs the ffmpeg program (Debian package ffmpeg): not found\n");
    return 2;
  }
  char pattern[] = "/tmp/bench_convert_XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path dir = pattern;
  const fs::path clip = dir / "clip1080.mp4", vid = dir / "clip.vid", mjpeg = dir / "clip.mjpeg";
  std::printf("making a 10 s 1920 x 1080 25 fps H.264 clip...\n");
  if (!RunProgram({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=25", "-t", "10",
                   "-c:v", "libx264", "-preset", "fast", "-pix_fmt", "yuv420p", clip.string()})) {
    std::printf("ffmpeg could not make the clip\n");
    fs::remove_all(dir);
    return 1;
  }

  double best = 1e30, baseline = 1e30;
  int64_t frames = 0;
  for (int i = 0; i < Runs; ++i) {
    const double s = ConvertOnce(clip, vid, frames);
    if (s < 0) {
      std::printf("the converter failed\n");
      fs::remove_all(dir);
      return 1;
    }
    best = std::min(best, s);
    const auto start = std::chrono::steady_clock::now();
    if (!RunProgram({"ffmpeg", "-v", "error", "-y", "-i", clip.string(), "-vf", "scale=1280:720", "-c:v", "mjpeg",
                     "-qmin", "1", "-q:v", "1", "-f", "mjpeg", mjpeg.string()})) {
      std::printf("ffmpeg could not convert the clip\n");
      fs::remove_all(dir);
      return 1;
    }
    baseline = std::min(baseline, Seconds(start));
  }
  const double ours = double(frames) / best, theirs = double(ClipFrames) / baseline;
  std::printf("converter: %lld frames in %.3f s, %.1f frames/s, %.1f KB a frame (best of %d)\n",
              static_cast<long long>(frames), best, ours, fs::file_size(vid) / 1024.0 / double(frames), Runs);
  std::printf("ffmpeg (MJPEG, -q:v 1): %d frames in %.3f s, %.1f frames/s, %.1f KB a frame (best of %d)\n", ClipFrames,
              baseline, theirs, fs::file_size(mjpeg) / 1024.0 / ClipFrames, Runs);
  fs::remove_all(dir);
  std::printf("converter / ffmpeg: %.2f\n", ours / theirs);
  return 0;
}
