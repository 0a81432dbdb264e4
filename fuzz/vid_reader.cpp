// Feeds arbitrary bytes to the ".vid" reader as a file: the header, every record (through the end and
// one rewind), the decoding of small frames, and then a display's decoding loop over the same file,
// stepped on this thread by the input: frames taken, resets between a decode and its storing, rewinds
// at the end of the file, records without a picture.
//
// Input: one byte N, then N steps (one per hand-over of the loop; the loop stops when they run out),
// then the file.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "video/vid_file.h"
#include "video/video_thread.h"

namespace {
// Frames up to this size are decoded; larger ones are only read (the decoder has its own target).
constexpr uint64_t MaxDecodedPixels = 256 * 256;
constexpr int MaxRecords = 64;

void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// The decoding loop of one display over the file, driven by the steps.
void RunDecodingLoop(const std::string& path, const uint8_t* steps, size_t count, size_t frameBytes) {
  TVideoTh th(1);
  th.VideoFile = path;
  size_t next = 0;
  std::vector<uint8_t> frame;
  auto take = [&] {
    if (!th.GetFrame(frame)) return false;
    Check(frame.empty() || frame.size() == frameBytes);
    return true;
  };
  th.Pace = [&](TVideoThStep) {
    Check(th.FillCount() >= 0 && th.FillCount() <= VideoRingFill);
    if (next == count) {
      th.Terminate();
      return;
    }
    switch (steps[next++] % 4) {
      case 0: take(); break;
      case 1: while (take()) {} break;
      case 2: th.ResetVideo(); Check(!th.GetFrame(frame)); break;
      default: break;  // the loop goes on as it is
    }
  };
  Check(th.RunHere());
  const intptr_t r = th.Result();
  Check(r == VideoThTerminated || r == VideoThNoFrame || r == VideoThNotAVideo);
  // A file that never showed a picture is the only one that ends for want of frames.
  if (r == VideoThNoFrame) Check(th.FramesDecoded() == 0);
  Check(!th.GetFrame(frame));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int fd = memfd_create("vid_reader", 0);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  static void* decoder = VidDecoderNew();
  if (size == 0) return 0;
  const size_t steps = std::min<size_t>(data[0], size - 1);
  const uint8_t* step = data + 1;
  data += 1 + steps;
  size -= 1 + steps;
  if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) return 0;

  TVidHeader parsed;
  const bool headerOk = ParseVidHeader(data, size, parsed);
  TVidReader reader;
  Check(reader.Open(path) == headerOk);  // the file and the bytes tell the same
  if (!headerOk) return 0;
  const TVidHeader& h = reader.Header();
  Check(h.Width != 0 && h.Height != 0 && h.Width <= VidMaxSide && h.Height <= VidMaxSide);
  const bool decode = uint64_t(h.Width) * h.Height <= MaxDecodedPixels;
  std::vector<uint8_t> jpeg, rgb(decode ? size_t(h.Width) * h.Height * 3 : 0);
  bool rewound = false;
  for (int i = 0; i < MaxRecords; ++i) {
    const TVidReader::TRead r = reader.Next(jpeg);
    if (r == TVidReader::TRead::Frame) {
      Check(jpeg.size() <= VidMaxFrameBytes && jpeg.size() <= size);
      if (decode) DecodeVidFrame(decoder, jpeg.data(), jpeg.size(), h.Width, h.Height, rgb.data());
      continue;
    }
    if (rewound || !reader.Rewind()) break;
    rewound = true;
  }
  reader.Close();
  if (decode) RunDecodingLoop(path, step, steps, rgb.size());
  return 0;
}
