/*
 * Builds test inputs on disk: an MPEG-4 clip through libavcodec and a named muxer, a
 * hand-assembled WAV file with sound only, and a raw run of JPEG pictures. MakeClip lets the
 * caller's Paint fill an RGB buffer, converts it to YUV 4:2:0 with swscale, encodes it and writes
 * the packets through Encode, then flushes the encoder and writes the trailer. Every failure
 * breaks out of one do/while block, so the single cleanup tail frees whatever was allocated.
 * PaintRedOverBlue is a ready two-colour picture for Paint callbacks.
 */
#include "tests/support/clip_maker.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cstdio>
#include <fstream>

#include "video/vid_file.h"

namespace {

// Returns false so a caller can write return Fail(...); Why may be null.
bool Fail(std::string* Why, const char* Text) {
  if (Why) *Why = Text;
  return false;
}

// Sends one picture (or the end, with null) and writes every packet the encoder gives back.
bool Encode(AVCodecContext* enc, AVFrame* frame, AVFormatContext* oc, AVStream* st, AVPacket* pkt) {
  // A null frame puts the encoder into draining. EAGAIN (needs more input) and EOF (fully drained)
  // both end the loop as success; any other negative result is a failure.
  if (avcodec_send_frame(enc, frame) < 0) return false;
  for (;;) {
    int r = avcodec_receive_packet(enc, pkt);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return false;
    // Packets come stamped in the encoder's time base and are rescaled to the stream's, which the
    // muxer may have changed while writing the header.
    av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
    pkt->stream_index = st->index;
    if (av_interleaved_write_frame(oc, pkt) < 0) return false;
  }
}

}  // namespace

void PaintRedOverBlue(uint8_t* Rgb, int Width, int Height) {
  for (int y = 0; y < Height; ++y)
    for (int x = 0; x < Width; ++x) {
      uint8_t* p = Rgb + (size_t(y) * Width + x) * 3;
      // With Height 48, rows 0 to 23 are red (230,0,0) and rows 24 to 47 blue (0,0,230); an odd
      // height gives blue the extra row.
      p[0] = y < Height / 2 ? 230 : 0;
      p[1] = 0;
      p[2] = y < Height / 2 ? 0 : 230;
    }
}

bool MakeClip(const std::string& Path, const TClipParams& Params, std::string* Why) {
  AVFormatContext* oc = nullptr;
  if (avformat_alloc_output_context2(&oc, nullptr, Params.Container, Path.c_str()) < 0 || !oc)
    return Fail(Why, "no muxer");
  bool ok = false;
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  AVCodecContext* enc = codec ? avcodec_alloc_context3(codec) : nullptr;
  AVStream* st = avformat_new_stream(oc, nullptr);
  AVFrame* frame = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  SwsContext* sws = nullptr;
  // Every channel starts at 128, so a clip without Paint is mid-grey; the same buffer is reused,
  // so what Paint leaves stays for the next picture.
  std::vector<uint8_t> rgb(size_t(Params.Width) * Params.Height * 3, 128);
  do {
    if (!enc || !st || !frame || !pkt) {
      Fail(Why, "no encoder");
      break;
    }
    enc->width = Params.Width;
    enc->height = Params.Height;
    enc->pix_fmt = AV_PIX_FMT_YUV420P;
    // The tick is one picture long: at 25/1 it is 1/25 s, so pts i below means picture i.
    enc->time_base = AVRational{Params.RateDen, Params.RateNum};
    enc->framerate = AVRational{Params.RateNum, Params.RateDen};
    enc->gop_size = 12;
    enc->flags |= AV_CODEC_FLAG_QSCALE;
    enc->global_quality = FF_QP2LAMBDA * 2;  // fine quantiser: colours stay close to what was painted
    // Muxers that want global headers get the codec headers as extradata instead of in the stream.
    if (oc->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(enc, codec, nullptr) < 0) {
      Fail(Why, "the encoder does not open");
      break;
    }
    // The stream copies the encoder's time base and rate before the header is written.
    st->time_base = enc->time_base;
    st->avg_frame_rate = enc->framerate;
    if (avcodec_parameters_from_context(st->codecpar, enc) < 0) break;
    if (avio_open(&oc->pb, Path.c_str(), AVIO_FLAG_WRITE) < 0) {
      Fail(Why, "the file cannot be written");
      break;
    }
    if (avformat_write_header(oc, nullptr) < 0) {
      Fail(Why, "the muxer refuses the header");
      break;
    }
    frame->format = enc->pix_fmt;
    frame->width = enc->width;
    frame->height = enc->height;
    if (av_frame_get_buffer(frame, 0) < 0) break;
    sws = sws_getContext(Params.Width, Params.Height, AV_PIX_FMT_RGB24, Params.Width, Params.Height, AV_PIX_FMT_YUV420P,
                         SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) break;
    bool written = true;
    for (int i = 0; i < Params.Frames && written; ++i) {
      if (Params.Paint) Params.Paint(i, rgb.data());
      // The encoder may still reference the buffers sent with the previous picture; this gives the
      // frame its own writable buffers before they are overwritten.
      if (av_frame_make_writable(frame) < 0) {
        written = false;
        break;
      }
      const uint8_t* src[1] = {rgb.data()};
      const int srcStride[1] = {Params.Width * 3};
      sws_scale(sws, src, srcStride, 0, Params.Height, frame->data, frame->linesize);
      frame->pts = i;
      written = Encode(enc, frame, oc, st, pkt);
    }
    // After the last picture a null frame flushes the encoder; a failure in the loop skips the
    // flush.
    if (!written || !Encode(enc, nullptr, oc, st, pkt)) {
      Fail(Why, "encoding failed");
      break;
    }
    // ok becomes true only here, after every earlier step succeeded.
    ok = av_write_trailer(oc) == 0;
  } while (false);
  sws_freeContext(sws);
  av_packet_free(&pkt);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  // pb is set only once avio_open has succeeded, so the file is closed only if it was opened.
  if (oc->pb) avio_closep(&oc->pb);
  avformat_free_context(oc);
  return ok;
}

bool MakeAudioOnlyFile(const std::string& Path) {
  // The RIFF size is 36 plus 16000 data bytes, 16036; the byte rate is rate*2 and each block 2
  // bytes because samples are 16-bit mono. The lambdas write little-endian.
  const uint32_t rate = 8000, samples = 8000;
  std::vector<uint8_t> b;
  auto u32 = [&b](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto u16 = [&b](uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  u32(36 + samples * 2);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  u32(samples * 2);
  // A sawtooth that repeats every 40 samples, rising in steps of 800 from 0 to 31200.
  for (uint32_t i = 0; i < samples; ++i) u16(uint16_t((i % 40) * 800));
  std::ofstream out(Path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
  return bool(out);
}

bool MakeMjpegWithSizes(const std::string& Path, const std::vector<std::pair<int, int>>& Sizes) {
  std::ofstream out(Path, std::ios::binary);
  // Each picture is flat (40,200,40) and its JPEG follows the previous one with no container
  // between them.
  for (auto [w, h] : Sizes) {
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
      rgb[i] = 40;
      rgb[i + 1] = 200;
      rgb[i + 2] = 40;
    }
    // Any baseline JPEG does: the one the ".vid" frames use is at hand.
    std::vector<uint8_t> jpeg = EncodeVidFrame(rgb.data(), w, h, w * 3);
    // A failed encode stops at once, leaving the pictures written so far in the file.
    if (jpeg.empty()) return false;
    out.write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
  }
  return bool(out);
}
