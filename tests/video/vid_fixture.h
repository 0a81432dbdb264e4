#pragma once
// Small ".vid" files made by the tests, and the test thread acting as the window thread: it delivers
// the posted messages (hand-offs and end messages) while it waits for something to happen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/window_messages.h"
#include "video/vid_file.h"

namespace vidtest {

namespace fs = std::filesystem;

// A picture top row first in red, green, blue.
using TPicture = std::vector<uint8_t>;

inline TPicture Uniform(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  TPicture p(size_t(w) * h * 3);
  for (size_t i = 0; i < p.size(); i += 3) {
    p[i] = r;
    p[i + 1] = g;
    p[i + 2] = b;
  }
  return p;
}

// The top half red, the bottom half blue.
inline TPicture RedOverBlue(int w, int h) {
  TPicture p = Uniform(w, h, 0, 0, 255);
  for (int y = 0; y < h / 2; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* px = &p[(size_t(y) * w + x) * 3];
      px[0] = 255;
      px[2] = 0;
    }
  return p;
}

// Frame i of a numbered video: all grey at a level that tells its index (at most 12 frames apart).
inline uint8_t LevelOf(int i) { return uint8_t(12 + 20 * i); }
inline int IndexOfLevel(int level) { return (level - 12 + 10) / 20; }

inline std::vector<uint8_t> Le32(uint32_t v) {
  return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

inline std::vector<uint8_t> Header(uint32_t count, uint32_t w, uint32_t h, uint32_t us) {
  std::vector<uint8_t> b;
  for (uint32_t v : {count, w, h, us}) {
    auto le = Le32(v);
    b.insert(b.end(), le.begin(), le.end());
  }
  return b;
}

inline void Record(std::vector<uint8_t>& file, const std::vector<uint8_t>& jpeg) {
  auto n = Le32(uint32_t(jpeg.size()));
  file.insert(file.end(), n.begin(), n.end());
  file.insert(file.end(), jpeg.begin(), jpeg.end());
}

inline std::vector<uint8_t> Jpeg(const TPicture& p, int w, int h) { return EncodeVidFrame(p.data(), w, h, w * 3); }

inline void WriteBytes(const fs::path& f, const std::vector<uint8_t>& b) {
  std::ofstream(f, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// A video of the given frames through the program's own writer.
inline void WriteVid(const fs::path& f, int w, int h, uint32_t us, const std::vector<TPicture>& frames) {
  TVidWriter wr;
  ASSERT_TRUE(wr.Create(f.string(), uint32_t(w), uint32_t(h), us));
  for (const TPicture& p : frames) {
    auto j = Jpeg(p, w, h);
    ASSERT_TRUE(wr.Append(j.data(), j.size()));
  }
  ASSERT_TRUE(wr.Close());
}

// n frames of the numbered video.
inline std::vector<TPicture> Numbered(int w, int h, int n) {
  std::vector<TPicture> v;
  for (int i = 0; i < n; ++i) v.push_back(Uniform(w, h, LevelOf(i), LevelOf(i), LevelOf(i)));
  return v;
}

// Delivers posted messages until pred holds or the time is up; whether it held.
inline bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    DeliverPostedMessages();
    if (pred()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class TempDir {
 public:
  explicit TempDir(const char* name)
      : Path(fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()))) {
    fs::create_directories(Path);
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(Path, ec);
  }
  fs::path operator/(const std::string& n) const { return Path / n; }
  fs::path Path;
};

}  // namespace vidtest
