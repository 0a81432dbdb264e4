/*
 * Moves and draws the viewer camera. Mouse, key and wheel handlers set flags and reference pixels
 * in Ctrl and change the speeds, and a left drag turns the angles directly. Update runs once per
 * frame: it pumps the joystick, turns the speeds into motion of Src, recomputes Dst and Mdl
 * through CalcUserDest, and lets each speed decay when no input holds it. GlLocate then sets the
 * view from the user camera or the fixed camera, and Draw shows the user camera as a marker while
 * the fixed one is in use. Pose fields are changed under the re-entrant PoseLock, so the locked
 * helpers can call one another.
 */
#include "engine/view/camera.h"

#include <cmath>
#include <cstdlib>

#include "base/support.h"
#include "base/text_utils.h"
#include "engine/gl/gl.h"
#include "engine/gl/vector.h"
#include "platform/clock.h"

cCamera* Camera = nullptr;

namespace {

constexpr double DegToRad = 0.0174532925199433;
constexpr uint32_t JoyPeriodMs = 10;     // the joystick is read every 10 ms
constexpr uint32_t JoyMaxCatchUp = 10;   // periods taken at most in one frame after a stall

// V moves towards T by at most S.
void Approach(int& v, int t, int s) {
  // Example: v 0, t 100, s 10 gives 10; from 95 it gives 100, so v never passes T.
  if (t > v) v = t > v + s ? v + s : t;
  else if (t < v) v = t < v - s ? v - s : t;
}

// Brings a speed 5 closer to zero per call, and a speed of 5 or less becomes 0 at once, so the
// sign never flips: 12 gives 7, then 2, then 0.
void Decay(int& v) {
  if (std::abs(v) <= 5) v = 0;
  else v += v > 0 ? -5 : 5;
}

// Keeps the pitch within ±89 degrees, so the user view direction never lines up with the up vector
// (0, 0, 1) that GlLocate passes to gluLookAt.
double ClampPitch(double a) { return a < -89.0 ? -89.0 : a > 89.0 ? 89.0 : a; }

// Gives the unit view vector for a heading and pitch in degrees. Heading 0 looks along +Y and 90
// along +X, so heading runs clockwise seen from above. Positive pitch raises Z; for example,
// heading 90 and pitch 0 give (1, 0, 0).
TVertex Direction(double angH, double angV) {
  const double h = angH * DegToRad, v = angV * DegToRad;
  return {std::sin(h) * std::cos(v), std::cos(h) * std::cos(v), std::sin(v)};
}

TVertex Along(const TVertex& p, const TVertex& d, double k) { return VecAdd(p, VecScale(d, k)); }

// Sets diffuse and ambient colour for both faces; specular and shininess are set once in Draw and
// kept for both markers.
void SetMaterial(const float* diffuse, const float* ambient) {
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
}

}  // namespace

// A failed open leaves Joy.Error set, and Joy.Enabled stays false until the user switches the
// joystick on.
cCamera::cCamera(std::string joystickDevice) : FJoyDevice(std::move(joystickDevice)) {
  JoyInitialize();
}

cCamera::~cCamera() {
  if (Joy.Initialized) {
    Joy.Enabled = false;
    FJoystick.Close();
    Joy.Initialized = false;
  }
}

void cCamera::Init(const TCamDef& user, const TCamDef& fixed) {
  std::lock_guard<std::recursive_mutex> g(PoseLock);
  // An update rate of 0 gives a base time of 0 instead of dividing by zero.
  const unsigned rate = UpdateRate.load();
  FBaseTime = rate ? 1.0 / rate : 0.0;
  UserIni = user;
  FixedIni = fixed;
  ResetPos();
}

// Restores both cameras from the stored definitions and clears the speeds and all input state. A
// key that was held, a drag or a joystick deflection from before therefore does not keep the
// camera moving.
void cCamera::ResetPos() {
  std::lock_guard<std::recursive_mutex> g(PoseLock);
  Src = UserIni.Src;
  AngV = UserIni.AngV;
  AngH = UserIni.AngH;
  Dist = UserIni.Dist;
  CalcUserDest();
  Fixed = FixedIni;
  CalcFixedDest();
  VelFw = VelLt = VelVt = 0;
  Ctrl = TCtrl{};
}

// Dst lies Dist ahead of the eye along the view vector and Mdl lies halfway there. Both keep their
// old values until this runs after Src or an angle changes.
void cCamera::CalcUserDest() {
  std::lock_guard<std::recursive_mutex> g(PoseLock);
  Dir = Direction(AngH, AngV);
  Dst = Along(Src, Dir, Dist);
  Mdl = Along(Src, Dir, Dist / 2);
}

// The fixed camera's target, from its own angles and distance; GlLocate aims the fixed view at it.
void cCamera::CalcFixedDest() {
  std::lock_guard<std::recursive_mutex> g(PoseLock);
  FixedDst = Along(Fixed.Src, Direction(Fixed.AngH, Fixed.AngV), Fixed.Dist);
}

// Zeroing the vertical speed at a limit keeps it from building up while the eye rests against the
// floor or ceiling. Callers hold PoseLock.
void cCamera::ClampHeight() {
  if (UseFloor && Src.Z < Floor) {
    Src.Z = Floor;
    VelVt = 0;
  }
  if (UseCeiling && Src.Z > Ceiling) {
    Src.Z = Ceiling;
    VelVt = 0;
  }
}

void cCamera::Update() {
  // The joystick is pumped before the lock is taken; JoyApply takes the same lock itself.
  JoyPump();
  std::lock_guard<std::recursive_mutex> g(PoseLock);
  // With Ctrl held, the up and down keys change the vertical speed by 7 a frame; otherwise they
  // change the forward speed by 5. Nothing more is added once the speed is 100 or more in size.
  if (Ctrl.KeyUp || Ctrl.KeyDw) {
    int& v = Ctrl.KeyCtrl ? VelVt : VelFw;
    const int step = Ctrl.KeyCtrl ? 7 : 5;
    if (Ctrl.KeyUp && v < 100) v += step;
    if (Ctrl.KeyDw && v > -100) v -= step;
  }
  if (Ctrl.KeyLf || Ctrl.KeyRg) {
    if (Ctrl.KeyRg && VelLt < 100) VelLt += 5;
    if (Ctrl.KeyLf && VelLt > -100) VelLt -= 5;
  }
  // The vertical speed moves the eye by a twentieth of its value per frame, so speed 100 raises it
  // by 5. The height is clamped before the horizontal step.
  if (VelVt != 0) Src.Z += VelVt / 20.0;
  ClampHeight();

  // Each speed is reduced by the other's size, so moving on both axes is about as fast over the
  // ground as moving on one.
  const double kL = 1.0 - std::abs(VelLt) * 0.293 / 100.0;
  // Example: VelFw and VelLt both 100 give factors of 0.707, so f and l are 7.07 each. The step is
  // then sqrt(7.07² + 7.07²) ≈ 10, the same as 100 forward alone (100 / 10).
  const double kF = 1.0 - std::abs(VelFw) * 0.293 / 100.0;
  const double f = VelFw * kL / 10.0;
  const double l = VelLt * kF / 10.0;
  // Forward follows the heading as Direction does, (sin, cos); right is that vector turned 90
  // degrees clockwise, (cos, −sin).
  const double s = std::sin(AngH * DegToRad), c = std::cos(AngH * DegToRad);
  Src.X += f * s + l * c;
  Src.Y += f * c - l * s;
  CalcUserDest();

  // Forward speed decays only when no arrow key, stick Y or throttle drives it, and lateral speed
  // only when no side key or stick X does. Vertical speed decays whenever stick Y is centred, so
  // with Ctrl and a key held it gains 7 and loses 5, a net 2 per frame.
  if (!Ctrl.KeyUp && !Ctrl.KeyDw && Ctrl.JoyY == 0 && Ctrl.JoyZ == 0) Decay(VelFw);
  if (!Ctrl.KeyLf && !Ctrl.KeyRg && Ctrl.JoyX == 0) Decay(VelLt);
  if (Ctrl.JoyY == 0) Decay(VelVt);
}

void cCamera::GlLocate() {
  std::lock_guard<std::recursive_mutex> g(PoseLock);
  // The up vector is +Z for both cameras.
  if (FixedCam)
    gluLookAt(Fixed.Src.X, Fixed.Src.Y, Fixed.Src.Z, FixedDst.X, FixedDst.Y, FixedDst.Z, 0, 0, 1);
  else
    gluLookAt(Src.X, Src.Y, Src.Z, Dst.X, Dst.Y, Dst.Z, 0, 0, 1);
}

// Runs from Draw rather than the constructor because display lists need a current GL context. The
// sphere of radius 10 is turned 180 degrees about Z inside the list, so that turn is repeated on
// every call.
void cCamera::BuildDisplayLists() {
  SphereDL = glGenLists(1);
  GLUquadric* q = gluNewQuadric();
  glNewList(SphereDL, GL_COMPILE);
  glRotated(180.0, 0, 0, 1);
  gluSphere(q, 10.0, 24, 24);
  glEndList();
  gluDeleteQuadric(q);

  // A cone with its tip at the origin, opening backwards along the view axis, closed by a disk.
  ArrowDL = glGenLists(1);
  q = gluNewQuadric();
  glNewList(ArrowDL, GL_COMPILE);
  glRotated(90.0, 1, 0, 0);
  gluCylinder(q, 0.0, 5.0, 50.0, 24, 1);
  glTranslated(0, 0, 50.0);
  gluDisk(q, 0.0, 5.0, 24, 1);
  glEndList();
  gluDeleteQuadric(q);
}

// The user camera is drawn only while the view comes from the fixed camera.
void cCamera::Draw() {
  if (!FixedCam) return;
  if (SphereDL == 0) BuildDisplayLists();
  std::lock_guard<std::recursive_mutex> g(PoseLock);

  // The line from eye (yellow) to target (green) is drawn unlit so that glColor sets its colours.
  // Lighting is switched back on for the lit markers.
  glDisable(GL_LIGHTING);
  glBegin(GL_LINES);
  glColor3f(0.7f, 0.7f, 0.0f);
  glVertex3d(Src.X, Src.Y, Src.Z);
  glColor3f(0.0f, 0.7f, 0.0f);
  glVertex3d(Dst.X, Dst.Y, Dst.Z);
  glEnd();
  glColor3f(1.0f, 1.0f, 1.0f);
  glEnable(GL_LIGHTING);

  static const float specular[4] = {1, 1, 1, 1};
  static const float eyeDiffuse[4] = {0.6f, 0.5f, 0.0f, 1.0f}, eyeAmbient[4] = {0.1f, 0.1f, 0.0f, 1.0f};
  static const float dstDiffuse[4] = {0.0f, 0.6f, 0.0f, 1.0f}, dstAmbient[4] = {0.0f, 0.1f, 0.0f, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 30.0f);
  SetMaterial(eyeDiffuse, eyeAmbient);
  // Each marker is placed at its point and turned like the view: by the heading about −Z
  // (clockwise, as in Direction), then by the pitch about X. Push and pop keep these turns and the
  // list's own rotation from reaching the next drawing.
  glPushMatrix();
  glTranslated(Src.X, Src.Y, Src.Z);
  glRotated(AngH, 0, 0, -1);
  glRotated(AngV, 1, 0, 0);
  glCallList(SphereDL);
  glPopMatrix();

  SetMaterial(dstDiffuse, dstAmbient);
  glPushMatrix();
  glTranslated(Dst.X, Dst.Y, Dst.Z);
  glRotated(AngH, 0, 0, -1);
  glRotated(AngV, 1, 0, 0);
  glCallList(ArrowDL);
  glPopMatrix();
}

// MouY and MouZ start on the same row but move apart: the left drag updates MouY and the right
// drag updates MouZ. BakX and BakY keep the press pixel for the click test in MouseUp.
void cCamera::MouseDown(int X, int Y, TShiftState Shift) {
  Ctrl.MouX = X;
  Ctrl.MouY = Y;
  Ctrl.MouZ = Y;
  Ctrl.TrackMouse = true;
  Ctrl.ClickMouse = false;
  BakX = X;
  BakY = Y;
}

void cCamera::MouseUp(int X, int Y, TShiftState Shift) {
  Ctrl.TrackMouse = false;
  // A click is a release on the very pixel of the press; one pixel of movement makes it a drag.
  Ctrl.ClickMouse = X == BakX && Y == BakY;
}

void cCamera::MouseMove(int x, int y, TShiftState Shift) {
  if (!Ctrl.TrackMouse) return;
  std::lock_guard<std::recursive_mutex> g(PoseLock);
  if (Shift & ssLeft) {
    // Ten pixels of horizontal drag turn the heading by one degree, wrapped by WrapAngle360.
    if (x > Ctrl.MouX) AngH = WrapAngle360(AngH + (x - Ctrl.MouX) / 10.0);
    else if (x < Ctrl.MouX) AngH = WrapAngle360(AngH - (Ctrl.MouX - x) / 10.0);
    Ctrl.MouX = x;
    // At a pitch limit the reference row stays put, so turning back starts only once the pointer
    // returns past the row where the limit was reached.
    if (y > Ctrl.MouY) {
      // Dragging down lowers the pitch: 20 pixels down takes 2 degrees off.
      AngV += (Ctrl.MouY - y) / 10.0;
      if (AngV <= -89.0) AngV = -89.0;
      else Ctrl.MouY = y;
    } else if (y < Ctrl.MouY) {
      AngV += (Ctrl.MouY - y) / 10.0;
      if (AngV >= 89.0) AngV = 89.0;
      else Ctrl.MouY = y;
    }
  }
  // Right-dragging upwards adds one unit of vertical speed per pixel, so 30 pixels up adds 30.
  if ((Shift & ssRight) && y != Ctrl.MouZ) {
    VelVt += Ctrl.MouZ - y;
    Ctrl.MouZ = y;
  }
}

void cCamera::MouseWheel(int Delta) {
  std::lock_guard<std::recursive_mutex> g(PoseLock);
  // Any positive Delta adds 13 and any negative Delta takes 13, whatever its size; Delta 0 does
  // nothing.
  if (Delta >= 1) VelVt += 13;
  else if (Delta < 0) VelVt -= 13;
  ClampHeight();
}

namespace {
// Windows virtual-key codes: 17 is Ctrl, and 37, 38, 39 and 40 are the left, up, right and down
// arrows. Any other key gives null and changes no flag.
bool* ArrowFlag(TCtrl& c, uint32_t vk) {
  switch (vk) {
    case 17: return &c.KeyCtrl;
    case 37: return &c.KeyLf;
    case 38: return &c.KeyUp;
    case 39: return &c.KeyRg;
    case 40: return &c.KeyDw;
    default: return nullptr;
  }
}
}  // namespace

void cCamera::KeyDown(uint32_t VirKey, TShiftState Shift) {
  if (bool* f = ArrowFlag(Ctrl, VirKey)) *f = true;
  // Ctrl can also arrive as a modifier of another key's press, which sets KeyCtrl as well.
  if (Shift & ssCtrl) Ctrl.KeyCtrl = true;
}

void cCamera::KeyUp(uint32_t VirKey, TShiftState Shift) {
  if (bool* f = ArrowFlag(Ctrl, VirKey)) *f = false;
  // Ctrl still held: releasing another key must not turn the vertical motion into forward motion.
  if (Shift & ssCtrl) Ctrl.KeyCtrl = true;
}

void cCamera::JoyInitialize() {
  if (Joy.Initialized) return;
  // An empty path or a device that cannot be opened sets Error, after which JoyPump never reads
  // the joystick.
  if (FJoystick.Open(FJoyDevice)) {
    Joy.Caps = FJoystick.Caps();
    Ctrl.JoyX = Ctrl.JoyY = Ctrl.JoyZ = 0.0;
    Joy.Initialized = true;
  } else {
    Joy.Error = true;
  }
}

void cCamera::JoyPump() {
  const bool active = Joy.Initialized && Joy.Enabled && !Joy.Error;
  const uint32_t now = TickCount();
  if (!active) {
    // A deflection left over from a switched-off or failed joystick would keep the speeds from
    // decaying and the camera would never stop.
    Ctrl.JoyX = Ctrl.JoyY = Ctrl.JoyZ = Ctrl.JoyR = 0.0;
    FJoyActive = false;
    return;
  }
  if (!FJoyActive) {
    FJoyActive = true;
    // Setting the tick one period back makes the first call after activation take a reading at
    // once.
    FJoyTick = now - JoyPeriodMs;
  }
  // Unsigned subtraction stays correct across a wrap of TickCount. Example: 37 ms since the last
  // tick gives 3 periods; the tick advances by 30, and the 7 ms left over count toward the next
  // frame.
  uint32_t periods = (now - FJoyTick) / JoyPeriodMs;
  if (periods == 0) return;
  // After a stall of more than 10 periods, only 10 are applied and the rest of the backlog is
  // dropped by restarting from now.
  if (periods > JoyMaxCatchUp) {
    periods = JoyMaxCatchUp;
    FJoyTick = now;
  } else {
    FJoyTick += periods * JoyPeriodMs;
  }
  JoyDoMove();
  // The device is read once, and the same reading is applied again for each further period. The
  // speeds thus approach their targets as if the stick had been read every 10 ms.
  for (uint32_t i = 1; i < periods && !Joy.Error; ++i) JoyApply(Joy.InfoEx);
  if (Joy.Error) {
    Ctrl.JoyX = Ctrl.JoyY = Ctrl.JoyZ = Ctrl.JoyR = 0.0;
    FJoyActive = false;
  }
}

void cCamera::JoyDoMove() {
  if (!Joy.Initialized || !Joy.Enabled || Joy.Error) return;
  if (!FJoystick.Read(Joy.InfoEx)) {
    Joy.Error = true;
    return;
  }
  JoyApply(Joy.InfoEx);
}

// Copies the stick into Ctrl, then turns it into speed and angle changes. An axis with an empty
// range keeps its last value.
void cCamera::JoyApply(const TJoyInfo& info) {
  std::lock_guard<std::recursive_mutex> g(PoseLock);
  const TJoyCaps& caps = Joy.Caps;
  auto take = [](double& out, TJoyAxisKind kind, int32_t pos, const TJoyAxisRange& r) {
    if (auto a = JoyAxisValue(kind, pos, r.Min, r.Max)) out = *a;
  };
  take(Ctrl.JoyX, TJoyAxisKind::Centred, info.X, caps.X);
  take(Ctrl.JoyY, TJoyAxisKind::Centred, info.Y, caps.Y);
  if (caps.wCaps & JOYCAPS_HASR) take(Ctrl.JoyR, TJoyAxisKind::Centred, info.R, caps.R);
  if (caps.wCaps & JOYCAPS_HASZ) take(Ctrl.JoyZ, TJoyAxisKind::Throttle, info.Z, caps.Z);

  // Button 3 (bit value 4) makes stick Y drive the vertical speed; button 4 (bit value 8) makes
  // the stick turn the view instead of moving it.
  const bool button3 = info.Buttons & 4, button4 = info.Buttons & 8;
  const double jx = Ctrl.JoyX, jy = Ctrl.JoyY, jz = Ctrl.JoyZ, jr = Ctrl.JoyR;
  if (jy != 0) {
    // Each Approach step is a twentieth of its target. Full deflection 0.5 aims at 100 in steps of
    // 5; below 0.1 the step rounds to 0 and the speed holds.
    if (button3) Approach(VelVt, int(200 * jy), std::abs(int(10 * jy)));
    else if (button4) AngV = ClampPitch(AngV + jy);
    else if (jz == 0 && !Ctrl.KeyUp && !Ctrl.KeyDw)
      Approach(VelFw, int(-200 * jy), std::abs(int(10 * jy)));  // stick forward moves forward
  }
  if (jx != 0) {
    if (button4) AngH = WrapAngle360(AngH + jx);
    else if (!Ctrl.KeyLf && !Ctrl.KeyRg) Approach(VelLt, int(200 * jx), std::abs(int(10 * jx)));
  }
  // The throttle, 0..1, aims the forward speed at up to 100 in steps of up to 20. It only drives
  // forward, and stick Y does not drive the forward speed while the throttle is off zero.
  if (jz != 0 && int(100 * jz) > 0) Approach(VelFw, int(100 * jz), std::abs(int(20 * jz)));
  if (jr != 0) AngH = WrapAngle360(AngH + jr);

  if (info.Buttons & 1) Ctrl.Button1 = true;
  if (info.Buttons & 2) Ctrl.Button2 = true;

  // The hat is ignored during a mouse drag. Diagonals use 0.213 on both angles, about 0.3 / √2, so
  // the turn rate matches the straight directions.
  if ((caps.wCaps & JOYCAPS_POV4DIR) && !Ctrl.TrackMouse && info.POV != JOY_POVCENTERED) {
    switch (info.POV) {
      case 0: AngV += 0.3; break;
      case 4500: AngV += 0.213; AngH = WrapAngle360(AngH + 0.213); break;
      case 9000: AngH = WrapAngle360(AngH + 0.3); break;
      case 13500: AngH = WrapAngle360(AngH + 0.213); AngV -= 0.213; break;
      case 18000: AngV -= 0.3; break;
      case 22500: AngV -= 0.213; AngH = WrapAngle360(AngH - 0.213); break;
      case 27000: AngH = WrapAngle360(AngH - 0.3); break;
      case 31500: AngH = WrapAngle360(AngH - 0.213); AngV += 0.213; break;
      default: break;
    }
    AngV = ClampPitch(AngV);
  }
}
