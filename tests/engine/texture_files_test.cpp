/*
 * Tests texture decoding and loading, using small BMP, TGA and JPEG files built byte by byte in
 * memory. The BMP and TGA pixels come from the R, G, B and A formulas, so every decoded byte can
 * be checked exactly; the JPEG tests use red and blue halves and threshold checks. DecodeBmp,
 * DecodeTga and DecodeJpeg must give rows bottom first, and each corrupted variant must return its
 * own TImageFault with no pixels left behind. The TextureLoaders fixture writes the files into a
 * temporary directory for each test and loads them through a headless OpenGL context. It reads the
 * bound texture back, and it checks the message boxes recorded along the way, which SetUp drains
 * first.
 */
#include "engine/gl/texture_files.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/message_box.h"
#include "tests/support/gl_context.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace fs = std::filesystem;

// Little-endian writers: Put32 of 0x12345678 appends 78 56 34 12. Set32 overwrites four bytes in
// place, so `at + 3` must already be inside the buffer.
void Put16(Bytes& b, uint32_t v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); }
void Put32(Bytes& b, uint32_t v) { Put16(b, v & 0xFFFF); Put16(b, v >> 16); }
void Set32(Bytes& b, size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i)); }

// Pixel (x, y) of the test pictures, y counted from the bottom: distinct in every channel.
uint8_t R(int x, int y) { return uint8_t(20 + 40 * x + 3 * y); }
// Worked values for pixel (1,1): R 63, G 171, B 58, A 225. The uint8_t casts wrap, but the
// pictures checked exactly are small enough that no two channels collide.
uint8_t G(int x, int y) { return uint8_t(200 - 30 * y + x); }
uint8_t B(int x, int y) { return uint8_t(7 * x + 50 * y + 1); }
uint8_t A(int x, int y) { return uint8_t(255 - 10 * x - 20 * y); }

// 24-bit BMP, rows bottom-up (or top-down), padded to 4 bytes; `palette` colour entries before the pixels.
Bytes MakeBmp(int w, int h, bool topDown = false, uint32_t palette = 0, uint32_t gap = 0) {
  // Each row is rounded up to a multiple of 4 bytes: w 3 gives 9 bytes, stored as 12; w 5 gives
  // 15, stored as 16.
  const uint32_t stride = (uint32_t(w) * 3 + 3) & ~3u, image = stride * uint32_t(h);
  // 54 is the 14-byte file header plus the 40-byte info header. Palette entries take 4 bytes each,
  // and `gap` adds extra bytes before the pixel data.
  const uint32_t offset = 54 + palette * 4 + gap;
  Bytes b = {'B', 'M'};
  // File header: total size, a reserved word, then the offset of the pixel data. The tests below
  // rely on this layout: info-header size at 14, width at 18, height at 22, bit count at 28,
  // compression at 30, colours used at 46.
  Put32(b, offset + image); Put32(b, 0); Put32(b, offset);
  // A negative height marks a top-down file.
  Put32(b, 40); Put32(b, uint32_t(w)); Put32(b, uint32_t(topDown ? -h : h));
  Put16(b, 1); Put16(b, 24); Put32(b, 0); Put32(b, image);
  Put32(b, 2835); Put32(b, 2835); Put32(b, palette); Put32(b, 0);
  // Palette and gap bytes are filled with 0x55, so a decoder that reads pixels straight after the
  // headers instead of at the data offset gets wrong colours.
  b.resize(offset, 0x55);
  for (int r = 0; r < h; ++r) {
    // File row r holds picture row y. Bottom-up files store y = r; top-down files store the top
    // row first.
    const int y = topDown ? h - 1 - r : r;
    // BMP stores each pixel as blue, green, red.
    for (int x = 0; x < w; ++x) { b.push_back(B(x, y)); b.push_back(G(x, y)); b.push_back(R(x, y)); }
    for (uint32_t p = uint32_t(w) * 3; p < stride; ++p) b.push_back(0);
  }
  return b;
}

Bytes TgaHeader(uint8_t type, int w, int h, uint8_t bits, uint8_t idLength = 0, bool topOrigin = false,
                uint8_t mapType = 0) {
  // The 18-byte TGA header is ID length, colour-map type and image type, then nine zero bytes of
  // colour-map and origin fields. Width follows at offset 12, height at 14, bit depth at 16 and
  // the descriptor at 17.
  Bytes b = {idLength, mapType, type, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Put16(b, uint32_t(w)); Put16(b, uint32_t(h));
  b.push_back(bits);
  // Descriptor: 8 alpha bits for 32-bit pictures, and 0x20 for a top-left origin.
  b.push_back(uint8_t((bits == 32 ? 8 : 0) | (topOrigin ? 0x20 : 0)));
  for (int i = 0; i < idLength; ++i) b.push_back('I');
  return b;
}
void PutTgaPixel(Bytes& b, int x, int y, int bpp) {
  b.push_back(B(x, y)); b.push_back(G(x, y)); b.push_back(R(x, y));
  if (bpp == 4) b.push_back(A(x, y));
}
// Uncompressed Targa, rows bottom-up unless topOrigin.
Bytes MakeTga(int w, int h, uint8_t bits, uint8_t idLength = 0, bool topOrigin = false) {
  // Type 2 is uncompressed true-colour.
  Bytes b = TgaHeader(2, w, h, bits, idLength, topOrigin);
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x) PutTgaPixel(b, x, topOrigin ? h - 1 - r : r, bits / 8);
  return b;
}

// The source buffer is top row first, so a decoder that returns rows bottom first puts the blue
// half at row 0.
Bytes MakeJpeg(int w, int h, int quality = 95, int subsamp = TJSAMP_444, int flags = 0) {
  // Top half red, bottom half blue, as a picture is stored: top row first.
  Bytes px(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * w + x) * 3];
      const bool top = y < h / 2;
      // Red (230,20,10) over blue (10,20,230). JPEG is lossy, so the tests compare against a
      // threshold of 200, not exact values.
      p[0] = top ? 230 : 10; p[1] = 20; p[2] = top ? 10 : 230;
    }
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // A pitch of 0 tells TurboJPEG the rows are packed at w * 3 bytes. The output buffer is
  // allocated by TurboJPEG.
  tjCompress2(tj, px.data(), w, 0, h, TJPF_RGB, &out, &size, subsamp, quality, flags);
  // The bytes are copied out before tjFree releases TurboJPEG's buffer.
  Bytes b(out, out + size);
  tjFree(out);
  tjDestroy(tj);
  return b;
}

// Pixel index is (y * Width + x) * Channels with y counted from the bottom, so it matches the
// formulas only if the decoder returns rows bottom first, in R, G, B order.
void ExpectPixel(const TImage& img, int x, int y, bool alpha) {
  const uint8_t* p = &img.Pixels[(size_t(y) * img.Width + x) * img.Channels];
  SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
  EXPECT_EQ(p[0], R(x, y));
  EXPECT_EQ(p[1], G(x, y));
  EXPECT_EQ(p[2], B(x, y));
  if (alpha) {
    EXPECT_EQ(p[3], A(x, y));
  }
}
// A failed ASSERT returns from this helper, so the size check stops the pixel loop from indexing
// past a short buffer.
void ExpectPicture(const TImage& img, int w, int h, int channels) {
  ASSERT_EQ(img.Width, w);
  ASSERT_EQ(img.Height, h);
  ASSERT_EQ(img.Channels, channels);
  ASSERT_EQ(img.Pixels.size(), size_t(w) * h * channels);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) ExpectPixel(img, x, y, channels == 4);
}

// ---- decoders (no OpenGL)

TEST(DecodeBmp, ReadsPaddedRowsBottomFirstAsRgb) {
  struct Case { const char* name; int w, h; Bytes file; };
  const Case cases[] = {
      {"3x2 bottom-up", 3, 2, MakeBmp(3, 2)},
      {"5x3 top-down", 5, 3, MakeBmp(5, 3, true)},
      {"palette before the pixels", 3, 2, MakeBmp(3, 2, false, 2)},
      {"pixels at their data offset", 3, 2, MakeBmp(3, 2, false, 0, 10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TImage img;
    ASSERT_EQ(DecodeBmp(c.file.data(), c.file.size(), img), TImageFault::None);
    ExpectPicture(img, c.w, c.h, 3);
  }
  // the last row may lack its padding
  Bytes b = MakeBmp(3, 2);
  // A 3-wide row is 9 bytes padded to 12. This removes the last 3 padding bytes of the final
  // stored row, the top one, and the decoder must still succeed.
  b.erase(b.end() - 3, b.end());
  TImage img;
  EXPECT_EQ(DecodeBmp(b.data(), b.size(), img), TImageFault::None);
}

TEST(DecodeTga, RawAndRunLengthPicturesOfBothDepths) {
  // The channel count follows the depth: 24 bits gives 3 channels, 32 gives 4, and the alpha is
  // kept.
  for (uint8_t bits : {24, 32}) {
    const int bpp = bits / 8;
    SCOPED_TRACE(int(bits));
    TImage img;
    // 3 pixels wide: 9-byte rows, no padding in the file or the buffer
    Bytes raw = MakeTga(3, 2, bits);
    ASSERT_EQ(DecodeTga(raw.data(), raw.size(), img), TImageFault::None);
    ExpectPicture(img, 3, 2, bpp);

    // the same picture run-length encoded: a literal packet per row
    Bytes rle = TgaHeader(10, 3, 2, bits);
    for (int y = 0; y < 2; ++y) {
      // Type 10 is run-length true-colour. A header byte with the high bit clear starts a literal
      // packet of (value + 1) pixels, so 2 means the three pixels of one row.
      rle.push_back(2);
      for (int x = 0; x < 3; ++x) PutTgaPixel(rle, x, y, bpp);
    }
    ASSERT_EQ(DecodeTga(rle.data(), rle.size(), img), TImageFault::None);
    ExpectPicture(img, 3, 2, bpp);

    // the ID field is skipped, the origin bit honoured
    Bytes id = MakeTga(3, 2, bits, 5, true);
    ASSERT_EQ(DecodeTga(id.data(), id.size(), img), TImageFault::None);
    ExpectPicture(img, 3, 2, bpp);
  }
}

TEST(DecodeTga, RunPacketRepeatsOnePixel) {
  // 0x83: the following pixel four times; then a literal packet of one.
  Bytes b = TgaHeader(10, 5, 1, 32);
  // 0x83 has the high bit set, so it is a run of 3 + 1 = 4 copies of pixel (0,0). 0x00 is a
  // literal packet of one pixel, giving 5 pixels in all, the full width.
  b.push_back(0x83);
  PutTgaPixel(b, 0, 0, 4);
  b.push_back(0x00);
  PutTgaPixel(b, 4, 0, 4);
  TImage img;
  ASSERT_EQ(DecodeTga(b.data(), b.size(), img), TImageFault::None);
  for (int x = 0; x < 4; ++x) {
    // Only red (p[0]) and alpha (p[3]) are compared; every copy must equal pixel (0,0).
    const uint8_t* p = &img.Pixels[size_t(x) * 4];
    EXPECT_EQ(p[0], R(0, 0));
    EXPECT_EQ(p[3], A(0, 0));
  }
  ExpectPixel(img, 4, 0, true);
}

TEST(DecodeTga, RunsReachingPastThePictureAreCut) {
  // 2 x 2 picture, one run of 128 and one literal packet of 128: both end at the fourth pixel.
  for (bool literal : {false, true}) {
    // 0xFF is a run of 128 and 0x7F a literal packet of 128, but a 2 x 2 picture holds only 4
    // pixels. 12 bytes is 4 pixels of 3 channels, and byte 9 is the red channel of pixel 3, which
    // is (1,1).
    Bytes b = TgaHeader(10, 2, 2, 24);
    if (literal) {
      b.push_back(0x7F);
      for (int i = 0; i < 128; ++i) PutTgaPixel(b, 1, 1, 3);
    } else {
      b.push_back(0xFF);
      PutTgaPixel(b, 1, 1, 3);
    }
    TImage img;
    ASSERT_EQ(DecodeTga(b.data(), b.size(), img), TImageFault::None) << literal;
    EXPECT_EQ(img.Pixels.size(), 12u);
    EXPECT_EQ(img.Pixels[9], R(1, 1));
  }
}

TEST(DecodeJpeg, BottomRowFirstAndOpaque) {
  Bytes jpg = MakeJpeg(16, 8);
  TImage img;
  ASSERT_EQ(DecodeJpeg(jpg.data(), jpg.size(), img), TImageFault::None);
  ASSERT_EQ(img.Width, 16);
  ASSERT_EQ(img.Height, 8);
  ASSERT_EQ(img.Channels, 4);
  EXPECT_GT(img.Pixels[2], 200);                         // first row: the bottom, blue
  EXPECT_GT(img.Pixels[(7 * 16) * 4 + 0], 200);          // last row: the top, red
  // Every fourth byte is alpha and must be 255. The picture has no alpha, yet DecodeJpeg still
  // returns 4 channels.
  for (size_t i = 3; i < img.Pixels.size(); i += 4) ASSERT_EQ(img.Pixels[i], 255);
}

// One corrupted file together with the fault it must produce.
struct BadCase {
  const char* name;
  Bytes file;
  TImageFault want;
};

// These helpers take their Bytes by value, so each case edits its own copy and `good` stays
// intact. Truncate clamps n, so cutting more than the whole file leaves it empty.
Bytes Truncate(Bytes b, size_t n) { b.erase(b.end() - std::ptrdiff_t(std::min(n, b.size())), b.end()); return b; }
Bytes With32(Bytes b, size_t at, uint32_t v) { Set32(b, at, v); return b; }
Bytes WithByte(Bytes b, size_t at, uint8_t v) { b[at] = v; return b; }

TEST(DecodeBmp, BadFilesFailCleanly) {
  // A 4 x 4 BMP: 12-byte rows, 48 bytes of pixels, 102 bytes in all. The cases patch fields at the
  // offsets laid out in MakeBmp. Width 40 needs 120-byte rows, 480 bytes of pixels against 48, so
  // it is Truncated. 16000 x 16000 is 256,000,000 pixels, so it is TooLarge. A height of
  // 0x80000000, the most negative 32-bit value, must give Unsupported.
  const Bytes good = MakeBmp(4, 4);
  const BadCase cases[] = {
      {"empty", {}, TImageFault::Truncated},
      {"header cut", Bytes(good.begin(), good.begin() + 30), TImageFault::Truncated},
      {"pixels cut", Truncate(good, 8), TImageFault::Truncated},
      {"huge colours-used", With32(good, 46, 0xFFFFFFFFu), TImageFault::PaletteShort},
      {"palette longer than the file", With32(good, 46, 100), TImageFault::PaletteShort},
      {"huge width", With32(good, 18, 0x7FFFFFFFu), TImageFault::TooLarge},
      {"huge height", With32(good, 22, 0x80000000u), TImageFault::Unsupported},
      {"too many pixels", With32(With32(good, 18, 16000), 22, 16000), TImageFault::TooLarge},
      {"width claims more than the data", With32(good, 18, 40), TImageFault::Truncated},
      {"8 bits", WithByte(good, 28, 8), TImageFault::Unsupported},
      {"32 bits", WithByte(good, 28, 32), TImageFault::Unsupported},
      {"run-length compressed", WithByte(good, 30, 1), TImageFault::Unsupported},
      {"zero width", With32(good, 18, 0), TImageFault::Unsupported},
      {"huge info header", With32(good, 14, 0xFFFFFF00u), TImageFault::Truncated},
  };
  for (const BadCase& c : cases) {
    TImage img;
    EXPECT_EQ(DecodeBmp(c.file.data(), c.file.size(), img), c.want) << c.name;
    // Every failure must also leave Pixels empty.
    EXPECT_TRUE(img.Pixels.empty()) << c.name;
  }
}

TEST(DecodeTga, BadFilesFailCleanly) {
  // 18-byte header plus 16 pixels of 3 bytes, 66 bytes in all. A 17-byte prefix cuts into the
  // header.
  const Bytes good = MakeTga(4, 4, 24);
  Bytes rleShort = TgaHeader(10, 4, 4, 32);
  // 0x85 is a run of 6 pixels, leaving 10 of the 16 with no data.
  rleShort.push_back(0x85);
  PutTgaPixel(rleShort, 0, 0, 4);  // 6 of 16 pixels, then nothing
  Bytes rleLiteralCut = TgaHeader(10, 4, 4, 24);
  // 0x0F is a literal packet of 16 pixels, followed by only one.
  rleLiteralCut.push_back(0x0F);
  PutTgaPixel(rleLiteralCut, 0, 0, 3);  // announces 16 literal pixels, holds 1
  Bytes rleRunCut = TgaHeader(10, 4, 4, 24);
  // 0x8F is a run of 16, but its 3-byte pixel has only one byte.
  rleRunCut.push_back(0x8F);
  rleRunCut.push_back(1);  // a run pixel of one byte
  // The last case declares 16000 x 2000, 32,000,000 pixels, from a header plus one run byte with
  // no pixel. It must be Truncated, not TooLarge. The 18-byte prefix with an ID length of 200 has
  // no room for its ID field.
  const BadCase cases[] = {
      {"empty", {}, TImageFault::Truncated},
      {"header cut", Bytes(good.begin(), good.begin() + 17), TImageFault::Truncated},
      {"pixels cut", Truncate(good, 1), TImageFault::Truncated},
      {"grey, type 3", WithByte(good, 2, 3), TImageFault::BadType},
      {"colour-mapped type 1", WithByte(good, 2, 1), TImageFault::BadType},
      {"compressed colour-mapped type 9", WithByte(good, 2, 9), TImageFault::BadType},
      {"type 2 with a colour map", WithByte(good, 1, 1), TImageFault::ColorMapped},
      {"16 bits", WithByte(good, 16, 16), TImageFault::BadDepth},
      {"8 bits", WithByte(good, 16, 8), TImageFault::BadDepth},
      {"40 bits", WithByte(good, 16, 40), TImageFault::BadDepth},
      {"zero width", WithByte(WithByte(good, 12, 0), 13, 0), TImageFault::Unsupported},
      {"65535 x 65535", WithByte(WithByte(WithByte(WithByte(good, 12, 255), 13, 255), 14, 255), 15, 255),
       TImageFault::TooLarge},
      {"ID field past the end", WithByte(Bytes(good.begin(), good.begin() + 18), 0, 200), TImageFault::Truncated},
      {"RLE data run out", rleShort, TImageFault::Truncated},
      {"RLE literal packet cut", rleLiteralCut, TImageFault::Truncated},
      {"RLE run pixel cut", rleRunCut, TImageFault::Truncated},
      {"RLE 16000 x 16000 from 19 bytes",
       [] { Bytes b = TgaHeader(10, 16000, 2000, 24); b.push_back(0xFF); return b; }(), TImageFault::Truncated},
  };
  for (const BadCase& c : cases) {
    TImage img;
    EXPECT_EQ(DecodeTga(c.file.data(), c.file.size(), img), c.want) << c.name;
    EXPECT_TRUE(img.Pixels.empty()) << c.name;
  }
}

// A grey JPEG's headers: SOI, a frame (SOFn) of w x h, and the start of a scan of its one
// component; the entropy-coded data and EOI are the caller's.
Bytes JpegHeaders(uint8_t sof, int w, int h, bool dcOnly) {
  // SOI, then SOFn: length 11, 8-bit precision, big-endian height and width, one component with id
  // 1, sampling 1x1, quantisation table 0. Then SOS: length 8, one component with tables 0,
  // spectral end 63 for a full scan or 0 for a DC-only scan, and zero approximation bits.
  return {0xFF, 0xD8, 0xFF, sof, 0, 11, 8, uint8_t(h >> 8), uint8_t(h), uint8_t(w >> 8), uint8_t(w), 1, 1, 0x11, 0,
          0xFF, 0xDA, 0, 8, 1, 1, 0, 0, uint8_t(dcOnly ? 0 : 63), 0};
}

// The shortest pictures real encoders write: two flat halves, where a Huffman-coded block costs
// one or two bits. An arithmetic-coded scan may stop at once (the decoder reads zeros past its
// data), so a 2048 x 2048 picture fits in 100 bytes and must not be taken for a cut-off file.
TEST(DecodeJpeg, TheShortestPicturesOfTheirSizeDecode) {
  // 0xC9 is SOF9, sequential arithmetic coding.
  Bytes arithmetic = JpegHeaders(0xC9, 2048, 2048, false);
  // DQT goes in right after SOI: length 67 = 2 + 1 + 64, table 0 with 8-bit entries. Its 64 ones
  // are inserted at index 7, straight after the 5 marker bytes.
  arithmetic.insert(arithmetic.begin() + 2, {0xFF, 0xDB, 0, 67, 0});  // one quantisation table of ones
  arithmetic.insert(arithmetic.begin() + 7, 64, 1);
  // EOI comes straight after the scan header, so the scan has no entropy-coded bytes.
  arithmetic.insert(arithmetic.end(), {0xFF, 0xD9});
  const struct {
    const char* name;
    Bytes file;
    int w, h;
  } cases[] = {
      {"progressive grey", MakeJpeg(2048, 2048, 10, TJSAMP_GRAY, TJFLAG_PROGRESSIVE), 2048, 2048},
      {"progressive 4:2:0", MakeJpeg(2048, 2048, 10, TJSAMP_420, TJFLAG_PROGRESSIVE), 2048, 2048},
      {"baseline 4:2:0", MakeJpeg(2048, 2048, 10, TJSAMP_420), 2048, 2048},
      {"small progressive", MakeJpeg(16, 8, 75, TJSAMP_420, TJFLAG_PROGRESSIVE), 16, 8},
      {"arithmetic without data", arithmetic, 2048, 2048},
  };
  for (const auto& c : cases) {
    TImage img;
    EXPECT_EQ(DecodeJpeg(c.file.data(), c.file.size(), img), TImageFault::None) << c.name << ", " << c.file.size()
                                                                                 << " bytes";
    // Each success must give 4 bytes per pixel: 2048 x 2048 is 16,777,216 bytes.
    EXPECT_EQ(img.Pixels.size(), size_t(c.w) * size_t(c.h) * 4) << c.name;
  }
}

TEST(DecodeJpeg, BadFilesFailCleanly) {
  const Bytes good = MakeJpeg(32, 32);
  Bytes huge = good;
  // SOF0 height and width (big-endian) at the frame header: claim 60000 x 60000
  for (size_t i = 0; i + 8 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      // After FF C0 come a 2-byte length and 1 byte of precision, then height and width. 0xEA60 is
      // 60000. The `i + 8` bound keeps these writes inside the file.
      huge[i + 5] = 0xEA; huge[i + 6] = 0x60; huge[i + 7] = 0xEA; huge[i + 8] = 0x60;
      break;
    }
  // Progressive, its first scan cut after eight bytes: refused before the 101 MB of its pixels.
  Bytes progressiveShort = JpegHeaders(0xC2, 2040, 12413, true);
  progressiveShort.insert(progressiveShort.end(), {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0xFF, 0xD9});
  // 25 header bytes plus 8 data bytes plus EOI make 35.
  ASSERT_EQ(progressiveShort.size(), 35u);
  // Files cut in the header or in the scan must give Unsupported, not Truncated.
  const BadCase cases[] = {
      {"empty", {}, TImageFault::Truncated},
      {"not a JPEG", Bytes(100, 0x42), TImageFault::Unsupported},
      {"cut in the header", Bytes(good.begin(), good.begin() + 20), TImageFault::Unsupported},
      {"cut in the scan", Truncate(good, good.size() / 2), TImageFault::Unsupported},
      {"60000 x 60000", huge, TImageFault::TooLarge},
      {"2040 x 12413 from 35 bytes", progressiveShort, TImageFault::Truncated},
  };
  for (const BadCase& c : cases) {
    TImage img;
    EXPECT_EQ(DecodeJpeg(c.file.data(), c.file.size(), img), c.want) << c.name;
    EXPECT_TRUE(img.Pixels.empty()) << c.name;
  }
}

TEST(TextureFiles, SwapHelpersAndResourceNames) {
  uint8_t px[6] = {1, 2, 3, 4, 5, 6};
  // SwapRB exchanges bytes 0 and 2 of each 3-byte pixel. SwapRB32 copies one 4-byte pixel into dst
  // with those bytes exchanged. TextureResourceName keeps the text before the first dot.
  SwapRB(px, 2);
  EXPECT_EQ(Bytes(px, px + 6), (Bytes{3, 2, 1, 6, 5, 4}));
  uint8_t src[4] = {1, 2, 3, 4}, dst[4] = {};
  SwapRB32(src, dst);
  EXPECT_EQ(Bytes(dst, dst + 4), (Bytes{3, 2, 1, 4}));
  EXPECT_EQ(TextureResourceName("titanium.jpg"), "titanium");
  EXPECT_EQ(TextureResourceName("my.logo.jpg"), "my");
  EXPECT_EQ(TextureResourceName("noext"), "noext");
}

// ---- loaders: real files, real OpenGL, the messages a user would see

class TextureLoaders : public ::testing::Test {
 protected:
  // Each test gets its own 16 x 16 headless context; SetUp asserts it works before anything else
  // runs.
  THeadlessGl gl{16, 16};
  fs::path dir;

  void SetUp() override {
    ASSERT_TRUE(gl.Ok()) << gl.Error();
    static std::atomic<int> n{0};
    // The process id plus a static counter give every test its own directory, even across parallel
    // test processes.
    dir = fs::temp_directory_path() / ("vx_texfiles_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    fs::create_directories(dir);
    // Drains messages left by earlier tests, so each count below starts at zero.
    RecordedMessageBoxes().Take();
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing in TearDown.
    fs::remove_all(dir, ec);
  }
  std::string Write(const std::string& name, const Bytes& b) {
    const fs::path p = dir / name;
    std::ofstream f(p, std::ios::binary);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    // The stream is closed when `f` is destroyed on return, so the file is complete before the
    // caller loads it.
    return p.string();
  }
  // The level-0 image of the bound texture.
  static Bytes TexImage(GLenum format, int w, int h) {
    Bytes b(size_t(w) * h * (format == GL_RGBA ? 4 : 3));
    // Pack alignment 1 keeps 3-byte pixel rows unpadded. It is then reset to the default of 4.
    // glGetTexImage reads whatever texture is bound to GL_TEXTURE_2D, which the test expects to be
    // the one the loader just made.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, b.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return b;
  }
};

TEST_F(TextureLoaders, GoodFilesBecomeTexturesWithoutMessages) {
  struct Case { const char* name; Bytes file; GLenum format; int w, h; };
  // The mixed-case extensions must still be recognised. The 32-bit file also has a 3-byte ID and a
  // top origin.
  const Case cases[] = {
      {"logo.bmp", MakeBmp(4, 2), GL_RGB, 4, 2},
      {"LOGO.TGA", MakeTga(4, 2, 24), GL_RGB, 4, 2},
      {"logo.Tga", MakeTga(4, 2, 32, 3, true), GL_RGBA, 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Write(c.name, c.file);
    GLuint tex = 0;
    ASSERT_TRUE(LoadTexture(path, tex, false));
    ASSERT_NE(tex, 0u);
    EXPECT_EQ(RecordedMessageBoxes().Take().size(), 0u);
    const Bytes img = TexImage(c.format, c.w, c.h);
    const int ch = c.format == GL_RGBA ? 4 : 3;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        // Texture row y must be picture row y counted from the bottom; only red and blue are
        // compared.
        const uint8_t* p = &img[(size_t(y) * c.w + x) * ch];
        EXPECT_EQ(p[0], R(x, y));
        EXPECT_EQ(p[2], B(x, y));
        if (ch == 4) {
          EXPECT_EQ(p[3], A(x, y));
        }
      }
    glDeleteTextures(1, &tex);
  }
  const std::string jpg = Write("photo.jpg", MakeJpeg(8, 8));
  // The three loaders share one signature, and each must turn the JPEG into an 8 x 8 RGBA texture.
  for (auto loader : {LoadTexture, LoadJPGTexture, JpgResourceTexture}) {
    GLuint tex = 0;
    ASSERT_TRUE(loader(jpg, tex, false));
    const Bytes img = TexImage(GL_RGBA, 8, 8);
    EXPECT_GT(img[2], 200);  // bottom row blue
    EXPECT_EQ(img[3], 255);
    glDeleteTextures(1, &tex);
  }
  EXPECT_EQ(RecordedMessageBoxes().Take().size(), 0u);
}

TEST_F(TextureLoaders, UnknownNamesAreRefusedSilently) {
  // 77 is a sentinel the refused calls must leave untouched. None of these names is accepted,
  // ".jpeg" included, whichever value the third argument has, and no message is shown.
  GLuint tex = 77;
  for (const char* name : {"logo.png", "bmp", "", "x.jpeg"}) {
    EXPECT_FALSE(LoadTexture(name, tex, false)) << name;
    EXPECT_FALSE(LoadTexture(name, tex, true)) << name;
  }
  EXPECT_EQ(tex, 77u);
  EXPECT_EQ(RecordedMessageBoxes().Take().size(), 0u);
}

TEST_F(TextureLoaders, BadFilesGiveTheirMessageAndKeepTheTexture) {
  const Bytes bmp = MakeBmp(4, 4), tga = MakeTga(4, 4, 24);
  Bytes rleShort = TgaHeader(10, 4, 4, 24);
  rleShort.push_back(0x81);
  PutTgaPixel(rleShort, 0, 0, 3);
  struct Case { const char* name; Bytes file; bool write; std::string text, caption; };
  // Texts name the file as given; "@" stands for its path here.
  const Case cases[] = {
      {"missing.bmp", {}, false, "Error opening @", "BMP Unit"},
      {"palette.bmp", With32(bmp, 46, 1000), true, "Error reading palette", "BMP Unit"},
      {"short.bmp", Truncate(bmp, 20), true, "Error reading bitmap data", "BMP Unit"},
      {"paletted.bmp", WithByte(bmp, 28, 8), true, "Error reading bitmap data", "BMP Unit"},
      {"oversized.bmp", With32(With32(bmp, 18, 30000), 22, 30000), true, "Error reading bitmap data", "BMP Unit"},
      {"missing.jpg", {}, false, "Couldn't load JPG - \"@\"", "BMP Unit"},
      {"broken.jpg", Truncate(MakeJpeg(16, 16), 100), true, "Couldn't load JPG - \"@\"", "BMP Unit"},
      {"text.jpg", Bytes(40, 'x'), true, "Couldn't load JPG - \"@\"", "BMP Unit"},
      {"missing.tga", {}, false, "File not found  - @", "TGA Texture"},
      {"grey.tga", WithByte(tga, 2, 3), true, "Couldn't load \"@\". Only 24 and 32bit TGA supported.",
       "TGA File Error"},
      {"mapped.tga", WithByte(tga, 1, 1), true, "Couldn't load \"@\". Colormapped TGA files not supported.",
       "TGA File Error"},
      {"16bit.tga", WithByte(tga, 16, 16), true, "Couldn't load \"@\". Only 24 and 32 bit TGA files supported.",
       "TGA File Error"},
      {"short.tga", Truncate(tga, 5), true, "Couldn't read file \"@\".", "TGA File Error"},
      {"header.tga", Bytes(tga.begin(), tga.begin() + 10), true, "Couldn't read file \"@\".", "TGA File Error"},
      {"rle.tga", rleShort, true, "Couldn't read file \"@\".", "TGA File Error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Missing files get a path inside the directory that is never written.
    const std::string path = c.write ? Write(c.name, c.file) : (dir / c.name).string();
    // Read from its path, the file is named as given: by that path, or by the name the caller has
    // for it (a project's logo relative to the project's folder).
    for (const std::string& name : {std::string(), std::string(c.name)}) {
      GLuint tex = 4242;
      // LoadTextureFile reports the file by the name it is given, and LoadTexture by its path.
      // Both must fail, leave the 4242 sentinel unchanged and show exactly one message.
      EXPECT_FALSE(name.empty() ? LoadTexture(path, tex, false) : LoadTextureFile(path, name, tex));
      EXPECT_EQ(tex, 4242u);
      auto boxes = RecordedMessageBoxes().Take();
      ASSERT_EQ(boxes.size(), 1u);
      std::string text = c.text;
      if (auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, name.empty() ? path : name);
      EXPECT_EQ(boxes[0].Text, text);
      EXPECT_EQ(boxes[0].Caption, c.caption);
    }
  }
}

TEST_F(TextureLoaders, ResourcesAreFoundByNameUpToTheFirstDot) {
  GLuint tex = 0;
  // With the third argument true the name is looked up among resources, and the mixed-case
  // "Titanium.JPG" is still found.
  EXPECT_TRUE(LoadTexture("Titanium.JPG", tex, true));
  EXPECT_NE(tex, 0u);
  glDeleteTextures(1, &tex);
  EXPECT_EQ(RecordedMessageBoxes().Take().size(), 0u);

  struct Case { const char* name; bool (*loader)(const std::string&, GLuint&, bool); std::string text, caption; };
  const Case cases[] = {
      {"my.logo.jpg", LoadTexture, "File not found in resource - my.logo.jpg", "JPG Texture"},
      {"nothing.jpg", JpgResourceTexture, "File not found in resource - nothing.jpg", "JPG Texture"},
      {"nothing.bmp", LoadBMPTexture, "File not found in resource - nothing.bmp", "BMP Texture"},
      {"nothing.tga", LoadTGATexture, "File not found in resource - nothing.tga", "TGA Texture"},
      // A resource of another type does not count: halo is a JPEG.
      {"halo.bmp", LoadTexture, "File not found in resource - halo.bmp", "BMP Texture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The sentinel 99 must survive each failed lookup.
    GLuint t = 99;
    EXPECT_FALSE(c.loader(c.name, t, true));
    EXPECT_EQ(t, 99u);
    auto boxes = RecordedMessageBoxes().Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, c.text);
    EXPECT_EQ(boxes[0].Caption, c.caption);
  }
}

}  // namespace
