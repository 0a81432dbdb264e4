/*
 * Draws the scene's surroundings and the 2D overlay, and keeps the timed overlay messages. Create
 * compiles three display lists (ground grid, ground marker, compass needle); Draw and DrawInfo
 * call it first, so the first frame builds them when nothing else has. Update advances FFreeCnt,
 * which also times the message fading, the frame-time window and the marker's spin. DisplayMsg,
 * ClearMsgs, Update and DrawMessages share FMsgList under FMsgLock. The camera's pose is copied
 * under the camera's own lock before each use, so that lock is never held across GL calls.
 */
#include "engine/view/land.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/support.h"
#include "base/text_utils.h"
#include "engine/gl/font.h"
#include "engine/gl/gl.h"
#include "engine/model/records.h"
#include "engine/view/camera.h"
#include "engine/view/hrpc.h"
#include "platform/clock.h"

cLand* Land = nullptr;

// Index 0 is NE because CompassName shifts the heading back by 22.5 before cutting it into
// 45-degree sectors.
const char* const cLand::CompassNames[8] = {"NE", "E", "SE", "S", "SW", "W", "NW", "N"};

namespace {

const char* const Degree = "\xC2\xB0";  // °
const char* const Micro = "\xC2\xB5";   // µ

struct TPose {
  TVertex Src;
  double AngH = 0.0, AngV = 0.0;
};

// The camera pose, read under its lock; false when there is no camera.
bool ReadPose(TPose& pose) {
  cCamera* cam = Camera;
  if (!cam) return false;
  std::lock_guard<std::recursive_mutex> g(cam->PoseLock);
  pose.Src = cam->Src;
  pose.AngH = cam->AngH;
  pose.AngV = cam->AngV;
  return true;
}

// True when tick `t` lies before `now`; holds across the 32-bit wrap of the tick count.
bool TickBefore(uint32_t t, uint32_t now) { return static_cast<int32_t>(now - t) > 0; }

// Every byte up to the space counts as blank, control characters included. The unsigned cast keeps
// UTF-8 bytes of 0x80 and above from reading as negative and being trimmed.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Walks both ends inward over blanks, so "  a b " gives "a b", and an all-blank input gives an
// empty string.
std::string Trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace

cLand::cLand() = default;

// Clears the messages under their lock, then deletes only the display lists that were built; a
// zero name means that list was never made.
cLand::~cLand() {
  ClearMsgsNow();
  if (MarkPointDL) glDeleteLists(MarkPointDL, 1);
  if (BaseDL) glDeleteLists(BaseDL, 1);
  if (ArrowDL) glDeleteLists(ArrowDL, 1);
}

void cLand::Create() {
  // Only a full set counts as built. Draw and DrawInfo call Create every frame, so after the first
  // build this check is the whole cost of each call.
  if (MarkPointDL && BaseDL && ArrowDL) return;

  // Three axes through the marker point, green at the point and fading red towards their ends.
  MarkPointDL = glGenLists(1);
  glNewList(MarkPointDL, GL_COMPILE);
  glEnable(GL_BLEND);
  auto end = [](double x, double y, double z) {
    glColor4f(1, 0, 0, 0.2f);
    glVertex3d(x, y, z);
  };
  auto mid = [] {
    glColor4f(0, 1, 0, 1);
    glVertex3d(0, 0, 0);
  };
  // Each axis is a strip through mid, so its colour and alpha blend from opaque green at the point
  // to faint red at each end.
  glBegin(GL_LINE_STRIP);
  mid();
  end(0, 0, 100);
  glEnd();
  glBegin(GL_LINE_STRIP);
  end(50, 0, 0);
  mid();
  end(-50, 0, 0);
  glEnd();
  glBegin(GL_LINE_STRIP);
  end(0, 50, 0);
  mid();
  end(0, -50, 0);
  glEnd();
  glDisable(GL_BLEND);
  glEndList();

  // The compass needle, red tip north.
  ArrowDL = glGenLists(1);
  glNewList(ArrowDL, GL_COMPILE);
  glBegin(GL_LINES);
  glColor3f(1, 0.3f, 0.3f);
  glVertex2d(0, 20);
  glColor3f(0.3f, 0.3f, 1);
  glVertex2d(0, -20);
  glEnd();
  glBegin(GL_QUADS);
  glColor3f(1, 0, 0);
  glVertex2d(0, 20);
  glColor3f(0, 0, 0);
  glVertex2d(-10, 0);
  glColor3f(0, 0, 1);
  glVertex2d(0, -20);
  glColor3f(0, 0, 0);
  glVertex2d(10, 0);
  glEnd();
  glEndList();

  // The ground grid: every 250 units, fading out towards the edges.
  BaseDL = glGenLists(1);
  glNewList(BaseDL, GL_COMPILE);
  glEnable(GL_BLEND);
  glEnable(GL_LINE_SMOOTH);
  // n is GroundSize rounded. Lines run every 250 units from -n to n, in both directions.
  const int n = static_cast<int>(std::lround(GroundSize));
  for (int i = -n; i <= n; i += 250) {
    // Alpha falls linearly with a line's distance from the centre. With n = 1000, the lines at 0,
    // 500 and 1000 get 0.3, 0.15 and 0.
    const float a = static_cast<float>(0.3 * (1.0 - std::abs(i) / static_cast<double>(n)));
    // Each line is a strip that is transparent at both ends and reaches alpha a where it crosses
    // the centre.
    glBegin(GL_LINE_STRIP);
    glColor4f(0.1f, 0.3f, 0.1f, 0.0f);
    glVertex3i(n, i, 0);
    glColor4f(0.1f, 0.3f, 0.1f, a);
    glVertex3i(0, i, 0);
    glColor4f(0.1f, 0.3f, 0.1f, 0.0f);
    glVertex3i(-n, i, 0);
    glEnd();
    glBegin(GL_LINE_STRIP);
    glColor4f(0.1f, 0.3f, 0.1f, 0.0f);
    glVertex3i(i, n, 0);
    glColor4f(0.1f, 0.3f, 0.1f, a);
    glVertex3i(i, 0, 0);
    glColor4f(0.1f, 0.3f, 0.1f, 0.0f);
    glVertex3i(i, -n, 0);
    glEnd();
  }
  glDisable(GL_LINE_SMOOTH);
  glDisable(GL_BLEND);
  glEndList();
}

void cLand::SetWireFrame(bool v) {
  if (v == FWireFrame) return;
  FWireFrame = v;
  // Only front faces are switched; back faces keep whatever mode they had.
  glPolygonMode(GL_FRONT, v ? GL_LINE : GL_FILL);
}

void cLand::Update() {
  ++FFreeCnt;
  // FFreeCnt counts every call, so fading work happens only on every third frame.
  if (FFreeCnt % FadeEvery != 0) return;
  std::lock_guard<std::mutex> g(FMsgLock);
  if (FMsgList.empty()) return;
  const uint32_t now = TickCount();
  // Walks from the newest. erase returns the following element, which was already visited, so the
  // decrement at the top moves on to the next older one.
  for (auto it = FMsgList.end(); it != FMsgList.begin();) {
    --it;  // newest first
    // The check uses the wrapping compare. For example, DeadTime 0xFFFFFFFE counts as passed at
    // now = 5.
    if (!TickBefore(it->DeadTime, now)) continue;
    // From 1.0, a message loses 0.1 per fading frame. With FadeEvery at 3, it is gone about 27
    // frames after its DeadTime passes.
    it->Color.A -= FadeStep;
    // The nine steps end at 0.1; the margin keeps float rounding from adding a tenth step.
    if (it->Color.A <= FadeStep + 1e-4f) it = FMsgList.erase(it);
  }
}

void cLand::Draw() {
  Create();
  TPose pose;
  const bool hasCam = ReadPose(pose);
  glDisable(GL_LIGHTING);
  // h is the eye's Z over 100. For example, Z = 500 gives h = 5 and sinks the grid to -15.
  const double h = pose.Src.Z / 100.0;
  // The grid sinks as the eye rises.
  glPushMatrix();
  glTranslated(0, 0, -h - 10.0);
  glCallList(BaseDL);
  glPopMatrix();
  if (hasCam) {
    // The marker scales with height but stays between a tenth and full size: Z = 50 gives 0.5, and
    // Z = 500 gives 1.
    const double s = std::clamp(h, 0.1, 1.0);
    glPushMatrix();
    glTranslated(pose.Src.X, pose.Src.Y, 5.0);
    glScaled(s, s, s);
    // One degree of spin for each frame that Update counted.
    glRotated(FFreeCnt, 0, 0, 1);
    glCallList(MarkPointDL);
    glPopMatrix();
  }
  glEnable(GL_LIGHTING);
}

void cLand::DrawInfo() {
  Create();
  glDisable(GL_LIGHTING);
  // Current colour, polygon stipple, pixel mode, lighting, depth buffer, accumulation buffer, viewport.
  glPushAttrib(0x0B71);
  glDisable(GL_DEPTH_TEST);
  // Projection and modelview are saved and replaced by a pixel space with its origin at the bottom
  // left and y pointing up. Both are restored at the end.
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  // A view of no size yet still gets a valid projection.
  glOrtho(0, std::max(FWinWidth, 1), 0, std::max(FWinHeight, 1), -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();

  TPose pose;
  if (FShowPosition && ReadPose(pose)) {
    // Texts sit 13 pixels below the top edge. The needle's centre is 25 pixels lower still, at x
    // 25.
    const int top = FWinHeight - 13;
    glColor3f(1, 1, 1);
    const std::string name = CompassName(pose.AngH);
    // Centres the name on x 25 at about 8 pixels per character, so "NE" starts at 17 and "N" at
    // 21.
    GlPrint(25 - 4 * static_cast<int>(name.size()), top, name);

    glEnable(GL_BLEND);
    glPushMatrix();
    glTranslated(25, FWinHeight - 38, 0);
    glRotated(pose.AngH, 0, 0, 1);
    glCallList(ArrowDL);
    glPopMatrix();
    glDisable(GL_BLEND);

    glColor3f(1, 1, 1);
    GlPrint(50, top, HeadingText(pose.AngH));
    GlPrint(100, top, PitchText(pose.AngV));
    GlPrint(150, top, CoordText('X', pose.Src.X));
    GlPrint(220, top, CoordText('Y', pose.Src.Y));
    GlPrint(290, top, CoordText('Z', pose.Src.Z));
  }

  if (FShowFps && Hrpc.HrpcAvailable) {
    // FFrmTimeMax keeps the worst frame time since the window last closed. Every 12 frames of
    // FFreeCnt it becomes the shown value and restarts, so the figure changes at most once per 12
    // frames.
    if (Hrpc.HrpcElapsedMs > FFrmTimeMax) FFrmTimeMax = Hrpc.HrpcElapsedMs;
    if (FFreeCnt % FrmTimeWindow == 0) {
      FFrmTimeShw = FFrmTimeMax;
      FFrmTimeMax = 0.0f;
    }
    const uint32_t fps = MeasuredFps.load();
    const TGlColor c = FrameTimeColor(fps, RenderRate.load());
    glColor3f(c.R, c.G, c.B);
    // Right-aligned, so the text fits the view whatever the font's width and the counter's state.
    const std::string text = FrameTimeText(FFrmTimeShw, fps);
    // x is clamped to 0, so a text wider than the view starts at the left edge instead of off
    // screen.
    GlPrint(std::max(0, FWinWidth - FrameTimeMargin - GlTextWidth(text)), FrameTimeMargin, text);
  }

  DrawMessages();

  glPopAttrib();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glEnable(GL_LIGHTING);
}

void cLand::DrawMessages() {
  std::lock_guard<std::mutex> g(FMsgLock);
  if (FMsgList.empty()) return;
  glEnable(GL_BLEND);
  int y = MsgY;
  // The newest message is drawn lowest, at (10, 10), and each older one 15 pixels higher, each in
  // its own fading alpha. The lock is held across the GL calls, so a DisplayMsg from another
  // thread waits until drawing ends.
  for (auto it = FMsgList.rbegin(); it != FMsgList.rend(); ++it, y += MsgPitch) {
    glColor4f(it->Color.R, it->Color.G, it->Color.B, it->Color.A);
    GlPrint(MsgX, y, it->Text);
  }
  glDisable(GL_BLEND);
}

void cLand::DisplayMsg(std::string_view Msg, TGlColor Color) {
  // Only an empty view is refused. A Msg of blanks alone passes and is stored as empty text.
  if (Msg.empty()) return;
  // Alpha is forced to 1 whatever Color.A holds. The text and deadline are built before the lock
  // is taken, so the lock covers only the push.
  TMsgInfo m{Trimmed(Msg), TGlColor{Color.R, Color.G, Color.B, 1.0f}, TickCount() + MsgLifeMs};
  std::lock_guard<std::mutex> g(FMsgLock);
  FMsgList.push_back(std::move(m));
}

void cLand::ClearMsgs() {
  const uint32_t now = TickCount();
  std::lock_guard<std::mutex> g(FMsgLock);
  // A DeadTime one tick before now makes TickBefore true on the next fading frame. The messages
  // then fade over the usual nine steps rather than vanishing.
  for (auto& m : FMsgList) m.DeadTime = now - 1;
}

void cLand::ClearMsgsNow() {
  std::lock_guard<std::mutex> g(FMsgLock);
  FMsgList.clear();
}

std::vector<TMsgInfo> cLand::Messages() const {
  std::lock_guard<std::mutex> g(FMsgLock);
  // Copies the list under the lock, so the caller gets a snapshot that later fading and erasing do
  // not touch.
  return {FMsgList.begin(), FMsgList.end()};
}

std::string cLand::CompassName(double AngH) {
  // The factor lies just below 1/45, so a heading on a sector boundary falls into the lower sector.
  const double x = WrapAngle360(AngH - 22.5) * 0.0222222;
  // The clamp keeps the index in 0..7 whatever WrapAngle360 returns. For example, a heading of 90
  // gives 67.5 × 0.0222222 ≈ 1.4999, which is index 1, "E".
  const int i = std::clamp(static_cast<int>(x), 0, 7);
  return CompassNames[i];
}

std::string cLand::HeadingText(double AngH) { return HeadingToText(AngH) + Degree; }

std::string cLand::PitchText(double AngV) { return FloatToText1(AngV) + Degree; }

std::string cLand::CoordText(char Axis, double Value) {
  return std::string(1, Axis) + " " + FloatToText1(Value);
}

std::string cLand::FrameTimeText(float ShownMs, uint32_t Fps) {
  const std::string fps = " (" + std::to_string(Fps) + " FPS)";
  // Values above 1 ms stay in ms, such as 16.7. Otherwise the value is multiplied by 1000 and
  // shown in µs, so 0.25 becomes 250.
  if (ShownMs > 1.0f) return "Frame time: " + FloatToText1(ShownMs) + "ms" + fps;
  return "Frame time: " + FloatToText1(static_cast<double>(ShownMs) * 1000.0) + Micro + "s" + fps;
}

TGlColor cLand::FrameTimeColor(uint32_t Fps, uint32_t Target) {
  return Fps >= Target ? TGlColor{1, 1, 1, 1} : TGlColor{1, 1, 0, 1};
}
