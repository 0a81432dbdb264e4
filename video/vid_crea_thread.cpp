#include "video/vid_crea_thread.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "video/media_source.h"
#include "video/sample_grabber.h"
#include "video/temp_file.h"
#include "video/vid_file.h"

namespace fs = std::filesystem;

namespace {

enum : uint32_t { HandOffStarted = 1, HandOffCompleted = 2 };

// The same file by any name (links, "." and ".." included); a target that does not exist yet is none.
bool SameFile(const std::string& A, const std::string& B) {
  std::error_code ec;
  return fs::exists(B, ec) && fs::equivalent(A, B, ec);
}

}  // namespace

// Runs the thread's events on the window thread: the thread posts, the window thread's message loop
// delivers. Nothing waits for the handler, so a stop can never hang on it; messages still arrive in the
// order they were posted, so the events come before the end message.
class TDSvidcreaTh::THandOff : public TMessageTarget {
 public:
  explicit THandOff(TDSvidcreaTh& Owner) : FOwner(Owner) {}
  void HandleMessage(uint32_t msg, intptr_t, intptr_t) override {
    if (msg == HandOffStarted && FOwner.OnStarted) FOwner.OnStarted(FOwner.LVideoInfo);
    if (msg == HandOffCompleted && FOwner.OnCompleted) FOwner.OnCompleted(FOwner.FDoneSize, FOwner.FDoneFrames);
  }

 private:
  TDSvidcreaTh& FOwner;
};

TDSvidcreaTh::TDSvidcreaTh() : FHandOff(new THandOff(*this)) {}

TDSvidcreaTh::~TDSvidcreaTh() {
  Cancel();
  if (FThread.joinable()) FThread.join();
  delete FHandOff;  // events posted and not delivered yet go nowhere
}

void TDSvidcreaTh::Start() {
  if (FThread.joinable()) return;
  FThread = std::thread([this] { Execute(); });
}

void TDSvidcreaTh::Cancel() {
  {
    std::lock_guard<std::mutex> g(FWaitLock);
    FTerminated.store(true);
  }
  FWake.notify_all();
}

void TDSvidcreaTh::DoStarted() { PostToHandle(FHandOff->Handle(), HandOffStarted); }

void TDSvidcreaTh::DoCompleted(int64_t FileSize, int64_t FrameCount) {
  FDoneSize = FileSize;
  FDoneFrames = FrameCount;
  PostToHandle(FHandOff->Handle(), HandOffCompleted);
}

void TDSvidcreaTh::Execute() {
  std::string temp;
  LErrorCode = Convert(temp);
  if (!temp.empty()) std::remove(temp.c_str());
  const bool finished = LFinished.load();
  // The end message is the thread's last act, also after a failure.
  if (MsgHandle != 0) PostToHandle(MsgHandle, WM_CONVERTDONE, finished ? 1 : 0, LErrorCode);
  FEnded.store(true);
}

int TDSvidcreaTh::Convert(std::string& TempFile) {
  std::error_code ec;
  if (InVideoFile.empty() || !fs::exists(InVideoFile, ec)) return ConvInputMissing;
  // Writing over the input would replace the video being read.
  if (SameFile(InVideoFile, OutFileName)) return ConvOutputIsInput;
  if (FinalWidth <= 0 || FinalHeight <= 0 || FinalWidth > int(VidMaxSide) || FinalHeight > int(VidMaxSide))
    return ConvNoRgbConversion;

  TMediaSource source;
  switch (source.Open(InVideoFile, &FTerminated)) {
    case TMediaSource::TOpen::Ok: break;
    case TMediaSource::TOpen::NotMedia: return ConvNotMedia;
    case TMediaSource::TOpen::NoParameters: return ConvNoParameters;
    case TMediaSource::TOpen::NoVideo: return ConvNoVideo;
    case TMediaSource::TOpen::NoPictureSize: return ConvNoPictureSize;
    case TMediaSource::TOpen::NoMemory: return ConvCannotStart;
    case TMediaSource::TOpen::Stopped: return 0;
  }
  const TMediaInfo& mi = source.Info();
  if (mi.PixelFormat >= 0 && !sws_isSupportedInput(static_cast<AVPixelFormat>(mi.PixelFormat)))
    return ConvNoRgbConversion;

  LVideoInfo.FrameCount = mi.FrameCount;
  LVideoInfo.Duration = mi.Duration100ns / 10'000;
  LVideoInfo.ImageWidth = mi.Width;
  LVideoInfo.ImageHeight = mi.Height;
  LVideoInfo.BitDepth = 24;
  LVideoInfo.FrameMicro = static_cast<uint32_t>(
      std::min<int64_t>(mi.FrameDuration100ns / 10, std::numeric_limits<uint32_t>::max()));
  LVideoInfo.FrameRate = mi.FrameDuration100ns > 0 ? 1.0 / (mi.FrameDuration100ns / 10'000'000.0) : 0.0;
  LVideoInfo.ImageLength = (int64_t(mi.Width) * 3 + 3) / 4 * 4 * mi.Height;

  TempFile = MakeTempBeside(OutFileName);
  if (TempFile.empty()) {
    LWriteErrno.store(errno);
    return ConvCannotCreate;
  }
  TSampleGrabberCB grabber;
  grabber.OutFileName = TempFile;
  grabber.FinalWidth = FinalWidth;
  grabber.FinalHeight = FinalHeight;
  grabber.FrameMicro = LVideoInfo.FrameMicro;
  grabber.Workers = Workers;
  if (!grabber.Prepare()) {
    LWriteErrno.store(grabber.WriteErrno());
    return ConvCannotCreate;
  }

  // The streaming thread: decoding as fast as the machine allows, every picture into the sink.
  std::atomic<bool> streamEnded{false};
  std::thread streaming([&] {
    const auto r = source.Run([&grabber](const AVFrame* f) { return grabber.BufferCB(f); });
    if (r == TMediaSource::TRun::Complete && grabber.Flush()) LFinished.store(true);
    {
      std::lock_guard<std::mutex> g(FWaitLock);
      streamEnded.store(true);
    }
    FWake.notify_all();
  });
  DoStarted();
  // Only the reporting runs at the lowest priority; decoding and encoding keep theirs.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 19);

  // Progress every 250 ms until the video is complete or the conversion is cancelled.
  bool shutdown = false;
  while (!shutdown && !FTerminated.load()) {
    if (MsgHandle != 0)
      PostToHandle(MsgHandle, WM_CONVERTPROGRESS, static_cast<intptr_t>(grabber.FileSize()),
                   static_cast<intptr_t>(grabber.CountCalls()));
    std::unique_lock<std::mutex> l(FWaitLock);
    FWake.wait_for(l, std::chrono::milliseconds(250), [&] { return FTerminated.load() || streamEnded.load(); });
    if (streamEnded.load()) shutdown = true;
  }
  if (!LFinished.load()) grabber.Abort();  // cancelled: releases the streaming thread wherever it waits
  streaming.join();

  if (LFinished.load()) {
    const int64_t size = grabber.FileSize();
    const int64_t saved = grabber.CountSaved();
    const bool closed = grabber.Close();
    if (closed && ReplaceTarget(TempFile, OutFileName)) {
      TempFile.clear();
      DoCompleted(size, saved);
      return 0;
    }
    LWriteErrno.store(closed ? errno : grabber.WriteErrno());
    LFinished.store(false);
    return ConvCannotWrite;
  }
  if (grabber.WriteFailed()) {
    grabber.Close();
    LWriteErrno.store(grabber.WriteErrno());
    return ConvCannotWrite;
  }
  return 0;
}
