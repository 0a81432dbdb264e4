// Feeds arbitrary bytes to the ".vid" reader as a file: the header, every record (through the end and
// one rewind), and the decoding of small frames, as a display's decoding thread reads them.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "video/vid_file.h"

namespace {
// Frames up to this size are decoded; larger ones are only read (the decoder has its own target).
constexpr uint64_t MaxDecodedPixels = 256 * 256;
constexpr int MaxRecords = 64;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const int fd = memfd_create("vid_reader", 0);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  static void* decoder = VidDecoderNew();
  if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) return 0;

  TVidHeader parsed;
  const bool headerOk = ParseVidHeader(data, size, parsed);
  TVidReader reader;
  if (reader.Open(path) != headerOk) __builtin_trap();  // the file and the bytes tell the same
  if (!headerOk) return 0;
  const TVidHeader& h = reader.Header();
  if (h.Width == 0 || h.Height == 0 || h.Width > VidMaxSide || h.Height > VidMaxSide) __builtin_trap();
  const bool decode = uint64_t(h.Width) * h.Height <= MaxDecodedPixels;
  std::vector<uint8_t> jpeg, rgb(decode ? size_t(h.Width) * h.Height * 3 : 0);
  bool rewound = false;
  for (int i = 0; i < MaxRecords; ++i) {
    const TVidReader::TRead r = reader.Next(jpeg);
    if (r == TVidReader::TRead::Frame) {
      if (jpeg.empty() || jpeg.size() > VidMaxFrameBytes || jpeg.size() > size) __builtin_trap();
      if (decode) DecodeVidFrame(decoder, jpeg.data(), jpeg.size(), h.Width, h.Height, rgb.data());
      continue;
    }
    if (rewound || !reader.Rewind()) break;
    rewound = true;
  }
  return 0;
}
