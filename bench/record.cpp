// The recorder's speed: frames per second that cOffRender records at 1280 x 720 (read-back from its
// framebuffer, upright conversion, encoding, writing, and the file's end) against the FFmpeg libraries
// encoding the same raw frames with the same encoder and settings into an AVI, in the same run.
// The recorder's figure is the wall clock of the whole recording, putting each picture into its
// framebuffer included: its encoding runs while the next frame is drawn, so the time it holds up the
// frame loop alone (printed too) would flatter it. The pictures wait in framebuffers of their own and
// are copied in with a blit, so that the drawing costs as little as a scene could.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/support.h"
#include "engine/gl/gl.h"
#include "engine/gl/glview.h"
#include "tests/support/gl_context.h"
#include "video/off_render.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int W = 1280, H = 720;
constexpr int Frames = 250;   // five seconds at 50 frames per second
constexpr int Distinct = 25;  // pictures, shown in turn
constexpr int Runs = 5;  // best of: the machine may be shared

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Picture i, bottom row first in blue, green, red (as OpenGL reads it back): a gradient with a bright
// bar and a disc moving across it and some fine detail, so the encoder has work to do.
std::vector<uint8_t> Picture(int i) {
  std::vector<uint8_t> p(size_t(W) * H * 3);
  const int barX = (i * 47) % W, discX = (i * 31) % W, discY = H / 2;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      uint8_t* px = &p[(size_t(y) * W + x) * 3];
      const bool bar = x >= barX && x < barX + 60;
      const bool disc = (x - discX) * (x - discX) + (y - discY) * (y - discY) < 120 * 120;
      const uint8_t fine = uint8_t(((x * 7 + y * 13 + i * 5) % 32));
      px[0] = disc ? 40 : uint8_t(x * 255 / W);
      px[1] = bar ? 240 : uint8_t(y * 255 / H / 2 + fine);
      px[2] = disc ? 230 : uint8_t((x + y + i * 8) % 256 / 2 + fine);
    }
  return p;
}

// One recording by cOffRender: the seconds the frame loop spent in the recorder (binding its framebuffer,
// capturing, finishing the file), and in Wall the seconds from the first frame to the complete file.
// The pictures in framebuffers of their own, ready to be copied into the recorder's.
struct TSources {
  std::vector<GLuint> Fbo, Rbo;
  explicit TSources(const std::vector<std::vector<uint8_t>>& pictures) {
    Fbo.resize(pictures.size());
    Rbo.resize(pictures.size());
    glGenFramebuffers(GLsizei(Fbo.size()), Fbo.data());
    glGenRenderbuffers(GLsizei(Rbo.size()), Rbo.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (size_t i = 0; i < pictures.size(); ++i) {
      glBindRenderbuffer(GL_RENDERBUFFER, Rbo[i]);
      glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, W, H);
      glBindFramebuffer(GL_FRAMEBUFFER, Fbo[i]);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, Rbo[i]);
      glViewport(0, 0, W, H);
      glWindowPos2i(0, 0);
      glDrawPixels(W, H, GL_BGR, GL_UNSIGNED_BYTE, pictures[i].data());
    }
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glFinish();
  }
  ~TSources() {
    glDeleteFramebuffers(GLsizei(Fbo.size()), Fbo.data());
    glDeleteRenderbuffers(GLsizei(Rbo.size()), Rbo.data());
  }
};

double RecordOnce(const TSources& sources, const fs::path& out, double& Wall) {
  cOffRender r(W, H);
  r.FileName = out.string();
  if (r.Activate() != OffRenderActivated) {
    std::fprintf(stderr, "Activate failed: %s\n", r.LastError().c_str());
    return -1;
  }
  r.SetStart(true);
  Clock::duration held{};
  const auto start = Clock::now();
  for (int i = 0; i < Frames; ++i) {
    auto t0 = Clock::now();
    r.BindFrame();
    held += Clock::now() - t0;
    GLint target = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, sources.Fbo[size_t(i % Distinct)]);
    glBlitFramebuffer(0, 0, W, H, 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(target));
    glFinish();  // the drawing is the scene's time, not the recorder's
    t0 = Clock::now();
    if (r.Capture() != i) {
      std::fprintf(stderr, "Capture failed: %s\n", r.LastError().c_str());
      return -1;
    }
    held += Clock::now() - t0;
  }
  const auto t0 = Clock::now();
  if (!r.Deactivate()) {
    std::fprintf(stderr, "Deactivate failed: %s\n", r.LastError().c_str());
    return -1;
  }
  held += Clock::now() - t0;
  Wall = Seconds(Clock::now() - start);
  return Seconds(held);
}

bool Encode(AVCodecContext* enc, AVFrame* frame, AVFormatContext* oc, AVStream* st, AVPacket* pkt) {
  if (avcodec_send_frame(enc, frame) < 0) return false;
  for (;;) {
    const int r = avcodec_receive_packet(enc, pkt);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return false;
    av_packet_rescale_ts(pkt, enc->time_base, st->time_base);
    pkt->stream_index = st->index;
    if (av_interleaved_write_frame(oc, pkt) < 0) return false;
  }
}

// The same frames straight through FFmpeg: conversion, encoder, AVI muxer; the seconds it took.
double EncodeOnce(const std::vector<std::vector<uint8_t>>& pictures, const fs::path& out, const std::string& encoder) {
  AVFormatContext* oc = nullptr;
  avformat_alloc_output_context2(&oc, nullptr, "avi", out.c_str());
  const AVCodec* codec = avcodec_find_encoder_by_name(encoder.c_str());
  AVCodecContext* enc = avcodec_alloc_context3(codec);
  AVStream* st = avformat_new_stream(oc, nullptr);
  AVFrame* frame = av_frame_alloc();
  AVPacket* pkt = av_packet_alloc();
  enc->width = W;
  enc->height = H;
  enc->pix_fmt = AV_PIX_FMT_YUV420P;
  enc->time_base = AVRational{1, 50};
  enc->framerate = AVRational{50, 1};
  enc->gop_size = 10;
  enc->max_b_frames = 0;
  enc->bit_rate = 16000000;
  enc->codec_tag = MKTAG('X', 'V', 'I', 'D');
  double seconds = -1;
  if (avcodec_open2(enc, codec, nullptr) == 0 && avio_open(&oc->pb, out.c_str(), AVIO_FLAG_WRITE) >= 0) {
    st->time_base = enc->time_base;
    avcodec_parameters_from_context(st->codecpar, enc);
    st->codecpar->codec_tag = MKTAG('X', 'V', 'I', 'D');
    frame->format = enc->pix_fmt;
    frame->width = W;
    frame->height = H;
    av_frame_get_buffer(frame, 0);
    SwsContext* sws =
        sws_getContext(W, H, AV_PIX_FMT_BGR24, W, H, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    bool ok = avformat_write_header(oc, nullptr) >= 0;
    const auto t0 = Clock::now();
    for (int i = 0; i < Frames && ok; ++i) {
      const std::vector<uint8_t>& p = pictures[i % Distinct];
      av_frame_make_writable(frame);
      const uint8_t* src[1] = {p.data() + size_t(H - 1) * W * 3};
      const int stride[1] = {-W * 3};
      sws_scale(sws, src, stride, 0, H, frame->data, frame->linesize);
      frame->pts = i;
      ok = Encode(enc, frame, oc, st, pkt);
    }
    ok = ok && Encode(enc, nullptr, oc, st, pkt) && av_write_trailer(oc) == 0;
    ok = avio_closep(&oc->pb) >= 0 && ok;
    if (ok) seconds = Seconds(Clock::now() - t0);
    sws_freeContext(sws);
  }
  av_packet_free(&pkt);
  av_frame_free(&frame);
  avcodec_free_context(&enc);
  if (oc->pb) avio_closep(&oc->pb);
  avformat_free_context(oc);
  return seconds;
}

}  // namespace

int main() {
  THeadlessGl gl(64, 64);
  if (!gl.Ok()) {
    std::fprintf(stderr, "no GL context: %s\n", gl.Error().c_str());
    return 1;
  }
  RenderRate.store(50);
  GlView.DC = GlView.RC = true;
  GlView.Width = GlView.Height = 64;
  const std::string encoder = XvidEncoder();
  if (encoder.empty()) {
    std::fprintf(stderr, "no MPEG-4 encoder in this FFmpeg\n");
    return 1;
  }
  std::vector<std::vector<uint8_t>> pictures;
  for (int i = 0; i < Distinct; ++i) pictures.push_back(Picture(i));
  const fs::path dir = fs::temp_directory_path() / ("bench_record_" + std::to_string(::getpid()));
  fs::create_directories(dir);

  const TSources sources(pictures);
  double best[3] = {1e30, 1e30, 1e30};  // recorder, baseline, recorder's wall clock
  for (int run = 0; run < Runs; ++run) {
    double wall = 0;
    const double rec = RecordOnce(sources, dir / "recorder.avi", wall);
    const double base = EncodeOnce(pictures, dir / "ffmpeg.avi", encoder);
    if (rec < 0 || base < 0) {
      fs::remove_all(dir);
      return 1;
    }
    std::printf("run %d: recorder %.1f frames/s (%.1f with drawing), ffmpeg encode %.1f frames/s\n", run + 1,
                Frames / rec, Frames / wall, Frames / base);
    best[0] = std::min(best[0], rec);
    best[1] = std::min(best[1], base);
    best[2] = std::min(best[2], wall);
  }
  const auto size = [&](const char* n) { return double(fs::file_size(dir / n)) / 1e6; };
  std::printf("encoder %s, %d frames of %d x %d\n", encoder.c_str(), Frames, W, H);
  std::printf("recorder, the frame loop held up: %.1f frames/s\n", Frames / best[0]);
  std::printf("recorder, drawing included: %.1f frames/s (%.1f MB)\n", Frames / best[2], size("recorder.avi"));
  std::printf("ffmpeg encode: %.1f frames/s (%.1f MB)\n", Frames / best[1], size("ffmpeg.avi"));
  fs::remove_all(dir);
  std::printf("recorder / ffmpeg encode: %.3f\n", best[1] / best[2]);
  return 0;
}
