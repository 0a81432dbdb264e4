#include "video/video_manager.h"

#include <filesystem>

#include "base/support.h"
#include "engine/gl/gl.h"
#include "engine/gl/textures.h"
#include "platform/overlay_sink.h"

namespace {

void ReportUnplayable(const std::string& file, const std::string& why) {
  OverlayMessage("The video \"" + file + "\" cannot be played: " + why, TSinkColor{1.0f, 0.2f, 0.2f, 1.0f});
}

// Packed RGB rows need byte alignment; whatever was set before is put back.
class TUnpackAlignment1 {
 public:
  TUnpackAlignment1() {
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &FOld);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  }
  ~TUnpackAlignment1() { glPixelStorei(GL_UNPACK_ALIGNMENT, FOld); }

 private:
  GLint FOld = 4;
};

// The still picture resampled to the whole texture, as bottom-up RGB rows.
std::vector<uint8_t> StillRows(const TBitmap24& still, int width, int height) {
  TBitmap24 full;
  ResizeBitmapBilinear(still, full, width, height);
  const TBgrPicture pic{full.Width, full.Height, full.Pixels.data(), full.RowBytes()};
  std::vector<uint8_t> rows;
  BitmapToRGBBuffer(&pic, rows);
  return rows;
}

}  // namespace

cVideo::cVideo() { FLocalHandle.OnMessage = [this](uint32_t m, intptr_t w, intptr_t l) { VideoWndProc(m, w, l); }; }

cVideo::~cVideo() { StopAll(); }

void cVideo::Init() {
  const uint8_t rate = UpdateRate.load();
  FRate = rate == 0 ? 100 : rate;
  FBaseTime = 1.0 / FRate;
  FBaseCount.store(0);
}

void cVideo::UpdateTimer() {
  if (!FPauseSys.load(std::memory_order_relaxed)) FBaseCount.fetch_add(1, std::memory_order_relaxed);
}

bool cVideo::FrameDue(const TVid& Vid) const {
  // Frame n is due n * MicroSec microseconds after the start: compared exactly in whole numbers, so
  // that 25 frames per second at 100 ticks per second is one frame every fourth tick for ever.
  const int64_t elapsed = FBaseCount.load(std::memory_order_relaxed) - Vid.StartTime;
  const __int128 due = static_cast<__int128>(Vid.FrameCount) * Vid.MicroSec * FRate;
  return due <= static_cast<__int128>(elapsed) * 1'000'000;
}

uint32_t cVideo::NextId() {
  do {
    ++FNextId;
  } while (FNextId == 0 || FRecords.count(FNextId) != 0);
  return FNextId;
}

PVid cVideo::Add(const std::string& VideoFile, const TBitmap24& StillBmp, bool AutoPlay, bool LoopPlay) {
  uint32_t count = 0, w = 0, h = 0, us = 0;
  double fps = 0.0;
  std::string why;
  if (!ReadVideoHeader(VideoFile, count, w, h, us, fps, &why)) {
    std::error_code ec;
    if (std::filesystem::exists(VideoFile, ec)) ReportUnplayable(VideoFile, why);
    return nullptr;
  }
  if (uint64_t(w) * h > VideoMaxFramePixels) {
    ReportUnplayable(VideoFile, "its frames are too large to be played");
    return nullptr;
  }
  const int offX = static_cast<int>(w / 64), offY = static_cast<int>(h / 36);
  const int texW = static_cast<int>(w) + 2 * offX, texH = static_cast<int>(h) + 2 * offY;
  GLint maxTex = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
  if (maxTex > 0 && (texW > maxTex || texH > maxTex)) {
    ReportUnplayable(VideoFile, "its frames are larger than this graphics system's textures");
    return nullptr;
  }

  auto rec = std::make_unique<TVidRec>();
  rec->FileName = VideoFile;
  rec->ID = NextId();
  rec->Play = false;
  rec->_AutoPlay = AutoPlay;
  rec->_LoopPlay = LoopPlay;
  rec->Width = static_cast<int32_t>(w);
  rec->Height = static_cast<int32_t>(h);
  rec->OffsetX = offX;
  rec->OffsetY = offY;
  rec->StartTime = 0;
  rec->MicroSec = us;
  rec->FrameTime = us / 1'000'000.0;
  rec->FrameCount = 0;
  rec->FrameTotal = count;
  rec->Pause = false;
  rec->PauseTime = 0;
  rec->DefScreen = StillBmp;

  const std::vector<uint8_t> rows = StillRows(rec->DefScreen, texW, texH);
  rec->Texture = TextureFromBufferSub(texW, texH, rows.empty() ? nullptr : rows.data());

  auto th = std::make_unique<TVideoTh>(rec->ID);
  th->VideoFile = VideoFile;
  th->MsgHandle = FLocalHandle.Handle();
  th->SyncHandle = FLocalHandle.Handle();
  th->OnVideoLoaded = [this](uint32_t id) { VideoLoaded(id); };
  th->OnVideoEnd = [this](uint32_t id) { VideoEnd(id); };
  th->BelowNormalPriority = true;
  if (!th->Start()) {
    GLuint t = rec->Texture;
    glDeleteTextures(1, &t);
    ReportUnplayable(VideoFile, "no thread can be started for it");
    return nullptr;
  }
  rec->VideoTh = th.get();
  rec->Thread = std::move(th);
  TVidRec* r = rec.release();
  VidList.Add(r);
  FRecords.emplace(r->ID, r);
  return r;
}

cVideo::TVidRec* cVideo::Live(uint32_t VideoID) const {
  auto it = FRecords.find(VideoID);
  if (it == FRecords.end() || it->second->Detached) return nullptr;
  return it->second;
}

PVid cVideo::FindVid(uint32_t VideoID) const { return Live(VideoID); }

void cVideo::ControlPlay(bool Value, uint32_t VideoID) {
  TVidRec* v = Live(VideoID);
  if (!v || !v->VideoTh) return;
  if (Value) {
    // The frames already decoded are shown first.
    v->StartTime = FBaseCount.load();
    v->FrameCount = 0;
    v->Pause = false;
    v->PauseTime = 0;
    v->Play = true;
  } else {
    v->Play = false;
    v->FrameCount = 0;
    v->Pause = false;
    v->StartTime = 0;
    v->PauseTime = 0;
    v->VideoTh->ResetVideo();
    v->StillPending = true;
  }
}

void cVideo::ControlPause(bool Value, uint32_t VideoID) {
  TVidRec* v = Live(VideoID);
  if (!v || !v->VideoTh) return;
  // A second pause would lose the ticks of the first; a resume of a running video would shift it.
  if (Value && !v->Pause) {
    v->Pause = true;
    v->PauseTime = FBaseCount.load();
  } else if (!Value && v->Pause) {
    v->StartTime += FBaseCount.load() - v->PauseTime;
    v->PauseTime = 0;
    v->Pause = false;
  }
}

void cVideo::DeleteObject(uint32_t VideoID) {
  TVidRec* v = Live(VideoID);
  if (!v) return;
  v->Play = false;
  v->Detached = true;
  if (v->VideoTh) {
    // The record waits for the thread's end message.
    v->VideoTh = nullptr;
    v->Thread->Terminate();
  } else {
    Free(v);  // its thread has ended already
  }
}

void cVideo::VideoLoaded(uint32_t VideoID) {
  TVidRec* v = Live(VideoID);
  if (!v || !v->VideoTh) return;
  // A video the user or a route started while it loaded keeps playing as it was started.
  if (v->Play) return;
  v->StartTime = FBaseCount.load();
  v->Pause = false;
  v->PauseTime = 0;
  v->FrameCount = 0;
  v->Play = v->_AutoPlay;
}

void cVideo::VideoEnd(uint32_t VideoID) {
  TVidRec* v = Live(VideoID);
  // A video that does not play has not ended: a short one passes its end while the ring fills.
  if (!v || !v->VideoTh || !v->Play) return;
  // The thread has only read the last frame; the frames before it in the ring have yet to be shown.
  // A looping video keeps its clock, so that each of them, the last one too, has its own time and the
  // first frame follows without a gap.
  if (v->_LoopPlay) return;
  v->StartTime = FBaseCount.load();
  v->Pause = false;
  v->PauseTime = 0;
  v->FrameCount = 0;
  v->Play = false;
  v->StillPending = true;
}

void cVideo::VideoWndProc(uint32_t Msg, intptr_t WParam, intptr_t LParam) {
  if (Msg != WM_VIDEOTHREADDONE) return;
  auto it = FRecords.find(static_cast<uint32_t>(WParam));
  if (it == FRecords.end()) return;
  TVidRec* v = it->second;
  if (v->Thread) v->Thread->WaitFor();  // the message was its last act: this returns at once
  if (v->Detached) {
    Free(v);
    return;
  }
  // It ended on its own: the display keeps its record, which plays no more and shows its still.
  const std::string why = v->Thread ? v->Thread->Why() : std::string();
  v->Thread.reset();
  v->VideoTh = nullptr;
  v->Play = false;
  v->Pause = false;
  v->StillPending = true;
  if (LParam != VideoThTerminated) ReportUnplayable(v->FileName, why);
}

void cVideo::ShowStill(TVidRec& Rec) {
  Rec.StillPending = false;
  const int w = Rec.Width + 2 * Rec.OffsetX, h = Rec.Height + 2 * Rec.OffsetY;
  const std::vector<uint8_t> rows = StillRows(Rec.DefScreen, w, h);
  if (rows.empty() || Rec.Texture == 0) return;
  TUnpackAlignment1 align;
  glBindTexture(GL_TEXTURE_2D, Rec.Texture);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
}

void cVideo::Update() {
  for (VidList.First(); !VidList.Eof(); VidList.Next()) {
    auto* v = static_cast<TVidRec*>(VidList.Current());
    if (v->StillPending && !v->Detached) ShowStill(*v);
  }
  if (FPauseSys.load()) return;
  for (VidList.First(); !VidList.Eof(); VidList.Next()) {
    auto* v = static_cast<TVidRec*>(VidList.Current());
    if (!v->Play || v->Pause || !v->VideoTh || !FrameDue(*v)) continue;
    // One frame per display per drawn frame: a late video catches up only that fast.
    if (!v->VideoTh->GetFrame(FFrame)) continue;
    // A frame without a picture leaves the previous one on the screen for its time.
    if (!FFrame.empty()) {
      TUnpackAlignment1 align;
      glBindTexture(GL_TEXTURE_2D, v->Texture);
      glTexSubImage2D(GL_TEXTURE_2D, 0, v->OffsetX, v->OffsetY, v->Width, v->Height, GL_RGB, GL_UNSIGNED_BYTE,
                      FFrame.data());
    }
    ++v->FrameCount;
  }
}

void cVideo::Free(TVidRec* Rec) {
  if (VidList.MoveToP(Rec)) VidList.Delete();
  FRecords.erase(Rec->ID);
  delete Rec;
}

void cVideo::StopAll() {
  // Every thread is asked first, so they all stop side by side; then each is waited for.
  for (auto& [id, v] : FRecords) {
    v->Play = false;
    v->VideoTh = nullptr;
    if (v->Thread) v->Thread->Terminate();
  }
  for (auto& [id, v] : FRecords) {
    if (v->Thread) v->Thread->WaitFor();
    delete v;
  }
  FRecords.clear();
  VidList.Clear();
}
