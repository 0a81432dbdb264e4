#include "video/video_thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>

#include "video/vid_file.h"

namespace {

bool FileExists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::exists(name, ec);
}

// Why a file that exists could not be opened as a video: it cannot be opened at all, or its header
// is not usable.
TVideoThResult OpenFailure(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return VideoThCannotOpen;
  std::fclose(f);
  return VideoThNotAVideo;
}

// Decoders of the frames: one per thread, released on every way out.
struct TDecoder {
  void* Handle = VidDecoderNew();
  ~TDecoder() { VidDecoderFree(Handle); }
};

}  // namespace

bool ReadVideoHeader(const std::string& FileName, uint32_t& FrameCount, uint32_t& Width, uint32_t& Height,
                     uint32_t& MicroSec, double& Fps, std::string* Why) {
  FrameCount = Width = Height = MicroSec = 0;
  Fps = 0.0;
  if (!FileExists(FileName)) {
    if (Why) *Why = "the file does not exist";
    return false;
  }
  TVidReader r;
  if (!r.Open(FileName, Why)) return false;
  const TVidHeader& h = r.Header();
  FrameCount = h.FrameCount;
  Width = h.Width;
  Height = h.Height;
  MicroSec = h.MicroSecPerFrame;
  Fps = VidFrameRate(h);
  return true;
}

TVideoTh::TVideoTh(uint32_t VideoID) : LVideoID(VideoID) {}

TVideoTh::~TVideoTh() {
  Terminate();
  WaitFor();
}

bool TVideoTh::Start() {
  if (FStarted.exchange(true)) return false;
  try {
    FThread = std::thread([this] { Execute(); });
  } catch (const std::system_error&) {
    FStarted.store(false);
    return false;
  }
  return true;
}

bool TVideoTh::RunHere() {
  if (FStarted.exchange(true)) return false;
  Execute();
  return true;
}

void TVideoTh::Terminate() {
  FStop.Stop();
  // The thread may wait for a free slot under the data lock: wake it there.
  { std::lock_guard<std::mutex> g(LDataLock); }
  FSpace.notify_all();
}

void TVideoTh::WaitFor() {
  if (FThread.joinable() && FThread.get_id() != std::this_thread::get_id()) FThread.join();
}

std::string TVideoTh::Why() const {
  std::lock_guard<std::mutex> g(LInfoLock);
  return FWhy;
}

TVideoInfo TVideoTh::GetInfo() const {
  std::lock_guard<std::mutex> g(LInfoLock);
  return LVideoInfo;
}

int TVideoTh::FillCount() const {
  std::lock_guard<std::mutex> g(LDataLock);
  return LFillCount;
}

bool TVideoTh::GetFrame(std::vector<uint8_t>& Frame) {
  {
    std::lock_guard<std::mutex> g(LDataLock);
    if (LReadIndex == LWriteIndex) return false;
    TSlot& s = LBuffer[LReadIndex];
    if (!s.Filled) return false;
    if (s.Picture) {
      // The frame changes hands instead of being copied: the caller's block becomes the slot's.
      if (Frame.size() != s.Data.size()) Frame.resize(s.Data.size());
      Frame.swap(s.Data);
    } else {
      Frame.clear();
    }
    s.Filled = false;
    --LFillCount;
    LReadIndex = (LReadIndex + 1) % VideoRingSlots;
  }
  FSpace.notify_all();
  return true;
}

void TVideoTh::ResetVideo() {
  {
    std::lock_guard<std::mutex> g(LDataLock);
    LReqReset = true;
    LFillCount = 0;
    LReadIndex = 0;
    LWriteIndex = 0;
    for (TSlot& s : LBuffer) s.Filled = false;
    ++FResetCount;
  }
  FSpace.notify_all();
}

void TVideoTh::DoVideoLoaded() {
  if (!OnVideoLoaded || SyncHandle == 0) return;
  TVideoLoadedUI ui(this, LVideoID);
  ui.Synchronize(SyncHandle, FStop);
}

void TVideoTh::DoVideoEnd() {
  if (!OnVideoEnd || SyncHandle == 0) return;
  TVideoEndUI ui(this, LVideoID);
  ui.Synchronize(SyncHandle, FStop);
}

void TVideoLoadedUI::SyncExecute() {
  if (FSender && FSender->OnVideoLoaded) FSender->OnVideoLoaded(FVideoID);
}

void TVideoEndUI::SyncExecute() {
  if (FSender && FSender->OnVideoEnd) FSender->OnVideoEnd(FVideoID);
}

void TVideoTh::Execute() {
  if (BelowNormalPriority) {
    // One step below the process's priority, for this thread only.
    const pid_t tid = static_cast<pid_t>(::syscall(SYS_gettid));
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (errno == 0) ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice + 1);
  }
  const intptr_t result = Run();
  FResult.store(result);
  FFinished.store(true);
  // The last act: after this the manager may free everything the thread was given.
  if (MsgHandle != 0) PostToHandle(MsgHandle, WM_VIDEOTHREADDONE, static_cast<intptr_t>(LVideoID), result);
}

intptr_t TVideoTh::Run() {
  auto fail = [this](TVideoThResult r, const std::string& why) {
    std::lock_guard<std::mutex> g(LInfoLock);
    FWhy = why;
    return r;
  };
  if (!FileExists(VideoFile)) return fail(VideoThMissing, "the file does not exist");
  TVidReader reader;
  std::string why;
  if (!reader.Open(VideoFile, &why)) return fail(OpenFailure(VideoFile), why);
  const TVidHeader head = reader.Header();
  {
    std::lock_guard<std::mutex> g(LInfoLock);
    LVideoInfo = TVideoInfo{LVideoID, true, head.FrameCount, head.Width, head.Height, head.MicroSecPerFrame,
                            VidFrameRate(head)};
  }
  const uint64_t pixels = uint64_t(head.Width) * head.Height;
  if (pixels > VideoMaxFramePixels) return fail(VideoThNotAVideo, "its frames are too large to be played");
  const size_t frameBytes = size_t(pixels) * 3;
  try {
    std::lock_guard<std::mutex> g(LDataLock);
    for (TSlot& s : LBuffer) {
      s.Data.assign(frameBytes, 0);
      s.Filled = false;
    }
  } catch (const std::bad_alloc&) {
    return fail(VideoThNotAVideo, "there is not enough memory for its frames");
  }

  TDecoder decoder;
  if (!decoder.Handle) return fail(VideoThNoFrame, "no frame decoder can be had");
  std::vector<uint8_t> jpeg;
  bool pictureSeen = false;  // some record of the file has decoded: it has something to show
  auto rewind = [&] {
    LLastFrame = 0;
    std::lock_guard<std::mutex> g(LDataLock);
    LReqReset = false;
    return reader.Rewind();
  };

  intptr_t result = VideoThTerminated;
  while (!FStop.Stopped()) {
    int fill = 0, write = 0;
    uint8_t* block = nullptr;
    uint64_t resets = 0;
    bool reset = false;
    {
      std::unique_lock<std::mutex> lk(LDataLock);
      auto canGoOn = [&] { return FStop.Stopped() || LFillCount < VideoRingFill || LReqReset || !Notified; };
      if (!canGoOn()) {
        if (Pace) {
          lk.unlock();
          Pace(TVideoThStep::RingFull);
          continue;
        }
        FSpace.wait(lk, canGoOn);
      }
      if (FStop.Stopped()) break;
      reset = LReqReset;
      fill = LFillCount;
      write = LWriteIndex;
      block = LBuffer[write].Data.data();
      resets = FResetCount;
    }
    // After a reset the next frame shown is the first of the file.
    if (reset && !rewind()) {
      result = fail(VideoThNoFrame, "the file cannot be read again from its start");
      break;
    }
    if (fill >= VideoRingFill) {
      if (!Notified) {
        Notified = true;
        DoVideoLoaded();
      }
      continue;
    }

    const TVidReader::TRead r = reader.Next(jpeg);
    if (r == TVidReader::TRead::Frame) {
      ++LLastFrame;
      // A record that is not a JPEG of the header's size still takes its frame's time.
      const bool picture = DecodeVidFrame(decoder.Handle, jpeg.data(), jpeg.size(), head.Width, head.Height, block);
      pictureSeen = pictureSeen || picture;
      if (Pace) Pace(TVideoThStep::FrameDecoded);
      std::lock_guard<std::mutex> g(LDataLock);
      if (resets != FResetCount) {
        // A reset during the decode emptied the ring: the frame is dropped, and the file is read
        // again from its start even if this pass had already rewound for the reset. The video has
        // not ended: what follows is its first frame.
        LReqReset = true;
        continue;
      }
      LBuffer[write].Filled = true;
      LBuffer[write].Picture = picture;
      ++LFillCount;
      LWriteIndex = (write + 1) % VideoRingSlots;
      if (picture) FDecoded.fetch_add(1, std::memory_order_relaxed);
    }
    const bool endOfVideo =
        r != TVidReader::TRead::Frame || (head.FrameCount != 0 && LLastFrame >= head.FrameCount);
    if (endOfVideo) {
      // The end of the file, and not one picture decoded since the start: nothing will ever show. A
      // video that has shown one plays on, whatever its other records hold.
      if (!pictureSeen) {
        result = fail(VideoThNoFrame, "it holds no frame that can be shown");
        break;
      }
      DoVideoEnd();
      if (!rewind()) {
        result = fail(VideoThNoFrame, "the file cannot be read again from its start");
        break;
      }
    }
  }

  std::lock_guard<std::mutex> g(LDataLock);
  for (TSlot& s : LBuffer) {
    s.Filled = false;
    std::vector<uint8_t>().swap(s.Data);
  }
  LFillCount = 0;
  LReadIndex = LWriteIndex = 0;
  return result;
}
