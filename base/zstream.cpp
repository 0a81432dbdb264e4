#include "base/zstream.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

constexpr size_t kChunk = 64 * 1024;
// zlib counts in uInt; feed large inputs in slices.
constexpr size_t kMaxFeed = std::numeric_limits<uInt>::max();

bool LooksLikeZlib(const std::vector<uint8_t>& s) {
  return s.size() >= 2 && (s[0] & 0x0F) == 8 && (s[0] >> 4) <= 7 && ((s[0] << 8) | s[1]) % 31 == 0;
}

bool LooksLikeGzip(const std::vector<uint8_t>& s) { return s.size() >= 2 && s[0] == 0x1F && s[1] == 0x8B; }

// One inflate pass with the given window bits. With `out` the output goes to out[0..cap); without,
// it is only counted. Either way the pass stops as soon as more than `cap` bytes came out, so a
// stream that expands far beyond what its reader can use costs no more than `cap` bytes of work.
// Raw deflate has no header or check value to tell it from other bytes, so it must also end exactly
// where the input ends.
int Inflate(const std::vector<uint8_t>& src, int windowBits, bool requireAllInput, uint8_t* out, size_t cap,
            size_t& total) {
  z_stream zs{};
  if (inflateInit2(&zs, windowBits) != Z_OK) return -2;
  std::vector<uint8_t> scratch(kChunk);
  const uint8_t* in = src.data();
  size_t inLeft = src.size();
  int rc = Z_OK;
  bool tooBig = false;
  total = 0;
  while (true) {
    if (zs.avail_in == 0 && inLeft > 0) {
      size_t feed = std::min(inLeft, kMaxFeed);
      zs.next_in = const_cast<Bytef*>(in);
      zs.avail_in = static_cast<uInt>(feed);
      in += feed;
      inLeft -= feed;
    }
    // Past the end of `out` the scratch buffer takes what comes, so a byte too many is seen.
    const bool into = out && total < cap;
    const size_t room = into ? std::min(cap - total, kMaxFeed) : kChunk;
    zs.next_out = into ? out + total : scratch.data();
    zs.avail_out = static_cast<uInt>(room);
    rc = inflate(&zs, Z_NO_FLUSH);
    total += room - zs.avail_out;
    if (total > cap) {
      tooBig = true;
      break;
    }
    if (rc == Z_STREAM_END) break;
    if (rc == Z_BUF_ERROR && zs.avail_in == 0 && inLeft == 0) break;  // input ended early
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;
  }
  bool consumedAll = zs.avail_in == 0 && inLeft == 0;
  inflateEnd(&zs);
  if (tooBig || rc != Z_STREAM_END) return -2;
  if (requireAllInput && !consumedAll) return -2;
  return 0;
}

}  // namespace

int CompressStreamZ(const std::vector<uint8_t>* src, std::vector<uint8_t>* dst) {
  if (!src || !dst) return -1;
  z_stream zs{};
  if (deflateInit2(&zs, 9, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return -2;
  std::vector<uint8_t> out;
  const uint8_t* in = src->data();
  size_t inLeft = src->size();
  int rc = Z_OK;
  while (true) {
    if (zs.avail_in == 0 && inLeft > 0) {
      size_t feed = std::min(inLeft, kMaxFeed);
      zs.next_in = const_cast<Bytef*>(in);
      zs.avail_in = static_cast<uInt>(feed);
      in += feed;
      inLeft -= feed;
    }
    int flush = inLeft == 0 ? Z_FINISH : Z_NO_FLUSH;
    size_t have = out.size();
    out.resize(have + kChunk);
    zs.next_out = out.data() + have;
    zs.avail_out = static_cast<uInt>(kChunk);
    rc = deflate(&zs, flush);
    out.resize(have + kChunk - zs.avail_out);
    if (rc == Z_STREAM_END) break;
    if (rc != Z_OK && rc != Z_BUF_ERROR) break;
  }
  deflateEnd(&zs);
  if (rc != Z_STREAM_END) return -2;
  *dst = std::move(out);
  return 0;
}

int DecompressStreamZ(const std::vector<uint8_t>* src, std::vector<uint8_t>* dst, size_t maxOut) {
  if (!src || !dst) return -1;
  int windowBits = -15;
  if (LooksLikeGzip(*src)) windowBits = 16 + 15;
  else if (LooksLikeZlib(*src)) windowBits = 15;
  const bool requireAllInput = windowBits < 0;
  // Counted first, kept second: a stream that is damaged or too large is refused without holding
  // any of its output, and a good one gets a buffer of its exact size.
  size_t size = 0;
  if (int rc = Inflate(*src, windowBits, requireAllInput, nullptr, maxOut, size); rc != 0) return rc;
  std::vector<uint8_t> out(size);
  size_t again = 0;
  if (Inflate(*src, windowBits, requireAllInput, out.data(), size, again) != 0 || again != size) return -2;
  *dst = std::move(out);
  return 0;
}
