#pragma once
// An ordinary video file read through FFmpeg: the main video stream of a local file, decoded picture by
// picture in stream order. Media files come from anywhere: only the "file" protocol is allowed and the
// path is handed over as a file: address, so neither a playlist inside the file nor a colon in its name
// can make FFmpeg open anything but local files.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;

// What the container and the stream say of the video before decoding.
struct TMediaInfo {
  int64_t FrameCount = 0;          // frames; 0 when neither the container nor the duration tells
  int64_t Duration100ns = 0;       // length in 100-ns units; 0 when unknown
  int64_t FrameDuration100ns = 0;  // average frame duration in 100-ns units; 0 when unknown
  int Width = 0;
  int Height = 0;
  int PixelFormat = -1;            // the stream's AVPixelFormat; -1 while unknown
};

class TMediaSource {
 public:
  enum class TOpen {
    Ok,
    NotMedia,       // FFmpeg does not open it as a media file
    NoParameters,   // its streams cannot be read
    NoVideo,        // no video stream, or none that a decoder here takes
    NoPictureSize,  // the video stream gives no picture size
    NoMemory,
    Stopped,        // the stop flag was raised while opening
  };
  enum class TRun { Complete, Stopped };

  TMediaSource() = default;
  ~TMediaSource();
  TMediaSource(const TMediaSource&) = delete;
  TMediaSource& operator=(const TMediaSource&) = delete;

  // Opens the file. `Stop` (may be null) interrupts blocking reads here and in Run.
  TOpen Open(const std::string& Path, const std::atomic<bool>* Stop);
  const TMediaInfo& Info() const { return FInfo; }

  // Decodes every picture of the video stream in order and lends each to OnFrame; at the end of the
  // file (or where the rest of the file cannot be read) the decoder is drained. Stopped when the stop
  // flag was raised or OnFrame returned false.
  TRun Run(const std::function<bool(const AVFrame*)>& OnFrame);

 private:
  static int Interrupt(void* Self);
  void Release();

  const std::atomic<bool>* FStop = nullptr;
  AVFormatContext* FFormat = nullptr;
  AVCodecContext* FDecoder = nullptr;
  int FStream = -1;
  TMediaInfo FInfo;
};
