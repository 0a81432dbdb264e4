/*
 * Checks CompressStreamZ and DecompressStreamZ from base/zstream.h against zlib itself. Text and
 * Mixed build inputs, and DeflateWith makes the gzip and raw deflate streams that zlib writes. The
 * tests cover round trips, output that plain zlib can read, both foreign framings, refusal of
 * damaged input with the destination left untouched, the inflation size cap, and null arguments.
 * The return codes are 0 for success, -1 for a missing vector and -2 for unusable data.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "base/zstream.h"

namespace {

// Copies the string's bytes; no terminator is added.
std::vector<uint8_t> Text(const std::string& s) { return {s.begin(), s.end()}; }

// Alternates 1000-byte blocks. Even blocks repeat i % 7 and compress well; odd blocks are random
// from a fixed seed, so every run gets the same bytes. For example, i = 1500 falls in block 1,
// which is random.
std::vector<uint8_t> Mixed(size_t n) {
  std::mt19937 rng(42);
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = (i / 1000) % 2 ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>(i % 7);
  return v;
}

// Deflate with zlib directly, for the foreign framings (gzip, raw).
std::vector<uint8_t> DeflateWith(const std::vector<uint8_t>& src, int windowBits) {
  // windowBits follows zlib: 15 + 16 gives a gzip header and trailer, and -15 gives raw deflate
  // with neither.
  z_stream zs{};
  EXPECT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound plus slack lets a single Z_FINISH call finish the stream.
  std::vector<uint8_t> out(deflateBound(&zs, src.size()) + 32);
  zs.next_in = const_cast<Bytef*>(src.data());
  zs.avail_in = static_cast<uInt>(src.size());
  zs.next_out = out.data();
  zs.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  // Keeps only the bytes deflate wrote.
  out.resize(zs.total_out);
  deflateEnd(&zs);
  return out;
}

// Sizes run from empty up to one that needs many inflate rounds. The destination starts non-empty
// to show it is replaced.
TEST(UtilZStream, RoundTripWithZlibHeader) {
  for (size_t n : {size_t{0}, size_t{1}, size_t{57}, size_t{300000}}) {
    std::vector<uint8_t> src = Mixed(n), packed, back{9, 9};
    ASSERT_EQ(CompressStreamZ(&src, &packed), 0);
    // Six bytes is the least a zlib stream can be: a two-byte header and a four-byte Adler-32.
    ASSERT_GE(packed.size(), 6u);
    // 0x78 0xDA is the zlib header for a 32 KB window with the maximum-compression level flag.
    EXPECT_EQ(packed[0], 0x78);
    EXPECT_EQ(packed[1], 0xDA);
    ASSERT_EQ(DecompressStreamZ(&packed, &back), 0) << n;
    EXPECT_EQ(back, src) << n;
    // Plain zlib reads it too: an empty source is a valid stream of no data.
    std::vector<uint8_t> viaZlib(n + 1);
    uLongf len = viaZlib.size();
    ASSERT_EQ(uncompress(viaZlib.data(), &len, packed.data(), packed.size()), Z_OK);
    EXPECT_EQ(len, n);
  }
}

// The same call also takes gzip and raw deflate input.
TEST(UtilZStream, AcceptsGzipAndRawDeflate) {
  std::vector<uint8_t> src = Mixed(5000);
  for (int windowBits : {15 + 16, -15}) {
    std::vector<uint8_t> packed = DeflateWith(src, windowBits), back;
    EXPECT_EQ(DecompressStreamZ(&packed, &back), 0) << windowBits;
    EXPECT_EQ(back, src) << windowBits;
  }
}

// Each bad input must give -2 and leave dst exactly as it was, so no partial output leaks through.
TEST(UtilZStream, RefusesPlainDamagedAndTruncatedData) {
  std::vector<uint8_t> src = Mixed(20000), packed;
  ASSERT_EQ(CompressStreamZ(&src, &packed), 0);
  const std::vector<uint8_t> keep{1, 2, 3};

  std::vector<std::vector<uint8_t>> bad = {
      {},
      Text("<?xml version=\"1.0\"?><Kvoprj></Kvoprj>"),
      Text("plain text, not compressed at all"),
      std::vector<uint8_t>(packed.begin(), packed.begin() + 2),
      std::vector<uint8_t>(packed.begin(), packed.begin() + packed.size() / 2),
      std::vector<uint8_t>(packed.begin(), packed.end() - 1),  // check value cut short
  };
  std::vector<uint8_t> flipped = packed;
  flipped.back() ^= 0x55;  // Adler-32 no longer matches
  bad.push_back(flipped);
  std::vector<uint8_t> gz = DeflateWith(src, 31);
  bad.emplace_back(gz.begin(), gz.end() - 4);  // gzip without its length field
  std::vector<uint8_t> raw = DeflateWith(src, -15);
  bad.emplace_back(raw.begin(), raw.end() - 3);

  for (size_t i = 0; i < bad.size(); ++i) {
    std::vector<uint8_t> dst = keep;
    EXPECT_EQ(DecompressStreamZ(&bad[i], &dst), -2) << "case " << i;
    EXPECT_EQ(dst, keep) << "case " << i;
  }
}

// The third argument caps the inflated size. 1 MiB of zeros packs below 2000 bytes; a cap one byte
// short fails, and a cap equal to the size passes.
TEST(UtilZStream, CapsTheInflatedSize) {
  std::vector<uint8_t> zeros(1 << 20, 0), packed, dst{7};
  ASSERT_EQ(CompressStreamZ(&zeros, &packed), 0);
  EXPECT_LT(packed.size(), 2000u);  // a small file ...
  EXPECT_EQ(DecompressStreamZ(&packed, &dst, zeros.size() - 1), -2);  // ... that expands too far
  EXPECT_EQ(dst, std::vector<uint8_t>{7});
  EXPECT_EQ(DecompressStreamZ(&packed, &dst, zeros.size()), 0);  // exactly at the limit is fine
  EXPECT_EQ(dst, zeros);

  std::vector<uint8_t> empty, emptyPacked;
  ASSERT_EQ(CompressStreamZ(&empty, &emptyPacked), 0);
  // An empty stream with a cap of 0 succeeds and empties dst, which held the zeros before.
  EXPECT_EQ(DecompressStreamZ(&emptyPacked, &dst, 0), 0);
  EXPECT_TRUE(dst.empty());
}

// A missing vector on either side gives -1 before any data is read.
TEST(UtilZStream, MissingVectors) {
  std::vector<uint8_t> v{1};
  EXPECT_EQ(CompressStreamZ(nullptr, &v), -1);
  EXPECT_EQ(CompressStreamZ(&v, nullptr), -1);
  EXPECT_EQ(DecompressStreamZ(nullptr, &v), -1);
  EXPECT_EQ(DecompressStreamZ(&v, nullptr), -1);
}

}  // namespace
