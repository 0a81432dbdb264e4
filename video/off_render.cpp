/*
 * Runs a recording through one activation: Activate claims the single recorder place, opens a
 * temporary AVI beside the target, allocates two read-back slots, creates the stream, asks for
 * options if wanted, opens the encoder, writes the header and builds a framebuffer object, then
 * starts the encoding thread. On the window thread Capture takes a free slot, reads the drawn
 * picture into it and queues it. EncoderLoop converts, encodes and writes each queued slot and
 * gives it back; both sides share FLock and FWake. Deactivate frees the framebuffer and lets the
 * thread drain. CloseAvi then flushes the encoder, writes the trailer, and either renames the
 * temporary file over the target or removes it.
 */
#include "video/off_render.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "base/support.h"
#include "engine/gl/gl.h"
#include "engine/gl/glview.h"
#include "engine/gl/shell_state.h"
#include "video/temp_file.h"

cOffRender* OffRender = nullptr;

namespace {

// At most one recorder holds the framebuffer and a file at a time.
std::atomic<bool> gAnyActive{false};

bool HasEncoder(const char* Name) { return avcodec_find_encoder_by_name(Name) != nullptr; }

// The opening errors of the file as the result codes name them.
int OpenResult(int AvError) {
  if (AvError == AVERROR(ENOMEM)) return OffRenderOpenNoMemory;
  if (AvError == AVERROR(EIO)) return OffRenderFileRead;
  if (AvError == AVERROR_INVALIDDATA) return OffRenderBadFormat;
  // Any other error, such as a missing folder or a denied permission, counts as the file not being
  // creatable.
  return OffRenderFileOpen;
}

}  // namespace

// Empty when FFmpeg has neither encoder; libxvid comes first when both are present.
std::vector<TEncoderChoice> AvailableEncoders() {
  std::vector<TEncoderChoice> list;
  if (HasEncoder("libxvid")) list.push_back({"libxvid", "Xvid MPEG-4 Codec"});
  if (HasEncoder("mpeg4")) list.push_back({"mpeg4", "FFmpeg MPEG-4 part 2"});
  return list;
}

std::string XvidEncoder() {
  if (HasEncoder("libxvid")) return "libxvid";
  if (HasEncoder("mpeg4")) return "mpeg4";
  return {};
}

int IsXvidInstalled() { return XvidEncoder().empty() ? 0 : 1; }

// Byte i of the text goes to bits 8*i upward, and a short text is padded with spaces. For "XVID"
// that gives 0x58 | 0x56<<8 | 0x49<<16 | 0x44<<24 = 0x44495658; characters past the fourth are
// ignored.
uint32_t StrToFourCC(const std::string& Text) {
  uint32_t code = 0;
  for (size_t i = 0; i < 4; ++i) {
    const uint32_t c = i < Text.size() ? static_cast<uint8_t>(Text[i]) : uint32_t(' ');
    code |= c << (8 * i);
  }
  return code;
}

cOffRender::cOffRender(int Width, int Height) : FWidth(Width), FHeight(Height) {
  // May be empty; OpenEncoder then reports OffRenderNoCompressor unless the options name another
  // encoder.
  Options.Encoder = XvidEncoder();
}

cOffRender::~cOffRender() {
  FStart.store(false);
  if (FActive) Deactivate();
  CloseAvi(false);  // whatever a failed Activate left
}

bool cOffRender::AnyActive() { return gAnyActive.load(); }

void cOffRender::SetError(const std::string& What, int AvError) {
  FError = What;
  // Only negative FFmpeg codes add their text, so a call with 0 leaves the plain message.
  if (AvError < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(AvError, text, sizeof text);
    FError += ": ";
    FError += text;
  }
}

int cOffRender::Activate() {
  FError.clear();
  // 1. One recorder at a time.
  bool expected = false;
  // Only the one caller that flips false to true goes on; every failure below must store false
  // again, which the cleanup block does.
  if (!gAnyActive.compare_exchange_strong(expected, true)) {
    FError = "Another recording is running.";
    return OffRenderRefused;
  }
  int result = OpenFile();
  // 3. The read-back buffers.
  if (result == OffRenderActivated) {
    try {
      // Each slot holds one BGR picture, for example 1920 x 1080 x 3 = 6,220,800 bytes; the size_t
      // product keeps large sizes from overflowing int.
      FSlots.assign(2, std::vector<uint8_t>(size_t(FWidth) * size_t(FHeight) * 3));
    } catch (const std::bad_alloc&) {
      FError = "There is not enough memory for frames of this size.";
      result = OffRenderNoFrameFormat;
    }
  }
  // 4. The video stream.
  if (result == OffRenderActivated && !(FStream = avformat_new_stream(FFile, nullptr))) {
    FError = "The video stream cannot be created.";
    result = OffRenderNoStream;
  }
  // 5. The compression options, from the user when asked.
  if (result == OffRenderActivated && ShowDialog && !(AskOptions && AskOptions(Options))) {
    FError = "Operation canceled.";
    result = OffRenderCancelled;
  }
  // 6, 7. The encoder and the stream's format, then the file's header.
  if (result == OffRenderActivated) result = OpenEncoder();
  // 8. The framebuffer.
  if (result == OffRenderActivated) result = SetupFramebuffer();
  // CloseAvi(false) releases whatever OpenFile and OpenEncoder made and deletes the temporary
  // file. A failing SetupFramebuffer has already freed its own objects.
  if (result != OffRenderActivated) {
    CloseAvi(false);
    FSlots = {};
    gAnyActive.store(false);
    return result;
  }
  // 9.
  SetOffscreenView();
  // The shared state is reset before the thread starts, so the thread never sees the previous
  // recording's queue; both slots start free.
  FCounter = 0;
  FFailed.store(false);
  FStart.store(false);
  FActive = true;
  FQueued.clear();
  FFree = {0, 1};
  FEnding = false;
  FEncoderError.clear();
  FEncoderThread = std::thread([this] { EncoderLoop(); });
  return OffRenderActivated;
}

int cOffRender::OpenFile() {
  // The AVI muxer, then a new file beside the target: the target itself is replaced only at the end.
  const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
  if (!avi) {
    FError = "This FFmpeg cannot write AVI files.";
    return OffRenderNoHandler;
  }
  if (FileName.empty()) {
    FError = "No file name was given.";
    return OffRenderFileOpen;
  }
  struct stat st {};
  // A path that does not exist passes; an existing folder or device is refused, because only a
  // regular file may be replaced.
  if (::stat(FileName.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    FError = "\"" + FileName + "\" is not a file.";
    return OffRenderFileOpen;
  }
  FTempName = MakeTempBeside(FileName);
  if (FTempName.empty()) {
    // errno is copied at once, before building the message can change it.
    const int err = errno;
    SetError("The file \"" + FileName + "\" cannot be created", AVERROR(err));
    return OpenResult(AVERROR(err));
  }
  int r = avformat_alloc_output_context2(&FFile, avi, nullptr, FTempName.c_str());
  if (r < 0 || !FFile) {
    SetError("The AVI file cannot be set up", r);
    return r == AVERROR(ENOMEM) ? OffRenderOpenNoMemory : OffRenderBadFormat;
  }
  // The output context only names the file; avio_open creates the temporary file the muxer writes
  // into.
  r = avio_open(&FFile->pb, FTempName.c_str(), AVIO_FLAG_WRITE);
  if (r < 0) {
    SetError("The file \"" + FileName + "\" cannot be opened", r);
    return OpenResult(r);
  }
  return OffRenderActivated;
}

int cOffRender::OpenEncoder() {
  const AVCodec* codec = Options.Encoder.empty() ? nullptr : avcodec_find_encoder_by_name(Options.Encoder.c_str());
  if (!codec || codec->type != AVMEDIA_TYPE_VIDEO) {
    FError = Options.Encoder.empty() ? "No MPEG-4 encoder is available."
                                     : "The encoder \"" + Options.Encoder + "\" is not available.";
    return OffRenderNoCompressor;
  }
  // Sizes the encoders take: even, at least 16 pixels a side.
  if (FWidth < 16 || FHeight < 16 || FWidth % 2 != 0 || FHeight % 2 != 0) {
    FError = "The frame size must be even and at least 16 pixels.";
    return OffRenderUnsupported;
  }
  FEncoder = avcodec_alloc_context3(codec);
  FFrame = av_frame_alloc();
  FPacket = av_packet_alloc();
  if (!FEncoder || !FFrame || !FPacket) {
    FError = "There is not enough memory to complete the operation.";
    return OffRenderCompressNoMemory;
  }
  // Any RenderRate of 0 or less falls back to 50. With the time base 1/rate, a pts equal to the
  // frame index gives frame 75 at 50 fps the time 1.5 s.
  const int rate = RenderRate.load() > 0 ? RenderRate.load() : 50;
  FEncoder->width = FWidth;
  FEncoder->height = FHeight;
  FEncoder->pix_fmt = AV_PIX_FMT_YUV420P;
  FEncoder->time_base = AVRational{1, rate};
  FEncoder->framerate = AVRational{rate, 1};
  FEncoder->gop_size = Options.KeyFrameEvery > 0 ? Options.KeyFrameEvery : 10;
  FEncoder->max_b_frames = 0;  // one packet per frame, in order
  // The options hold bytes per second and FFmpeg wants bits, so 2,000,000 becomes 16,000,000.
  FEncoder->bit_rate = Options.DataRate * 8;
  FEncoder->codec_tag = StrToFourCC("XVID");
  if (FFile->oformat->flags & AVFMT_GLOBALHEADER) FEncoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int r = avcodec_open2(FEncoder, codec, nullptr);
  if (r < 0) {
    SetError("The encoder \"" + Options.Encoder + "\" refuses these settings", r);
    return r == AVERROR(ENOMEM) ? OffRenderCompressNoMemory : OffRenderUnsupported;
  }
  // The picture handed to the encoder, and the conversion from the read-back into it.
  FFrame->format = FEncoder->pix_fmt;
  FFrame->width = FWidth;
  FFrame->height = FHeight;
  // BGR24 matches the glReadPixels format in Capture, and YUV420P is the encoder's format at the
  // same size.
  if (av_frame_get_buffer(FFrame, 0) < 0 ||
      !(FConvert = sws_getContext(FWidth, FHeight, AV_PIX_FMT_BGR24, FWidth, FHeight, FEncoder->pix_fmt,
                                  SWS_BILINEAR, nullptr, nullptr, nullptr))) {
    FError = "Failed to retrieve bitmap information.";
    return OffRenderNoFrameFormat;
  }
  // write_header may change the stream's time base, which is why Encode rescales each packet from
  // the encoder's.
  FStream->time_base = FEncoder->time_base;
  FStream->avg_frame_rate = FEncoder->framerate;
  r = avcodec_parameters_from_context(FStream->codecpar, FEncoder);
  if (r >= 0) {
    // Set again on codecpar so the file carries the XVID tag whichever encoder produced it.
    FStream->codecpar->codec_tag = StrToFourCC("XVID");
    r = avformat_write_header(FFile, nullptr);
  }
  if (r < 0) {
    SetError("Failed to set the stream format", r);
    return OffRenderStreamFormat;
  }
  return OffRenderActivated;
}

int cOffRender::SetupFramebuffer() {
  GLint maxSize = 0;
  // One side beyond this limit would leave the framebuffer incomplete, so it is refused up front
  // with a clear message.
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxSize);
  if (FWidth > maxSize || FHeight > maxSize) {
    FError = "The frame size is beyond what OpenGL can draw (" + std::to_string(maxSize) + " pixels a side).";
    return OffRenderNoFramebuffer;
  }
  // Stale errors are drained so the check after setup sees only errors from these calls.
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenRenderbuffers(1, &FColorBuf);
  glBindRenderbuffer(GL_RENDERBUFFER, FColorBuf);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, FWidth, FHeight);
  glGenRenderbuffers(1, &FDepthBuf);
  glBindRenderbuffer(GL_RENDERBUFFER, FDepthBuf);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT, FWidth, FHeight);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &FFrameBuf);
  glBindFramebuffer(GL_FRAMEBUFFER, FFrameBuf);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, FColorBuf);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, FDepthBuf);
  // Each failure releases the partly built objects here, so Activate's cleanup need not know about
  // them.
  if (FFrameBuf == 0 || glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE ||
      glGetError() != GL_NO_ERROR) {
    FError = "Cannot complete OpenGL setup";
    FreeFramebuffer();
    return OffRenderNoFramebuffer;
  }
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  return OffRenderActivated;
}

void cOffRender::FreeFramebuffer() {
  // The window's framebuffer comes back before ours goes, so nothing draws into a deleted one.
  glBindFramebuffer(GL_FRAMEBUFFER, WindowFramebuffer ? WindowFramebuffer() : 0);
  if (FFrameBuf) glDeleteFramebuffers(1, &FFrameBuf);
  if (FColorBuf) glDeleteRenderbuffers(1, &FColorBuf);
  if (FDepthBuf) glDeleteRenderbuffers(1, &FDepthBuf);
  // Zeroed handles make a repeated call only rebind the window's framebuffer.
  FFrameBuf = FColorBuf = FDepthBuf = 0;
}

void cOffRender::SetOffscreenView() const {
  if (!GlView.DC || !GlView.RC) return;
  SetViewProjection(GlView, FWidth, FHeight);
}

void cOffRender::BindFrame() {
  if (!FActive) return;
  glBindFramebuffer(GL_FRAMEBUFFER, FFrameBuf);
  glDrawBuffer(GL_COLOR_ATTACHMENT0);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  SetOffscreenView();
}

// A null Frame starts the flush. The loop drains packets until the encoder wants input (EAGAIN) or
// is fully drained (EOF); both count as success.
bool cOffRender::Encode(AVFrame* Frame, std::string& Error) {
  const auto fail = [&Error](const char* What, int AvError) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(AvError, text, sizeof text);
    Error = std::string(What) + ": " + text;
    return false;
  };
  int r = avcodec_send_frame(FEncoder, Frame);
  if (r < 0) return fail("The frame could not be encoded", r);
  for (;;) {
    r = avcodec_receive_packet(FEncoder, FPacket);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return fail("The frame could not be encoded", r);
    av_packet_rescale_ts(FPacket, FEncoder->time_base, FStream->time_base);
    FPacket->stream_index = FStream->index;
    r = av_interleaved_write_frame(FFile, FPacket);  // takes the packet's data
    // A write may only buffer the data, so a pending I/O error of the file counts as a failure
    // too.
    if (r >= 0 && FFile->pb->error < 0) r = FFile->pb->error;
    if (r < 0) return fail("The video file could not be written", r);
  }
}

void cOffRender::EncoderLoop() {
  // Bytes per row of a slot, packed with no padding, matching the alignment Capture sets.
  const int row = FWidth * 3;
  for (;;) {
    int slot = -1;
    {
      std::unique_lock<std::mutex> lock(FLock);
      FWake.wait(lock, [this] { return !FQueued.empty() || FEnding; });
      // The loop returns only with an empty queue, so every slot handed over before the end is
      // processed first.
      if (FQueued.empty()) return;  // ending, and every picture is written
      slot = FQueued.front();
      FQueued.pop_front();
    }
    // After a failure the rest is only given back, so that Capture never waits for a slot.
    std::string error;
    if (!FFailed.load()) {
      if (av_frame_make_writable(FFrame) < 0) {
        error = "There is not enough memory to complete the operation.";
      } else {
        // Upright for the encoder: the conversion starts at the top row and walks the rows backwards.
        const uint8_t* src[1] = {FSlots[slot].data() + size_t(FHeight - 1) * size_t(row)};
        const int srcStride[1] = {-row};
        sws_scale(FConvert, src, srcStride, 0, FHeight, FFrame->data, FFrame->linesize);
        // The frame index is the pts, so a frame whose read-back failed leaves a gap in time
        // rather than shifting later frames.
        FFrame->pts = FSlotFrame[slot];
        // Encoding runs outside the lock, so Capture can fill the other slot at the same time.
        Encode(FFrame, error);
      }
    }
    std::lock_guard<std::mutex> lock(FLock);
    // Only the first failure is kept; FFailed also wakes a Capture that is waiting for a slot.
    if (!error.empty() && !FFailed.load()) {
      FEncoderError = error;
      FFailed.store(true);
    }
    FFree.push_back(slot);
    FWake.notify_all();
  }
}

void cOffRender::StopEncoder() {
  // A second call, from CloseAvi after Deactivate, returns at once because the thread has already
  // been joined.
  if (!FEncoderThread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(FLock);
    FEnding = true;
  }
  FWake.notify_all();
  FEncoderThread.join();
}

void cOffRender::TakeEncoderError() {
  std::lock_guard<std::mutex> lock(FLock);
  if (!FEncoderError.empty()) FError = FEncoderError;
}

int cOffRender::Capture() {
  if (!FActive || !FStart.load()) return CaptureNotTaken;
  // The counter advances before the slot wait, so a frame that ends in CaptureNotTaken or
  // CaptureWriteFailed still uses up its index.
  int result = FCounter;
  ++FCounter;
  // A slot to read into; the encoding thread gives one back after each picture (also once it failed).
  int slot = -1;
  {
    std::unique_lock<std::mutex> lock(FLock);
    // Blocks while the encoder holds both slots; a failure ends the wait with no slot taken.
    FWake.wait(lock, [this] { return !FFree.empty() || FFailed.load(); });
    if (!FFailed.load()) {
      slot = FFree.back();
      FFree.pop_back();
    }
  }
  if (slot < 0) {
    TakeEncoderError();
    return CaptureWriteFailed;
  }
  // The frame just drawn, bottom row first, rows tightly packed.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLint alignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  // Alignment 1 keeps rows at width x 3 bytes to match the slot size; with 4, a width of 642 would
  // pad each 1926-byte row to 1928 and overflow the slot.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glReadPixels(0, 0, FWidth, FHeight, GL_BGR, GL_UNSIGNED_BYTE, FSlots[slot].data());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  const bool read = glGetError() == GL_NO_ERROR;
  {
    std::lock_guard<std::mutex> lock(FLock);
    FSlotFrame[slot] = result;
    // An unread slot goes back to the free list, so it is not lost.
    if (read) FQueued.push_back(slot);
    else FFree.push_back(slot);
  }
  FWake.notify_all();
  if (!read) {
    FError = "The picture could not be read back from OpenGL.";
    return CaptureNotTaken;
  }
  return result;
}

bool cOffRender::Deactivate() {
  if (!FActive) {
    if (FError.empty()) FError = "No recording is running.";
    return false;
  }
  FStart.store(false);
  FreeFramebuffer();
  // The window's view again.
  if (GlView.DC && GlView.RC) {
    SetViewProjection(GlView, GlView.Width, GlView.Height);
  }
  // Inactive before the join, so BindFrame and Capture refuse while the thread drains.
  FActive = false;
  gAnyActive.store(false);
  StopEncoder();  // every picture handed over is written first
  // The file is finished only when no capture failed; otherwise it is removed.
  const bool ok = CloseAvi(!FFailed.load());
  FSlots = {};
  return ok;
}

bool cOffRender::CloseAvi(bool Finish) {
  StopEncoder();
  TakeEncoderError();
  // Activate's failure path passes false, so a half-opened file is never flushed or given a
  // trailer.
  bool ok = Finish && FFile && FEncoder;
  if (ok) {
    // The frames the encoder still holds, then the index.
    std::string error;
    ok = Encode(nullptr, error);
    if (!ok) FError = error;
    if (ok) {
      const int r = av_write_trailer(FFile);
      if (r < 0 || FFile->pb->error < 0) {
        SetError("The video file could not be finished", r < 0 ? r : FFile->pb->error);
        ok = false;
      }
    }
  }
  // The file is closed even when it is not finished, so the temporary file can be unlinked below.
  if (FFile && FFile->pb) {
    const int r = avio_closep(&FFile->pb);
    if (ok && r < 0) {
      SetError("The video file could not be written", r);
      ok = false;
    }
  }
  avformat_free_context(FFile);
  FFile = nullptr;
  FStream = nullptr;
  avcodec_free_context(&FEncoder);
  av_frame_free(&FFrame);
  av_packet_free(&FPacket);
  sws_freeContext(FConvert);
  FConvert = nullptr;
  if (!FTempName.empty()) {
    // The target is replaced only after the trailer and close succeeded.
    if (ok && !ReplaceTarget(FTempName, FileName)) {
      SetError("The video file could not be put in place of \"" + FileName + "\"", AVERROR(errno));
      ok = false;
    }
    // After any failure the temporary file goes away and the target stays as it was.
    if (!ok) ::unlink(FTempName.c_str());
    FTempName.clear();
  }
  return ok;
}
