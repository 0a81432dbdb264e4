#include "video/media_source.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
}

#include <unistd.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "base/input_file.h"

namespace {

constexpr AVRational Units100ns{1, 10'000'000};

void QuietLog() {
  // FFmpeg reports every damaged packet on stderr; the converter reports its own failures.
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

// The stream the conversion takes: FFmpeg's choice of video stream, but never a cover picture
// (an audio file with cover art has no video to convert).
int PickVideoStream(AVFormatContext* fmt) {
  int best = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (best >= 0 && !(fmt->streams[best]->disposition & AV_DISPOSITION_ATTACHED_PIC)) return best;
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    const AVStream* st = fmt->streams[i];
    if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC))
      return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

TMediaSource::~TMediaSource() { Release(); }

void TMediaSource::Release() {
  avcodec_free_context(&FDecoder);
  avformat_close_input(&FFormat);
  FStream = -1;
}

int TMediaSource::Interrupt(void* Self) {
  const auto* s = static_cast<TMediaSource*>(Self);
  return s->FStop && s->FStop->load() ? 1 : 0;
}

TMediaSource::TOpen TMediaSource::Open(const std::string& Path, const std::atomic<bool>* Stop) {
  QuietLog();
  Release();
  FInfo = {};
  FStop = Stop;
  auto stopped = [this] { return FStop && FStop->load(); };
  // FFmpeg's own open would wait on a FIFO for a writer, out of reach of the stop flag.
  const int fd = OpenInputFile(Path);
  if (fd < 0) return TOpen::NotMedia;
  ::close(fd);

  FFormat = avformat_alloc_context();
  if (!FFormat) return TOpen::NoMemory;
  FFormat->interrupt_callback.callback = &TMediaSource::Interrupt;
  FFormat->interrupt_callback.opaque = this;
  AVDictionary* opts = nullptr;
  av_dict_set(&opts, "protocol_whitelist", "file", 0);
  const std::string url = "file:" + Path;
  int r = avformat_open_input(&FFormat, url.c_str(), nullptr, &opts);  // frees the context on failure
  av_dict_free(&opts);
  if (r < 0) return stopped() ? TOpen::Stopped : TOpen::NotMedia;
  if (avformat_find_stream_info(FFormat, nullptr) < 0) return stopped() ? TOpen::Stopped : TOpen::NoParameters;

  FStream = PickVideoStream(FFormat);
  if (FStream < 0) return TOpen::NoVideo;
  AVStream* st = FFormat->streams[FStream];
  const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
  if (!codec) return TOpen::NoVideo;
  if (st->codecpar->width <= 0 || st->codecpar->height <= 0) return TOpen::NoPictureSize;
  FDecoder = avcodec_alloc_context3(codec);
  if (!FDecoder) return TOpen::NoMemory;
  if (avcodec_parameters_to_context(FDecoder, st->codecpar) < 0) return TOpen::NoVideo;
  FDecoder->pkt_timebase = st->time_base;
  FDecoder->thread_count = 0;  // as many as the machine has
  FDecoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
  if (avcodec_open2(FDecoder, codec, nullptr) < 0) return TOpen::NoVideo;
  // Only the video stream is read further.
  for (unsigned i = 0; i < FFormat->nb_streams; ++i)
    if (static_cast<int>(i) != FStream) FFormat->streams[i]->discard = AVDISCARD_ALL;

  FInfo.Width = st->codecpar->width;
  FInfo.Height = st->codecpar->height;
  FInfo.PixelFormat = st->codecpar->format;
  AVRational rate = st->avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) rate = st->r_frame_rate;
  if (rate.num > 0 && rate.den > 0) FInfo.FrameDuration100ns = av_rescale(10'000'000, rate.den, rate.num);
  if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
    FInfo.Duration100ns = av_rescale_q(st->duration, st->time_base, Units100ns);
  else if (FFormat->duration != AV_NOPTS_VALUE && FFormat->duration > 0)
    FInfo.Duration100ns = av_rescale_q(FFormat->duration, AV_TIME_BASE_Q, Units100ns);
  if (st->nb_frames > 0)
    FInfo.FrameCount = st->nb_frames;
  else if (FInfo.FrameDuration100ns > 0)
    FInfo.FrameCount = FInfo.Duration100ns / FInfo.FrameDuration100ns;
  return TOpen::Ok;
}

TMediaSource::TRun TMediaSource::Run(const std::function<bool(const AVFrame*)>& OnFrame) {
  if (!FFormat || !FDecoder) return TRun::Stopped;
  auto stopped = [this] { return FStop && FStop->load(); };
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  if (!pkt || !frame) {
    av_packet_free(&pkt);
    av_frame_free(&frame);
    return TRun::Stopped;
  }
  bool go = true;
  // Hands over every picture the decoder has ready.
  auto receive = [&] {
    while (go) {
      int r = avcodec_receive_frame(FDecoder, frame);
      if (r < 0) return;  // needs more input, drained, or a damaged picture: nothing to hand over
      go = OnFrame(frame) && !stopped();
      av_frame_unref(frame);
    }
  };
  while (go && !stopped()) {
    int r = av_read_frame(FFormat, pkt);
    if (r == AVERROR(EAGAIN)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    // The end of the file, or a rest that cannot be read (a cut-off download): what came so far is the
    // video.
    if (r < 0) break;
    if (pkt->stream_index == FStream) {
      for (;;) {
        r = avcodec_send_packet(FDecoder, pkt);
        if (r != AVERROR(EAGAIN)) break;
        receive();
        if (!go) break;
      }
      // A damaged packet is skipped; the decoder goes on with the next one.
      receive();
    }
    av_packet_unref(pkt);
  }
  if (go && !stopped()) {
    // Drain: pictures the decoder still holds (its threads and reordering delay them).
    avcodec_send_packet(FDecoder, nullptr);
    receive();
  }
  const bool complete = go && !stopped();
  av_packet_free(&pkt);
  av_frame_free(&frame);
  return complete ? TRun::Complete : TRun::Stopped;
}
