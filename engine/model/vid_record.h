#pragma once
// TVid, one video display of the video manager, and the manager as the scene reaches it. The manager
// itself (cVideo, with its decoding threads) lives above the engine; the scene plays its displays
// through this interface and the global Video, which the shell sets.
//
// Threads: UpdateTimer runs on the timer thread; everything else on the window thread. The scene
// keeps a display's video by identifier and looks the record up when it reads it.
#include <cstdint>
#include <string>

#include "base/bitmap.h"
#include "engine/model/records.h"

class TVideoTh;

struct TVid {
  std::string FileName;     // the ".vid" file
  uint32_t ID = 0;          // drawn from a counter, unique among the live records
  uint32_t Texture = 0;     // the display's texture; the display deletes it
  bool Play = false;        // frames are uploaded
  bool _AutoPlay = false;   // starts playing when its frames are first ready
  bool _LoopPlay = false;   // plays on after the end of the video
  int32_t Width = 0;        // frame size, pixels
  int32_t Height = 0;
  int32_t OffsetX = 0;      // texture border round the video: Width div 64
  int32_t OffsetY = 0;      // Height div 36
  TVideoTh* VideoTh = nullptr;  // the decoding thread; nullptr once it was told to stop or has ended
  int64_t StartTime = 0;    // tick at which the current play started (shifted by pauses)
  double FrameTime = 0.0;   // seconds per frame
  uint32_t MicroSec = 0;    // microseconds per frame, as the file gives it
  int64_t FrameCount = 0;   // frames uploaded since StartTime
  int64_t FrameTotal = 0;   // the header's frame count
  bool Pause = false;
  int64_t PauseTime = 0;    // tick at which the pause began
  TBitmap24 DefScreen;      // the still picture, an owned copy
};

class IVideoManager {
 public:
  virtual ~IVideoManager() = default;

  virtual void Init() = 0;         // after creation: the time base from UpdateRate
  virtual void UpdateTimer() = 0;  // one update tick; timer thread
  virtual void Update() = 0;       // once per drawn frame, context current: uploads due frames
  virtual void Draw() = 0;
  virtual bool PauseSys() const = 0;
  virtual void SetPauseSys(bool Value) = 0;

  // Starts a video display: its texture (the still picture round the video), its decoding thread.
  // nullptr when the file does not exist or cannot be played (the user is told why); context current.
  virtual PVid Add(const std::string& VideoFile, const TBitmap24& StillBmp, bool AutoPlay, bool LoopPlay) = 0;
  // true: plays from now on (the frames already decoded first); false: stops, rewinds, shows the still.
  virtual void ControlPlay(bool Value, uint32_t VideoID) = 0;
  // true pauses, false resumes.
  virtual void ControlPause(bool Value, uint32_t VideoID) = 0;
  // Stops a display's video for good; the record goes when its thread has ended.
  virtual void DeleteObject(uint32_t VideoID) = 0;
  // The live record with that identifier, nullptr for none (or one that was deleted).
  virtual PVid FindVid(uint32_t VideoID) const = 0;
};

// The video manager of the program; nullptr while there is none (displays then show no video).
extern IVideoManager* Video;
