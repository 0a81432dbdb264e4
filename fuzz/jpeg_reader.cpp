// Feeds arbitrary bytes to the JPEG decoder of the texture loaders.
#include <cstddef>
#include <cstdint>

#include "engine/gl/texture_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TImage img;
  // A decoded picture always holds exactly its pixels.
  if (DecodeJpeg(data, size, img) == TImageFault::None &&
      img.Pixels.size() != size_t(img.Width) * size_t(img.Height) * size_t(img.Channels))
    __builtin_trap();
  return 0;
}
