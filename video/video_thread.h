#pragma once
// TVideoTh: the decoding thread of one video display. It reads the display's ".vid" file record by
// record, decodes each frame with TurboJPEG into a ring of ten slots (at most nine filled) and loops
// over the file while it runs. The video manager takes one frame per display per drawn frame.
//
// The file is outside input: its header and records are checked (vid_file.h). A record that does not
// decode to the header's size is a frame without a picture: the display keeps the previous one for
// its time. A file none of whose records ever decodes ends the thread.
// Events (loaded, end of the video) reach the window thread through hand-offs that a stop releases;
// the end message WM_VIDEOTHREADDONE is the thread's last act.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <condition_variable>
#include <string>
#include <thread>
#include <vector>

#include "platform/window_messages.h"
#include "video/id_sync.h"

// Posted to the thread's message window when it ends: wparam the video identifier, lparam a result.
constexpr uint32_t WM_VIDEOTHREADDONE = WM_USER + 1;

enum TVideoThResult : intptr_t {
  VideoThTerminated = 0,   // ran until it was told to stop
  VideoThMissing = 1,      // the file does not exist
  VideoThCannotOpen = 2,   // the file cannot be opened
  VideoThNotAVideo = 3,    // its header is not that of a video this program can play
  VideoThNoFrame = 4,      // no frame of the file can be read and decoded
};

// Frames larger than this are not played: ten of them stay in memory per display.
inline constexpr uint64_t VideoMaxFramePixels = 3840ull * 2160ull;
inline constexpr int VideoRingSlots = 10;
inline constexpr int VideoRingFill = VideoRingSlots - 1;  // slots filled at most

struct TVideoInfo {
  uint32_t VideoID = 0;
  bool Loaded = false;  // the header was read
  uint32_t TotalFrames = 0;
  uint32_t FrameWidth = 0;
  uint32_t FrameHeight = 0;
  uint32_t MicroSec = 0;
  double Fps = 0.0;     // 0 when MicroSec is 0
};

using TOnVideoLoaded = std::function<void(uint32_t VideoID)>;
using TOnVideoEnd = std::function<void(uint32_t VideoID)>;

// Where a loop run by RunHere hands control to its driver.
enum class TVideoThStep {
  RingFull,      // where a thread of its own would wait for a free slot
  FrameDecoded,  // a record was decoded (or found to hold no picture) and is about to be stored
};

class TVideoTh {
 public:
  explicit TVideoTh(uint32_t VideoID);
  // Terminates and waits for the thread.
  ~TVideoTh();
  TVideoTh(const TVideoTh&) = delete;
  TVideoTh& operator=(const TVideoTh&) = delete;

  // Set before Start. The events run on the window thread of SyncHandle (no window: no events); the
  // end message goes to MsgHandle (0: none).
  std::string VideoFile;
  uint64_t MsgHandle = 0;
  uint64_t SyncHandle = 0;
  TOnVideoLoaded OnVideoLoaded;
  TOnVideoEnd OnVideoEnd;
  bool BelowNormalPriority = false;

  // False when no thread can be had (nothing runs, no end message comes).
  bool Start();
  // Runs the decoding loop on the calling thread instead, stepped by Pace: at RingFull it must take a
  // frame, reset or terminate, or the loop comes back at once. SyncHandle stays 0 (no events): a
  // hand-off would wait for this very thread. False when it was started already.
  std::function<void(TVideoThStep)> Pace;
  bool RunHere();
  // Asks the loop to stop and releases a hand-off the thread is waiting in; returns at once.
  void Terminate();
  // Waits until the thread has ended (after its end message).
  void WaitFor();
  bool Finished() const { return FFinished.load(); }
  // The thread's result once it has finished; its explanation for a file it could not play.
  intptr_t Result() const { return FResult.load(); }
  std::string Why() const;

  uint32_t VideoID() const { return LVideoID; }
  TVideoInfo GetInfo() const;
  // The next frame into Frame (rows bottom first, red, green, blue); false when none is ready. Frame
  // comes back empty for a frame whose record holds no picture: the previous picture stays for its
  // time. Frame's own block goes into the ring in exchange, so a caller that keeps passing the same
  // vector costs neither an allocation nor a copy.
  bool GetFrame(std::vector<uint8_t>& Frame);
  // Empties the ring; the thread goes on from the first frame of the file.
  void ResetVideo();
  int FillCount() const;
  // Pictures decoded into the ring since the start.
  uint64_t FramesDecoded() const { return FDecoded.load(); }

 private:
  void Execute();
  intptr_t Run();
  void DoVideoLoaded();
  void DoVideoEnd();

  struct TSlot {
    std::vector<uint8_t> Data;
    bool Filled = false;
    bool Picture = false;  // Data holds the frame's picture
  };

  const uint32_t LVideoID;
  mutable std::mutex LInfoLock;
  TVideoInfo LVideoInfo;
  mutable std::mutex LDataLock;
  std::condition_variable FSpace;  // a slot came free, a reset or a stop
  TSlot LBuffer[VideoRingSlots];
  int LFillCount = 0;
  int LWriteIndex = 0;
  int LReadIndex = 0;
  bool LReqReset = false;
  uint64_t FResetCount = 0;  // resets so far: a frame decoded across one is dropped
  bool Notified = false;     // thread only
  uint32_t LLastFrame = 0;   // thread only: records read since the last rewind
  std::string FWhy;          // guarded by LInfoLock

  TStopSignal FStop;
  std::thread FThread;
  std::atomic<bool> FStarted{false};
  std::atomic<bool> FFinished{false};
  std::atomic<intptr_t> FResult{VideoThTerminated};
  std::atomic<uint64_t> FDecoded{0};
};

// The hand-offs of the decoding thread's two events.
class TVideoLoadedUI : public TIdSync {
 public:
  TVideoLoadedUI(TVideoTh* Sender, uint32_t VideoID) : FSender(Sender), FVideoID(VideoID) {}
  void SyncExecute() override;

 private:
  TVideoTh* FSender;
  uint32_t FVideoID;
};

class TVideoEndUI : public TIdSync {
 public:
  TVideoEndUI(TVideoTh* Sender, uint32_t VideoID) : FSender(Sender), FVideoID(VideoID) {}
  void SyncExecute() override;

 private:
  TVideoTh* FSender;
  uint32_t FVideoID;
};

// The header of a ".vid" file, for a display before its thread starts. All outputs 0 and false when
// the file does not exist or its header cannot be used (Why says which, when given).
bool ReadVideoHeader(const std::string& FileName, uint32_t& FrameCount, uint32_t& Width, uint32_t& Height,
                     uint32_t& MicroSec, double& Fps, std::string* Why = nullptr);
