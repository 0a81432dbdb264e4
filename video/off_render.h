#pragma once
// cOffRender: records a camera route's animation into an AVI file, frame by frame, independent of the
// window's size and of real time. While it is active the scene is drawn into a framebuffer object of
// the recording size; after each drawn frame Capture reads the picture back and hands it to the
// encoder. The AVI holds one MPEG-4 part 2 video stream tagged XVID at RenderRate frames per second
// (libxvid, or FFmpeg's own mpeg4 encoder where libxvid is missing).
//
// The file is written beside its target under a temporary name and put in its place by Deactivate
// once it is complete: a failed or cancelled recording never touches a file that existed before.
//
// Window thread only, with the view's context current for Activate, BindFrame, Capture, Deactivate
// and the destructor of an active recorder. Start is atomic: a lap end may clear it from the thread
// that steps the route. Capture reads the picture back in the frame step and hands it to an encoding
// thread of the recorder's own (no GL), so that encoding one frame overlaps drawing the next; a
// write that fails there is reported by the next Capture and by Deactivate.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

// Results of Activate.
enum : int {
  OffRenderActivated = 1,
  OffRenderRefused = 0,          // a recorder is already active, or an FFmpeg error outside this list
  OffRenderBadFormat = -1,       // FFmpeg does not take the file as an AVI file
  OffRenderOpenNoMemory = -2,    // opening the file: out of memory
  OffRenderFileRead = -3,        // opening the file: an input/output error
  OffRenderFileOpen = -4,        // the file cannot be created (folder missing, no permission, ...)
  OffRenderNoHandler = -5,       // FFmpeg has no AVI muxer
  OffRenderNoFrameFormat = -6,   // the frame buffers or the pixel conversion cannot be made
  OffRenderNoStream = -7,        // the video stream cannot be created
  OffRenderNoCompressor = -8,    // the encoder is not in FFmpeg
  OffRenderCompressNoMemory = -9,
  OffRenderUnsupported = -10,    // the encoder refuses the size or the settings
  OffRenderStreamFormat = -11,   // the stream's format or the file's header cannot be written
  OffRenderNoFramebuffer = -12,  // the framebuffer object is not complete, or the size is beyond it
  OffRenderCancelled = -13,      // the compression options dialog was cancelled
};

// Results of Capture besides the frame's index.
enum : int { CaptureNotTaken = -1, CaptureWriteFailed = -2 };

// What the compression options dialog offers.
struct TCompressOptions {
  std::string Encoder;      // FFmpeg encoder name
  int KeyFrameEvery = 10;   // a key frame every this many frames (1: every frame)
  int64_t DataRate = 2000000;  // bytes per second
};

// An encoder the dialog may offer: FFmpeg's name and the caption the user sees.
struct TEncoderChoice {
  std::string Name;
  std::string Caption;
};

// The MPEG-4 part 2 encoders of this FFmpeg, Xvid first.
std::vector<TEncoderChoice> AvailableEncoders();
// The encoder of the default codec: libxvid, else mpeg4 (both write the XVID tag); empty when FFmpeg
// has neither.
std::string XvidEncoder();
// 1 when the default codec can be written, 0 when not.
int IsXvidInstalled();
// The four characters as a little-endian 32-bit code ("XVID").
uint32_t StrToFourCC(const std::string& Text);

class cOffRender {
 public:
  // Stores the size; nothing is allocated before Activate.
  cOffRender(int Width, int Height);
  // Ends an active recording as Deactivate does (the file is finished).
  ~cOffRender();
  cOffRender(const cOffRender&) = delete;
  cOffRender& operator=(const cOffRender&) = delete;

  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  std::string FileName;
  // Ask for compression options in Activate (through AskOptions).
  bool ShowDialog = false;
  // The options used; the dialog starts from them.
  TCompressOptions Options;
  // The compression options dialog: true when confirmed. Unset, a dialog asked for counts as cancelled.
  std::function<bool(TCompressOptions&)> AskOptions;
  // The framebuffer of the window's view, bound again when the recording ends (0 by default).
  std::function<uint32_t()> WindowFramebuffer;

  // The recording steps run.
  bool Start() const { return FStart.load(); }
  void SetStart(bool Value) { FStart.store(Value); }
  // Clears Start; true for the one caller that found it set, so a recording ends exactly once.
  bool StopStart() { return FStart.exchange(false); }
  // Frames captured so far: the index of the next frame.
  int CurFrame() const { return FCounter; }
  // This recorder holds the framebuffer and the open file.
  bool Active() const { return FActive; }
  // Some recorder is active (at most one is).
  static bool AnyActive();
  // Why the last operation failed, for the user.
  const std::string& LastError() const { return FError; }
  // A capture failed: the file will not be finished.
  bool Failed() const { return FFailed.load(); }

  // Opens the file and the encoder and sets up the framebuffer; one of the OffRender* results.
  int Activate();
  // Before each recorded frame: the framebuffer bound again (the view may have bound its own since)
  // and the off-screen viewport and projection set.
  void BindFrame();
  // Appends the frame just drawn; its index, or CaptureNotTaken (not recording, or the picture could
  // not be read back) or CaptureWriteFailed (encoding or writing failed; the recording cannot be
  // finished).
  int Capture();
  // Ends the recording: framebuffer freed, the window's framebuffer and view back, the encoder flushed,
  // the file's index written and the file put in place. True when the AVI is complete at FileName;
  // false (LastError says why) when not active, after a failed capture or when finishing fails; an
  // existing file then stays as it was.
  bool Deactivate();

 private:
  int OpenFile();
  int OpenEncoder();
  int SetupFramebuffer();
  void SetOffscreenView() const;
  void FreeFramebuffer();
  // Sends one picture (null: the end) to the encoder and writes the packets it gives back; false with
  // Error set on failure.
  bool Encode(AVFrame* Frame, std::string& Error);
  // The encoding thread: converts, encodes and writes the pictures Capture hands over, in order.
  void EncoderLoop();
  // Ends the encoding thread once it has written every picture handed over, and waits for it.
  void StopEncoder();
  // The encoding thread's failure becomes the recorder's.
  void TakeEncoderError();
  // Releases the encoder and the file; finishes and renames it when Finish, else removes it.
  bool CloseAvi(bool Finish);
  void SetError(const std::string& What, int AvError);

  int FWidth, FHeight;
  std::atomic<bool> FStart{false};
  bool FActive = false;
  std::atomic<bool> FFailed{false};
  int FCounter = 0;
  std::string FError;
  std::string FTempName;
  uint32_t FFrameBuf = 0, FColorBuf = 0, FDepthBuf = 0;

  // Pictures as read from OpenGL (bottom row first, blue, green, red, rows tightly packed) on their
  // way to the encoding thread. Two: one is filled while the other is encoded.
  std::vector<std::vector<uint8_t>> FSlots;
  int FSlotFrame[2] = {0, 0};  // the frame index each slot holds
  std::mutex FLock;  // guards the four below
  std::condition_variable FWake;
  std::deque<int> FQueued;  // slots handed over, in frame order
  std::vector<int> FFree;   // slots Capture may fill
  bool FEnding = false;
  std::string FEncoderError;
  std::thread FEncoderThread;
  AVFormatContext* FFile = nullptr;
  AVStream* FStream = nullptr;
  AVCodecContext* FEncoder = nullptr;
  AVFrame* FFrame = nullptr;
  AVPacket* FPacket = nullptr;
  SwsContext* FConvert = nullptr;
};

// The recorder of the program while a recording runs; created and freed by the main window.
extern cOffRender* OffRender;
