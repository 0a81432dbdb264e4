#pragma once
// The ".vid" video file: a 16-byte header of four little-endian 32-bit words (frame count, width,
// height, microseconds per frame), then one record per frame: a 32-bit byte count and a baseline
// JPEG picture of exactly width x height pixels, stored upside down with red and blue exchanged, so
// that a frame decoded in stored order with its first and third bytes swapped is ready for an
// OpenGL upload (rows bottom first, red, green, blue).
//
// Files come from anywhere: every size is checked against the limits below and against the bytes
// left in the file before anything is allocated.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline constexpr uint32_t VidHeaderSize = 16;
inline constexpr uint32_t VidMaxSide = 8192;               // widest and tallest frame read
inline constexpr uint32_t VidMaxFrameBytes = 64u << 20;    // largest frame record read

struct TVidHeader {
  uint32_t FrameCount = 0;     // 0 while the writer has not closed the file
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t MicroSecPerFrame = 0;
};

// Frames per second the header gives; 0 when it gives no frame duration.
double VidFrameRate(const TVidHeader& H);

// The 16 header bytes for H, and back. Parsing refuses sizes of 0 or beyond VidMaxSide.
void PackVidHeader(const TVidHeader& H, uint8_t Out[VidHeaderSize]);
bool ParseVidHeader(const uint8_t* Data, size_t Size, TVidHeader& Out, std::string* Why = nullptr);

// Reads a ".vid" file record by record.
class TVidReader {
 public:
  enum class TRead { Frame, End, Bad };
  TVidReader() = default;
  ~TVidReader();
  TVidReader(const TVidReader&) = delete;
  TVidReader& operator=(const TVidReader&) = delete;

  // Opens the file and reads its header; false with Why set when it is missing or not a ".vid".
  bool Open(const std::string& FileName, std::string* Why = nullptr);
  void Close();
  bool IsOpen() const { return FFile != nullptr; }
  const TVidHeader& Header() const { return FHeader; }
  uint64_t FileSize() const { return FSize; }

  // The next record's JPEG bytes. Frame: a record was read; Jpeg is empty for one of length 0 or
  // beyond VidMaxFrameBytes, whose bytes are skipped. End: the header's frame count has been read (a
  // count of 0 reads to the end of the file) or the file ends cleanly between records. Bad: a record
  // cut off by the end of the file (nothing more can be read after it).
  TRead Next(std::vector<uint8_t>& Jpeg);
  // Back to the first frame record.
  bool Rewind();
  uint32_t FramesRead() const { return FRead; }

 private:
  std::FILE* FFile = nullptr;
  TVidHeader FHeader;
  uint64_t FSize = 0;
  uint64_t FPos = 0;
  uint32_t FRead = 0;
};

// Writes a ".vid" file: the header with frame count 0 at once, a record per frame, the count on Close.
class TVidWriter {
 public:
  TVidWriter() = default;
  ~TVidWriter();  // closes (and so writes the count) when still open
  TVidWriter(const TVidWriter&) = delete;
  TVidWriter& operator=(const TVidWriter&) = delete;

  bool Create(const std::string& FileName, uint32_t Width, uint32_t Height, uint32_t MicroSecPerFrame);
  bool Append(const uint8_t* Jpeg, size_t Size);
  // Writes the frame count into the header, flushes and closes; false when any write failed.
  bool Close();
  uint32_t FramesWritten() const { return FCount; }
  uint64_t BytesWritten() const { return FBytes; }
  bool IsOpen() const { return FFile != nullptr; }
  int Errno() const { return FErrno; }  // why the first write that failed failed

 private:
  std::FILE* FFile = nullptr;
  uint32_t FCount = 0;
  uint64_t FBytes = 0;
  bool FFailed = false;
  int FErrno = 0;
  void Failed();  // keeps the first failure's errno
};

// A frame's JPEG from a picture given top row first in red, green, blue (Pitch bytes per row):
// stored upside down with red and blue exchanged, baseline, at Quality. Empty on failure.
std::vector<uint8_t> EncodeVidFrame(const uint8_t* Rgb, int Width, int Height, int Pitch, int Quality = 98);

// Decodes a frame's JPEG into Rgb (Width x Height x 3, rows bottom first, red, green, blue): the
// picture ready for an OpenGL upload. False when it is not a JPEG of exactly that size.
// Handle is a TurboJPEG decompressor the caller keeps (one per thread), made by VidDecoderNew.
void* VidDecoderNew();
void VidDecoderFree(void* Handle);
bool DecodeVidFrame(void* Handle, const uint8_t* Jpeg, size_t Size, uint32_t Width, uint32_t Height,
                    uint8_t* Rgb);
