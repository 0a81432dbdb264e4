#pragma once
// The converter's frame sink: every decoded picture is fitted into the output size on black, encoded
// as a ".vid" frame (JPEG, quality 98, upside down with red and blue exchanged) and appended to the
// file in stream order. Fitting and encoding run on a few worker threads at once; the records are
// still written one after the other in the order the pictures came.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "video/vid_file.h"

struct AVFrame;

// Where a picture of SrcW x SrcH goes in an output of OutW x OutH: the largest size of the same
// aspect that fits (the free side rounded half to even, never below 1 pixel), centred; Left columns
// and Top rows of black precede it in the upright picture.
struct TFrameFit {
  int Width = 0;
  int Height = 0;
  int Left = 0;
  int Top = 0;
};
TFrameFit FitFrame(int SrcW, int SrcH, int OutW, int OutH);

class TSampleGrabberCB {
 public:
  TSampleGrabberCB() = default;
  ~TSampleGrabberCB();  // aborts what is still queued and closes the file
  TSampleGrabberCB(const TSampleGrabberCB&) = delete;
  TSampleGrabberCB& operator=(const TSampleGrabberCB&) = delete;

  // Settings, before Prepare.
  std::string OutFileName;
  int FinalWidth = 1280;
  int FinalHeight = 720;
  uint32_t FrameMicro = 0;  // microseconds per frame for the header
  int Workers = 0;          // fitting and encoding threads; 0: by the machine

  // Creates the file (replacing one of that name), writes the header with count 0 and starts the
  // workers. False when the file cannot be made.
  bool Prepare();

  // Streaming thread, once per decoded picture, in order. Waits while the workers are busy; false when
  // writing has failed or Abort was called, so the decoding should end.
  bool BufferCB(const AVFrame* Frame);

  // Waits until every picture handed over is in the file; false when a write failed or on Abort.
  bool Flush();
  // Any thread: drops what is still queued and releases every wait.
  void Abort();
  // Writes the frame count into the header and closes the file; false when any write failed.
  bool Close();

  bool WriteFailed() const { return FWriteFailed.load(); }
  int WriteErrno() const { return FWriteErrno.load(); }  // why creating or writing the file failed
  int64_t CountCalls() const { return FCountCalls.load(); }
  int64_t CountSaved() const { return FCountSaved.load(); }
  int64_t FileSize() const { return FFileSize.load(); }

 private:
  struct TJob {
    uint64_t Seq;
    AVFrame* Frame;
  };
  void WorkerLoop();
  void Deliver(uint64_t Seq, std::vector<uint8_t> Jpeg);
  void StopWorkers();

  TVidWriter FWriter;
  std::mutex FLock;
  std::condition_variable FJobReady;   // workers wait for work
  std::condition_variable FSpaceFree;  // the streaming thread waits for room; Flush for the end
  std::deque<TJob> FJobs;
  size_t FMaxJobs = 2;
  uint64_t FNextSeq = 0;    // number of the next picture handed over
  uint64_t FNextWrite = 0;  // number of the next record to append
  std::map<uint64_t, std::vector<uint8_t>> FDone;  // encoded out of order, waiting for their turn
  bool FRunning = false;  // workers take pictures
  bool FClosing = false;
  std::atomic<bool> FAborted{false};
  std::atomic<bool> FWriteFailed{false};
  std::atomic<int> FWriteErrno{0};
  std::vector<std::thread> FThreads;

  std::atomic<int64_t> FCountCalls{0};
  std::atomic<int64_t> FCountSaved{0};
  std::atomic<int64_t> FFileSize{0};
};
