/*
 * Checks the ".vid" file format with its writer, reader and JPEG frame codec. A file is a 16-byte
 * header of four little-endian 32-bit words (frame count, width, height, microseconds per frame)
 * followed by records, each a 32-bit length and that many bytes. The tests write files, either
 * through TVidWriter or as raw bytes, then read them back with TVidReader, whose Next gives Frame,
 * End or Bad for each record. They cover a round trip with decoding, damaged headers and records,
 * an oversized record, and a count of 0.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "video/vid_file.h"

namespace fs = std::filesystem;

namespace {

// A picture top row first, red, green, blue: the top half red, the bottom half blue.
std::vector<uint8_t> RedOverBlue(int w, int h) {
  std::vector<uint8_t> p(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* px = &p[(size_t(y) * w + x) * 3];
      px[0] = y < h / 2 ? 255 : 0;
      px[1] = 0;
      px[2] = y < h / 2 ? 0 : 255;
    }
  return p;
}

std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const fs::path& p, const std::vector<uint8_t>& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

class VidFile : public ::testing::Test {
 protected:
  // The process id keeps concurrently running test processes out of each other's files; TearDown
  // removes the whole directory.
  fs::path Dir = fs::temp_directory_path() / ("vid_file_" + std::to_string(::getpid()));
  void SetUp() override { fs::create_directories(Dir); }
  void TearDown() override { fs::remove_all(Dir); }
};

}  // namespace

TEST_F(VidFile, ThreeFramesRoundTripUprightForOpenGl) {
  const int w = 32, h = 16;
  auto pic = RedOverBlue(w, h);
  auto jpeg = EncodeVidFrame(pic.data(), w, h, w * 3);
  ASSERT_FALSE(jpeg.empty());
  fs::path f = Dir / "three.vid";
  TVidWriter wr;
  ASSERT_TRUE(wr.Create(f.string(), w, h, 40000));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(wr.Append(jpeg.data(), jpeg.size()));
  ASSERT_TRUE(wr.Close());

  auto bytes = ReadAll(f);
  ASSERT_GE(bytes.size(), 16u);
  const uint8_t head[16] = {3, 0, 0, 0, 32, 0, 0, 0, 16, 0, 0, 0, 0x40, 0x9c, 0, 0};
  EXPECT_EQ(0, std::memcmp(bytes.data(), head, 16));

  TVidReader rd;
  ASSERT_TRUE(rd.Open(f.string()));
  EXPECT_DOUBLE_EQ(25.0, VidFrameRate(rd.Header()));
  void* dec = VidDecoderNew();
  std::vector<uint8_t> frame, rgb(w * h * 3);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(TVidReader::TRead::Frame, rd.Next(frame));
    ASSERT_TRUE(DecodeVidFrame(dec, frame.data(), frame.size(), w, h, rgb.data()));
    // Rows bottom first: the first stored row is the picture's bottom (blue), the last its top (red).
    const uint8_t* bottom = &rgb[(size_t(2) * w + 5) * 3];
    // Stored row 2 is picture row 16 - 1 - 2 = 13, which is blue; stored row h - 3 = 13 is picture
    // row 2, which is red. The 40/200 thresholds leave room for JPEG loss.
    const uint8_t* top = &rgb[(size_t(h - 3) * w + 5) * 3];
    EXPECT_LT(bottom[0], 40);
    EXPECT_GT(bottom[2], 200);
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[2], 40);
  }
  EXPECT_EQ(TVidReader::TRead::End, rd.Next(frame));
  ASSERT_TRUE(rd.Rewind());
  EXPECT_EQ(TVidReader::TRead::Frame, rd.Next(frame));
  // A width that differs from the JPEG's own makes the decode fail rather than write rows of the
  // wrong length.
  EXPECT_FALSE(DecodeVidFrame(dec, frame.data(), frame.size(), w + 1, h, rgb.data())) << "wrong size";
  VidDecoderFree(dec);
}

TEST_F(VidFile, HostileFilesEndCleanly) {
  // Count 0, a 4 by 4 picture and rate 0; each case's records are appended after it.
  const uint8_t ok[16] = {0, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0};
  auto after = [&](std::initializer_list<uint8_t> tail) {
    std::vector<uint8_t> b(ok, ok + 16);
    b.insert(b.end(), tail);
    return b;
  };
  // What each Next gives: the record's byte count, or End or Bad.
  constexpr int End = -1, Bad = -2;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool opens;
    std::vector<int> reads;
  } cases[] = {
      {"short header", {1, 2, 3}, false, {}},
      {"zero width", {1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0}, false, {}},
      {"huge side", {1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 4, 0, 0, 0, 0, 0, 0, 0}, false, {}},
      {"count 0, no frames", after({}), true, {End}},
      {"length past the end", after({100, 0, 0, 0, 1, 2}), true, {Bad}},
      // A record of length 0 is a frame without a picture; the records after it are read.
      {"zero length between records", after({2, 0, 0, 0, 7, 7, 0, 0, 0, 0, 1, 0, 0, 0, 9}), true, {2, 0, 1, End}},
      {"huge length", after({0xff, 0xff, 0xff, 0xff}), true, {Bad}},
      {"half a length word", after({3, 0}), true, {Bad}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path f = Dir / "bad.vid";
    WriteAll(f, c.bytes);
    TVidReader rd;
    std::string why;
    ASSERT_EQ(c.opens, rd.Open(f.string(), &why));
    if (!c.opens) {
      EXPECT_FALSE(why.empty());
      continue;
    }
    // Filled with five bytes, so a zero-length record read as 0 shows that Next resizes the buffer
    // rather than leaving old bytes in it.
    std::vector<uint8_t> frame(5, 1);
    for (int expected : c.reads) {
      const TVidReader::TRead r = rd.Next(frame);
      // A Frame is reported as its byte count, so a length-0 record gives 0, which is distinct
      // from End (-1) and Bad (-2).
      const int got = r == TVidReader::TRead::Frame ? int(frame.size()) : r == TVidReader::TRead::End ? End : Bad;
      EXPECT_EQ(expected, got);
    }
  }
  TVidReader rd;
  EXPECT_FALSE(rd.Open((Dir / "missing.vid").string()));
}

TEST_F(VidFile, ARecordTooLargeToReadIsSkippedAsAFrame) {
  // A length beyond the largest record read, with the bytes there (a sparse file): the record is
  // stepped over and the one after it is read.
  const uint32_t n = VidMaxFrameBytes + 1;
  // Count 2, 4 by 4, rate 0, then a length of VidMaxFrameBytes + 1.
  std::vector<uint8_t> b = {2, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0,
                            uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  const fs::path f = Dir / "large.vid";
  WriteAll(f, b);
  // Extending the file adds n zero bytes, so the oversized record's bytes exist without being
  // written out.
  fs::resize_file(f, b.size() + n);
  // Seven bytes: a length of 3 followed by "abc"; the literal's closing zero is left off.
  std::ofstream(f, std::ios::binary | std::ios::app).write("\3\0\0\0abc", 7);
  TVidReader rd;
  ASSERT_TRUE(rd.Open(f.string()));
  std::vector<uint8_t> frame;
  ASSERT_EQ(TVidReader::TRead::Frame, rd.Next(frame));
  // The oversized record still counts as a frame, but its content is returned empty.
  EXPECT_TRUE(frame.empty());
  ASSERT_EQ(TVidReader::TRead::Frame, rd.Next(frame));
  EXPECT_EQ(std::vector<uint8_t>({'a', 'b', 'c'}), frame);
  EXPECT_EQ(TVidReader::TRead::End, rd.Next(frame));
}

TEST_F(VidFile, CountZeroReadsToTheEndAndRateZeroIsNoRate) {
  const int w = 8, h = 8;
  auto pic = RedOverBlue(w, h);
  auto jpeg = EncodeVidFrame(pic.data(), w, h, w * 3);
  // A count of 0 with two records: the reader reads on until the file ends, and a rate of 0 gives
  // a frame rate of 0.
  std::vector<uint8_t> b = {0, 0, 0, 0, 8, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 2; ++i) {
    uint32_t n = uint32_t(jpeg.size());
    b.insert(b.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)});
    b.insert(b.end(), jpeg.begin(), jpeg.end());
  }
  fs::path f = Dir / "open.vid";
  WriteAll(f, b);
  TVidReader rd;
  ASSERT_TRUE(rd.Open(f.string()));
  EXPECT_EQ(0.0, VidFrameRate(rd.Header()));
  std::vector<uint8_t> frame;
  EXPECT_EQ(TVidReader::TRead::Frame, rd.Next(frame));
  EXPECT_EQ(TVidReader::TRead::Frame, rd.Next(frame));
  EXPECT_EQ(TVidReader::TRead::End, rd.Next(frame));
  // 1e6 / 33366 = 29.97 frames per second.
  EXPECT_NEAR(29.97, VidFrameRate({0, 1, 1, 33366}), 0.01);
}
