/*
 * Reads and writes the ".vid" container and turns its frames to and from JPEG through TurboJPEG.
 * ParseVidHeader checks the 16 bytes that PackVidHeader writes. TVidReader keeps FPos as its own
 * offset, so each record length is compared with the bytes left before anything is allocated.
 * TVidWriter writes a frame count of 0 at Create and seeks back on Close to write the real count.
 * EncodeVidFrame stores a top-down RGB picture flipped and swapped, which DecodeVidFrame returns
 * as bottom-up RGB.
 */
#include "video/vid_file.h"

#include <turbojpeg.h>

#include <cerrno>
#include <cstring>

#include "base/input_file.h"
#include "engine/gl/texture_files.h"

namespace {

// Byte 0 is the lowest, so the bytes 10 00 00 00 read as 16 on any machine.
uint32_t ReadLE32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteLE32(uint32_t v, uint8_t* p) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

void SetWhy(std::string* Why, const char* Text) {
  if (Why) *Why = Text;
}

}  // namespace

// 40000 microseconds per frame gives 25.0; a duration of 0 returns 0 rather than dividing by zero.
double VidFrameRate(const TVidHeader& H) {
  return H.MicroSecPerFrame == 0 ? 0.0 : 1'000'000.0 / H.MicroSecPerFrame;
}

void PackVidHeader(const TVidHeader& H, uint8_t Out[VidHeaderSize]) {
  WriteLE32(H.FrameCount, Out);
  WriteLE32(H.Width, Out + 4);
  WriteLE32(H.Height, Out + 8);
  WriteLE32(H.MicroSecPerFrame, Out + 12);
}

bool ParseVidHeader(const uint8_t* Data, size_t Size, TVidHeader& Out, std::string* Why) {
  if (Size < VidHeaderSize) {
    SetWhy(Why, "the file is shorter than a video header");
    return false;
  }
  TVidHeader H{ReadLE32(Data), ReadLE32(Data + 4), ReadLE32(Data + 8), ReadLE32(Data + 12)};
  // The frame count is not checked, since 0 is what an unclosed writer leaves.
  if (H.Width == 0 || H.Height == 0 || H.Width > VidMaxSide || H.Height > VidMaxSide) {
    SetWhy(Why, "the frame size in the video header is not usable");
    return false;
  }
  Out = H;
  return true;
}

// ---- Reader

TVidReader::~TVidReader() { Close(); }

// Next returns Bad after this because FFile is null.
void TVidReader::Close() {
  if (FFile) std::fclose(FFile);
  FFile = nullptr;
  FHeader = {};
  FSize = FPos = 0;
  FRead = 0;
}

bool TVidReader::Open(const std::string& FileName, std::string* Why) {
  Close();
  TInputFault fault;
  std::FILE* f = OpenInputStream(FileName, &fault);
  if (!f) {
    // Only a folder or a non-regular file gets the fault's own text; any other failure gets the
    // general one.
    const bool other = fault.Kind == TInputFault::Folder || fault.Kind == TInputFault::NotRegular;
    if (Why) *Why = other ? fault.Text() : "the file cannot be opened";
    return false;
  }
  uint8_t head[VidHeaderSize];
  if (std::fseek(f, 0, SEEK_END) != 0) {
    std::fclose(f);
    SetWhy(Why, "the file cannot be read");
    return false;
  }
  long end = std::ftell(f);
  std::rewind(f);
  TVidHeader h;
  if (end < 0 || std::fread(head, 1, VidHeaderSize, f) != VidHeaderSize ||
      !ParseVidHeader(head, VidHeaderSize, h, Why)) {
    // ParseVidHeader writes its own reason; a failed ftell or a short read leaves Why as passed,
    // and an empty one gets this text.
    if (Why && Why->empty()) *Why = "the file is shorter than a video header";
    std::fclose(f);
    return false;
  }
  FFile = f;
  FHeader = h;
  FSize = static_cast<uint64_t>(end);
  FPos = VidHeaderSize;
  FRead = 0;
  return true;
}

TVidReader::TRead TVidReader::Next(std::vector<uint8_t>& Jpeg) {
  if (!FFile) return TRead::Bad;
  // A header count of 0 reads on until FPos reaches FSize.
  if (FHeader.FrameCount != 0 && FRead >= FHeader.FrameCount) return TRead::End;
  if (FPos == FSize) return TRead::End;
  uint8_t len[4];
  if (FSize - FPos < 4 || std::fread(len, 1, 4, FFile) != 4) return TRead::Bad;
  uint32_t n = ReadLE32(len);
  FPos += 4;
  // Checked before the resize, so a length of 0xFFFFFFFF in a 1 MB file allocates nothing.
  if (n > FSize - FPos) return TRead::Bad;
  if (n == 0 || n > VidMaxFrameBytes) {
    // No picture can come of it, but it is a frame of the video all the same.
    Jpeg.clear();
    // Seeking keeps FPos and the stream in step, so the next length is read at the right offset.
    if (n != 0 && std::fseek(FFile, long(n), SEEK_CUR) != 0) return TRead::Bad;
  } else {
    Jpeg.resize(n);
    if (std::fread(Jpeg.data(), 1, n, FFile) != n) return TRead::Bad;
  }
  FPos += n;
  // A skipped record counts too, so the header's count ends reading at the same record either way.
  ++FRead;
  return TRead::Frame;
}

bool TVidReader::Rewind() {
  if (!FFile || std::fseek(FFile, VidHeaderSize, SEEK_SET) != 0) return false;
  FPos = VidHeaderSize;
  FRead = 0;
  return true;
}

// ---- Writer

TVidWriter::~TVidWriter() {
  if (FFile) Close();
}

bool TVidWriter::Create(const std::string& FileName, uint32_t Width, uint32_t Height, uint32_t MicroSecPerFrame) {
  if (FFile) Close();
  // Reset before fopen, so a failed Create reports its errno and no frames.
  FCount = 0;
  FBytes = 0;
  FFailed = false;
  FErrno = 0;
  FFile = std::fopen(FileName.c_str(), "wb");
  if (!FFile) {
    FErrno = errno;
    return false;
  }
  uint8_t head[VidHeaderSize];
  PackVidHeader({0, Width, Height, MicroSecPerFrame}, head);
  if (std::fwrite(head, 1, VidHeaderSize, FFile) != VidHeaderSize) Failed();
  FBytes = VidHeaderSize;
  return !FFailed;
}

bool TVidWriter::Append(const uint8_t* Jpeg, size_t Size) {
  // The writer never writes a record that Next would return without a picture.
  if (!FFile || FFailed || Size == 0 || Size > VidMaxFrameBytes) return false;
  uint8_t len[4];
  // The cast is exact because Size is at most VidMaxFrameBytes.
  WriteLE32(static_cast<uint32_t>(Size), len);
  if (std::fwrite(len, 1, 4, FFile) != 4 || std::fwrite(Jpeg, 1, Size, FFile) != Size) {
    Failed();
    return false;
  }
  ++FCount;
  FBytes += 4 + Size;
  return true;
}

bool TVidWriter::Close() {
  if (!FFile) return false;
  uint8_t count[4];
  WriteLE32(FCount, count);
  // The chain stops at the first false, so after an earlier failure nothing is seeked or written
  // and the header keeps count 0; three Appends then a Close write 3 into bytes 0 to 3.
  bool ok = !FFailed && std::fflush(FFile) == 0 && std::fseek(FFile, 0, SEEK_SET) == 0 &&
            std::fwrite(count, 1, 4, FFile) == 4 && std::fflush(FFile) == 0;
  if (!ok) Failed();
  // A failing fclose only turns a success into a failure, keeping the first errno.
  if (std::fclose(FFile) != 0 && ok) {
    Failed();
    ok = false;
  }
  FFile = nullptr;
  return ok;
}

void TVidWriter::Failed() {
  FFailed = true;
  // A short fwrite may leave errno at 0; EIO is used then, so Errno is not 0 after a failure.
  if (!FErrno) FErrno = errno ? errno : EIO;
}

// ---- Frames

std::vector<uint8_t> EncodeVidFrame(const uint8_t* Rgb, int Width, int Height, int Pitch, int Quality) {
  std::vector<uint8_t> out;
  if (!Rgb || Width <= 0 || Height <= 0) return out;
  tjhandle tj = tjInitCompress();
  if (!tj) return out;
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // Declaring the red-first rows blue-first and bottom-up stores them exchanged and upside down.
  if (tjCompress2(tj, Rgb, Width, Pitch, Height, TJPF_BGR, &jpeg, &size, TJSAMP_420, Quality,
                  TJFLAG_BOTTOMUP | TJFLAG_ACCURATEDCT) == 0)
    out.assign(jpeg, jpeg + size);
  // Reached on both outcomes, so the buffer and the compressor are released either way.
  tjFree(jpeg);
  tjDestroy(tj);
  return out;
}

void* VidDecoderNew() { return tjInitDecompress(); }

void VidDecoderFree(void* Handle) {
  if (Handle) tjDestroy(static_cast<tjhandle>(Handle));
}

bool DecodeVidFrame(void* Handle, const uint8_t* Jpeg, size_t Size, uint32_t Width, uint32_t Height,
                    uint8_t* Rgb) {
  if (!Handle || !Jpeg || Size == 0) return false;
  auto tj = static_cast<tjhandle>(Handle);
  int w = 0, h = 0, subsamp = 0, colorspace = 0;
  if (tjDecompressHeader3(tj, Jpeg, static_cast<unsigned long>(Size), &w, &h, &subsamp, &colorspace) != 0)
    return false;
  // Rgb is sized by the caller for Width x Height, so a JPEG of any other size is refused before
  // decoding.
  if (w != static_cast<int>(Width) || h != static_cast<int>(Height)) return false;
  if (!JpegCanHoldPixels(Jpeg, Size, w, h)) return false;
  // Stored rows in order, blue-first: the picture bottom row first in red, green, blue.
  return tjDecompress2(tj, Jpeg, static_cast<unsigned long>(Size), Rgb, w, 0, h, TJPF_BGR,
                       TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) == 0;
}
