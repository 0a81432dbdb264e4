#pragma once
// cVideo: the videos of the scene's video displays. For each display that shows a video it makes the
// display's texture and starts a decoding thread; it counts time in update ticks on the timer thread
// and, once per drawn frame, uploads at most one due frame per playing display.
//
// Threads: UpdateTimer runs on the timer thread and touches only the tick counter; everything else,
// the threads' events and end messages included, runs on the window thread. GL work happens only in
// Add and Update, which the shell calls with the view's context current; a still picture that an
// event or a stop asks for is drawn into its texture in the next Update.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/model/list.h"
#include "engine/model/vid_record.h"
#include "video/id_sync.h"
#include "video/video_thread.h"

class cVideo : public IVideoManager {
 public:
  cVideo();
  // Stops every thread and waits for them (each ends within one frame decode), then frees the records.
  ~cVideo() override;
  cVideo(const cVideo&) = delete;
  cVideo& operator=(const cVideo&) = delete;

  void Init() override;
  void UpdateTimer() override;
  void Update() override;
  void Draw() override {}
  bool PauseSys() const override { return FPauseSys.load(); }
  void SetPauseSys(bool Value) override { FPauseSys.store(Value); }

  PVid Add(const std::string& VideoFile, const TBitmap24& StillBmp, bool AutoPlay, bool LoopPlay) override;
  void ControlPlay(bool Value, uint32_t VideoID) override;
  void ControlPause(bool Value, uint32_t VideoID) override;
  void DeleteObject(uint32_t VideoID) override;
  PVid FindVid(uint32_t VideoID) const override;

  int64_t BaseCount() const { return FBaseCount.load(); }
  // Records held, those waiting for their thread's end included.
  int RecordCount() const { return static_cast<int>(FRecords.size()); }
  // Whether frame FrameCount of a play is due at the current tick.
  bool FrameDue(const TVid& Vid) const;
  // The hidden window of the manager: the threads' events and end messages arrive there.
  uint64_t WindowHandle() const { return FLocalHandle.Handle(); }

 private:
  struct TVidRec : TVid {
    std::unique_ptr<TVideoTh> Thread;  // owned until its end message, even once detached
    bool Detached = false;             // DeleteObject: the display let go of it
    bool StillPending = false;         // the still picture is drawn in the next Update
  };

  void VideoWndProc(uint32_t Msg, intptr_t WParam, intptr_t LParam);
  void VideoLoaded(uint32_t VideoID);
  void VideoEnd(uint32_t VideoID);
  void ShowStill(TVidRec& Rec);
  void StopAll();
  TVidRec* Live(uint32_t VideoID) const;  // not deleted, nullptr for none
  void Free(TVidRec* Rec);
  uint32_t NextId();

  TSyncWindow FLocalHandle;
  std::atomic<bool> FPauseSys{false};
  double FBaseTime = 0.0;
  uint32_t FRate = 100;  // update ticks per second of FBaseTime
  std::atomic<int64_t> FBaseCount{0};
  cList VidList;  // TVidRec, in the order of Add
  std::unordered_map<uint32_t, TVidRec*> FRecords;
  uint32_t FNextId = 0;
  std::vector<uint8_t> FFrame;  // the frame being uploaded, reused
};
