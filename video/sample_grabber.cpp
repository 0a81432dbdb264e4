#include "video/sample_grabber.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

namespace {

// Num / Den rounded to the nearest integer, halves to even (both positive).
int64_t DivRoundEven(int64_t Num, int64_t Den) {
  int64_t q = Num / Den, r = Num % Den;
  if (2 * r > Den || (2 * r == Den && (q & 1))) ++q;
  return q;
}

// One worker's way from a decoded picture to a frame record: the picture scaled and converted by
// swscale straight into its place in a black output picture, then encoded.
class TFitter {
 public:
  TFitter(int OutW, int OutH) : FOutW(OutW), FOutH(OutH) {
    // Slack after the picture: swscale's vector paths may write a few pixels past a row's end.
    FRgb.assign(size_t(OutW) * OutH * 3 + Slack, 0);
  }
  ~TFitter() { sws_freeContext(FSws); }

  // The frame's JPEG; empty when the picture cannot be converted or encoded.
  std::vector<uint8_t> Convert(const AVFrame* F) {
    if (!F || F->width <= 0 || F->height <= 0 || F->format < 0) return {};
    if (!Ready(F)) return {};
    const size_t pitch = size_t(FOutW) * 3;
    uint8_t* dst[4] = {FRgb.data() + size_t(FFit.Top) * pitch + size_t(FFit.Left) * 3, nullptr, nullptr, nullptr};
    int dstStride[4] = {static_cast<int>(pitch), 0, 0, 0};
    if (sws_scale(FSws, F->data, F->linesize, 0, F->height, dst, dstStride) <= 0) return {};
    // Whatever those vector paths wrote past the picture goes back to black.
    const int right = FFit.Left + FFit.Width;
    if (right < FOutW)
      for (int y = FFit.Top; y < FFit.Top + FFit.Height; ++y)
        std::memset(FRgb.data() + size_t(y) * pitch + size_t(right) * 3, 0, size_t(FOutW - right) * 3);
    std::fill(FRgb.begin() + ptrdiff_t(pitch) * FOutH, FRgb.end(), 0);
    return EncodeVidFrame(FRgb.data(), FOutW, FOutH, static_cast<int>(pitch));
  }

 private:
  static constexpr size_t Slack = 64 * 3;

  // The conversion for this frame's size and format; a change (a stream that switches its size)
  // fits the picture anew on a black background.
  bool Ready(const AVFrame* F) {
    if (FSws && F->width == FSrcW && F->height == FSrcH && F->format == FSrcFormat &&
        F->colorspace == FSpace && F->color_range == FRange)
      return true;
    FSrcW = -1;
    FFit = FitFrame(F->width, F->height, FOutW, FOutH);
    FSws = sws_getCachedContext(FSws, F->width, F->height, static_cast<AVPixelFormat>(F->format), FFit.Width,
                                FFit.Height, AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!FSws) return false;
    // The frame's own colour matrix and range (HD video uses another matrix than the default one).
    int* invTable = nullptr;
    int* table = nullptr;
    int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(FSws, &invTable, &srcRange, &table, &dstRange, &brightness, &contrast,
                                 &saturation) >= 0) {
      const int space = F->colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : F->colorspace;
      if (F->color_range == AVCOL_RANGE_JPEG) srcRange = 1;
      sws_setColorspaceDetails(FSws, sws_getCoefficients(space), srcRange, table, dstRange, brightness, contrast,
                               saturation);
    }
    std::fill(FRgb.begin(), FRgb.end(), 0);
    FSrcW = F->width;
    FSrcH = F->height;
    FSrcFormat = F->format;
    FSpace = F->colorspace;
    FRange = F->color_range;
    return true;
  }

  int FOutW, FOutH;
  std::vector<uint8_t> FRgb;
  SwsContext* FSws = nullptr;
  TFrameFit FFit;
  int FSrcW = -1, FSrcH = -1, FSrcFormat = -1;
  int FSpace = -1, FRange = -1;
};

}  // namespace

TFrameFit FitFrame(int SrcW, int SrcH, int OutW, int OutH) {
  TFrameFit f;
  if (SrcW <= 0 || SrcH <= 0 || OutW <= 0 || OutH <= 0) return f;
  if (SrcW == OutW && SrcH == OutH) {
    f.Width = OutW;
    f.Height = OutH;
  } else if (int64_t(OutW) * SrcH >= int64_t(SrcW) * OutH) {
    // The output is as wide or wider: full height, columns of black at the sides.
    f.Height = OutH;
    f.Width = static_cast<int>(std::clamp<int64_t>(DivRoundEven(int64_t(OutH) * SrcW, SrcH), 1, OutW));
  } else {
    f.Width = OutW;
    f.Height = static_cast<int>(std::clamp<int64_t>(DivRoundEven(int64_t(OutW) * SrcH, SrcW), 1, OutH));
  }
  f.Left = (OutW - f.Width) / 2;
  f.Top = (OutH - f.Height) / 2;
  return f;
}

TSampleGrabberCB::~TSampleGrabberCB() {
  Abort();
  StopWorkers();
  if (FWriter.IsOpen()) FWriter.Close();
}

bool TSampleGrabberCB::Prepare() {
  if (FinalWidth <= 0 || FinalHeight <= 0 || FinalWidth > int(VidMaxSide) || FinalHeight > int(VidMaxSide))
    return false;
  if (!FWriter.Create(OutFileName, static_cast<uint32_t>(FinalWidth), static_cast<uint32_t>(FinalHeight), FrameMicro)) {
    FWriteErrno.store(FWriter.Errno());
    return false;
  }
  FFileSize.store(static_cast<int64_t>(FWriter.BytesWritten()));
  int n = Workers > 0 ? Workers : static_cast<int>(std::thread::hardware_concurrency());
  n = std::clamp(n, 1, 8);
  FMaxJobs = size_t(n) * 2;
  FRunning = true;
  for (int i = 0; i < n; ++i) FThreads.emplace_back([this] { WorkerLoop(); });
  return true;
}

bool TSampleGrabberCB::BufferCB(const AVFrame* Frame) {
  FCountCalls.fetch_add(1);
  AVFrame* copy = av_frame_clone(Frame);  // a new reference to the same picture, not a copy of it
  if (!copy) return !FAborted.load();     // a picture that cannot be kept is skipped
  std::unique_lock<std::mutex> l(FLock);
  FSpaceFree.wait(l, [this] { return FAborted.load() || FJobs.size() < FMaxJobs; });
  if (FAborted.load() || !FRunning) {
    l.unlock();
    av_frame_free(&copy);
    return false;
  }
  FJobs.push_back({FNextSeq++, copy});
  l.unlock();
  FJobReady.notify_one();
  return true;
}

void TSampleGrabberCB::WorkerLoop() {
  TFitter fitter(FinalWidth, FinalHeight);
  for (;;) {
    TJob job{};
    {
      std::unique_lock<std::mutex> l(FLock);
      FJobReady.wait(l, [this] { return FAborted.load() || FClosing || !FJobs.empty(); });
      if (FAborted.load()) return;
      if (FJobs.empty()) return;  // closing and nothing left
      job = FJobs.front();
      FJobs.pop_front();
    }
    FSpaceFree.notify_all();
    std::vector<uint8_t> jpeg = fitter.Convert(job.Frame);
    av_frame_free(&job.Frame);
    Deliver(job.Seq, std::move(jpeg));
  }
}

void TSampleGrabberCB::Deliver(uint64_t Seq, std::vector<uint8_t> Jpeg) {
  {
    std::lock_guard<std::mutex> g(FLock);
    if (FAborted.load()) return;
    FDone.emplace(Seq, std::move(Jpeg));
    // Records go out in stream order: whoever brings the next one writes all that are ready.
    while (!FDone.empty() && FDone.begin()->first == FNextWrite) {
      std::vector<uint8_t> rec = std::move(FDone.begin()->second);
      FDone.erase(FDone.begin());
      ++FNextWrite;
      if (rec.empty()) continue;  // a picture that could not be converted is skipped
      if (!FWriter.Append(rec.data(), rec.size())) {
        FWriteErrno.store(FWriter.Errno());
        FWriteFailed.store(true);
        FAborted.store(true);
        break;
      }
      FCountSaved.fetch_add(1);
      FFileSize.store(static_cast<int64_t>(FWriter.BytesWritten()));
    }
  }
  FSpaceFree.notify_all();
  if (FAborted.load()) FJobReady.notify_all();
}

bool TSampleGrabberCB::Flush() {
  {
    std::unique_lock<std::mutex> l(FLock);
    FClosing = true;
    FJobReady.notify_all();
    FSpaceFree.wait(l, [this] { return FAborted.load() || FNextWrite == FNextSeq; });
  }
  StopWorkers();
  return !FAborted.load() && !FWriteFailed.load();
}

void TSampleGrabberCB::Abort() {
  {
    std::lock_guard<std::mutex> g(FLock);
    FAborted.store(true);
  }
  FJobReady.notify_all();
  FSpaceFree.notify_all();
}

void TSampleGrabberCB::StopWorkers() {
  {
    std::lock_guard<std::mutex> g(FLock);
    FClosing = true;
    FRunning = false;
  }
  FJobReady.notify_all();
  for (std::thread& t : FThreads)
    if (t.joinable()) t.join();
  FThreads.clear();
  std::lock_guard<std::mutex> g(FLock);
  for (TJob& j : FJobs) av_frame_free(&j.Frame);
  FJobs.clear();
  FDone.clear();
}

bool TSampleGrabberCB::Close() {
  StopWorkers();
  if (!FWriter.IsOpen()) return false;
  const bool closed = FWriter.Close();
  if (!closed && !FWriteErrno.load()) FWriteErrno.store(FWriter.Errno());
  return closed && !FWriteFailed.load();
}
