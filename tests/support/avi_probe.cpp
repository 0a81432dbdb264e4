/*
 * Opens a media file with libavformat, takes its first video stream, records container, codec,
 * tag, rate and size, then decodes every packet of that stream to count pictures, keep the first
 * one as RGB and note each picture's centre brightness. ProbeAvi fills one TAviProbe; each early
 * exit sets Error and leaves Ok false, and Ok turns true only after the read loop and the decoder
 * flush. Drain runs after every accepted packet and once after the final null packet, so pictures
 * the decoder holds back are still counted.
 */
#include "tests/support/avi_probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

// Only the first decoded picture is converted; later calls return at once because First is no
// longer empty. If no swscale context can be made, First stays empty and the next picture tries
// again.
void KeepFirst(TAviProbe& p, const AVFrame* f) {
  if (!p.First.empty()) return;
  SwsContext* sws = sws_getContext(f->width, f->height, AVPixelFormat(f->format), f->width, f->height,
                                   AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!sws) return;
  // Tightly packed at width*3 bytes a row, matching the stride given to sws_scale; a 64x48 picture
  // takes 9216 bytes.
  p.First.assign(size_t(f->width) * f->height * 3, 0);
  uint8_t* dst[1] = {p.First.data()};
  const int stride[1] = {f->width * 3};
  sws_scale(sws, f->data, f->linesize, 0, f->height, dst, stride);
  sws_freeContext(sws);
}

// Every decoder the recorder uses gives planar YUV: the luma plane tells the brightness.
double CentreLuma(const AVFrame* f) {
  // Averages the 9x9 block of plane 0 around (width/2, height/2), 81 samples; rows are stepped by
  // linesize because a plane row may be padded beyond the width.
  double sum = 0;
  int n = 0;
  for (int y = f->height / 2 - 4; y <= f->height / 2 + 4; ++y)
    for (int x = f->width / 2 - 4; x <= f->width / 2 + 4; ++x) {
      sum += f->data[0][size_t(y) * f->linesize[0] + x];
      ++n;
    }
  return sum / n;
}

void Drain(TAviProbe& p, AVCodecContext* dec, AVFrame* f) {
  // The loop ends when the decoder needs more input or is fully drained; each received picture
  // adds one luma value, so CentreLuma.size() always equals Decoded.
  while (avcodec_receive_frame(dec, f) >= 0) {
    KeepFirst(p, f);
    p.CentreLuma.push_back(CentreLuma(f));
    ++p.Decoded;
  }
}

}  // namespace

TAviProbe ProbeAvi(const std::string& Path) {
  TAviProbe p;
  AVFormatContext* fc = nullptr;
  if (avformat_open_input(&fc, Path.c_str(), nullptr, nullptr) < 0) {
    p.Error = "not a media file";
    return p;
  }
  if (avformat_find_stream_info(fc, nullptr) < 0) {
    p.Error = "no stream info";
    avformat_close_input(&fc);
    return p;
  }
  p.Format = fc->iformat->name;
  p.Streams = int(fc->nb_streams);
  // Holds the index of the first video stream only, while VideoStreams counts all of them.
  int video = -1;
  for (unsigned i = 0; i < fc->nb_streams; ++i)
    if (fc->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      ++p.VideoStreams;
      if (video < 0) video = int(i);
    }
  if (video < 0) {
    p.Error = "no video stream";
    avformat_close_input(&fc);
    return p;
  }
  AVStream* st = fc->streams[video];
  p.Codec = avcodec_get_name(st->codecpar->codec_id);
  p.Tag = st->codecpar->codec_tag;
  p.RateNum = st->r_frame_rate.num;
  p.RateDen = st->r_frame_rate.den;
  p.Width = st->codecpar->width;
  p.Height = st->codecpar->height;
  const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
  AVCodecContext* dec = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (!dec || avcodec_parameters_to_context(dec, st->codecpar) < 0 || avcodec_open2(dec, codec, nullptr) < 0) {
    p.Error = "no decoder";
    avcodec_free_context(&dec);
    avformat_close_input(&fc);
    return p;
  }
  AVPacket* pkt = av_packet_alloc();
  AVFrame* f = av_frame_alloc();
  while (av_read_frame(fc, pkt) >= 0) {
    if (pkt->stream_index == video) {
      // The index is taken before Packets grows, so the first packet is 0.
      if (pkt->flags & AV_PKT_FLAG_KEY) p.KeyFrames.push_back(p.Packets);
      ++p.Packets;
      // A refused packet skips the drain; it is still unreferenced below.
      if (avcodec_send_packet(dec, pkt) >= 0) Drain(p, dec, f);
    }
    av_packet_unref(pkt);
  }
  // The null packet starts draining; this last Drain collects the pictures still held for
  // reordering.
  avcodec_send_packet(dec, nullptr);
  Drain(p, dec, f);
  av_frame_free(&f);
  av_packet_free(&pkt);
  avcodec_free_context(&dec);
  avformat_close_input(&fc);
  // Ok says the file was read through, not that anything decoded: Decoded may still be 0.
  p.Ok = true;
  return p;
}

TRgbMean MeanOf(const std::vector<uint8_t>& Rgb, int Width, int x, int y, int r) {
  TRgbMean m;
  int n = 0;
  // The height comes from the buffer size: 9216 bytes at width 64 give 48 rows.
  const int height = Width > 0 ? int(Rgb.size() / (size_t(Width) * 3)) : 0;
  for (int yy = y - r; yy <= y + r; ++yy)
    for (int xx = x - r; xx <= x + r; ++xx) {
      // Pixels outside the picture are skipped, so a square at a corner averages fewer pixels;
      // with none inside, the mean stays zero.
      if (xx < 0 || yy < 0 || xx >= Width || yy >= height) continue;
      const uint8_t* px = &Rgb[(size_t(yy) * Width + xx) * 3];
      m.R += px[0];
      m.G += px[1];
      m.B += px[2];
      ++n;
    }
  if (n > 0) {
    m.R /= n;
    m.G /= n;
    m.B /= n;
  }
  return m;
}
