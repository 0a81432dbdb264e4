#pragma once
// The video converter: one thread per conversion turns an ordinary video file into a ".vid" file.
// A streaming thread decodes the video through FFmpeg and hands each picture to the frame sink
// (TSampleGrabberCB); the converter thread reports the input's properties once decoding runs, the
// progress every 250 ms, the totals at the end, and ends with one WM_CONVERTDONE.
//
// The file is written beside the target under a temporary name and renamed over it only when the
// whole video is in: a cancelled or failed conversion leaves an existing file of that name as it was.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/window_messages.h"

// Posted to MsgHandle: progress (wparam bytes written so far, lparam pictures decoded) and the end
// (wparam 1 when the video was converted completely, else 0; lparam the error code, 0 when cancelled).
constexpr uint32_t WM_CONVERTPROGRESS = WM_USER + 1;
constexpr uint32_t WM_CONVERTDONE = WM_USER + 2;

// Error codes of the end message. The others of the range -1..-22 have no counterpart here.
enum : int {
  ConvInputMissing = -1,      // the input file does not exist (nothing else happens)
  ConvNoRgbConversion = -7,   // the picture cannot be converted into 24-bit RGB at the output size
  ConvNotMedia = -8,          // FFmpeg does not open the file as a media file
  ConvNoVideo = -9,           // no video stream, or no decoder for it
  ConvNoPictureSize = -18,    // the video stream gives no picture size
  ConvNoParameters = -19,     // the file's streams cannot be read
  ConvCannotStart = -22,      // the decoding objects cannot be made (memory)
  ConvCannotCreate = -23,     // the output file cannot be created
  ConvCannotWrite = -24,      // writing, closing or renaming the output file failed
  ConvOutputIsInput = -25,    // the output file is the input file
};

namespace VidCreaThread {
// Properties of the input video.
struct TVideoInfo {
  int64_t FrameCount = 0;   // frames of the input; 0 when unknown
  int64_t Duration = 0;     // milliseconds
  int ImageWidth = 0;
  int ImageHeight = 0;
  int BitDepth = 0;         // of the decoded pictures handed over (24)
  uint32_t FrameMicro = 0;  // microseconds per frame; 0 when unknown
  double FrameRate = 0;     // frames per second; 0 when the frame duration is unknown
  int64_t ImageLength = 0;  // bytes of one decoded 24-bit picture, rows padded to 4 bytes
};
}  // namespace VidCreaThread

class TDSvidcreaTh {
 public:
  using TOnStarted = std::function<void(const VidCreaThread::TVideoInfo&)>;
  using TOnCompleted = std::function<void(int64_t FileSize, int64_t FrameCount)>;

  // Window thread. The events run on the window thread, as posted messages do.
  TDSvidcreaTh();
  // Cancels a conversion that still runs and waits for its end (the partial file is removed).
  ~TDSvidcreaTh();
  TDSvidcreaTh(const TDSvidcreaTh&) = delete;
  TDSvidcreaTh& operator=(const TDSvidcreaTh&) = delete;

  // Settings, before Start.
  uint64_t MsgHandle = 0;  // the window that receives WM_CONVERTPROGRESS and WM_CONVERTDONE
  std::string InVideoFile;
  std::string OutFileName;
  int FinalWidth = 1280;
  int FinalHeight = 720;
  int Workers = 0;  // fitting and encoding threads; 0: by the machine
  TOnStarted OnStarted;
  TOnCompleted OnCompleted;

  void Start();
  // Any thread: ends the conversion as cancelled unless it has already completed.
  void Cancel();
  // The thread has posted its end message.
  bool Ended() const { return FEnded.load(); }
  // After ConvCannotCreate or ConvCannotWrite: why the output file could not be made or written.
  int WriteErrno() const { return LWriteErrno.load(); }

 private:
  class THandOff;
  void Execute();
  int Convert(std::string& TempFile);
  void DoStarted();
  void DoCompleted(int64_t FileSize, int64_t FrameCount);

  std::thread FThread;
  THandOff* FHandOff = nullptr;  // hidden target on the window thread that runs the events
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> LFinished{false};
  std::atomic<bool> FEnded{false};
  std::mutex FWaitLock;
  std::condition_variable FWake;  // the progress loop's pause, cut short by the end or a cancel
  int LErrorCode = 0;
  std::atomic<int> LWriteErrno{0};
  VidCreaThread::TVideoInfo LVideoInfo;
  int64_t FDoneSize = 0, FDoneFrames = 0;
};
