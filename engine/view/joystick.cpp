/*
 * Reads the Linux joystick device and presents it in the form the camera uses. Open queries the
 * axis and button counts and the axis map, gives each device axis a role (X, Y, throttle, rudder
 * or twist, hat) and fills TJoyCaps to match. Read then drains the non-blocking event queue into a
 * kept state and returns it, with the two hat axes folded into one POV value by JoyHatToPov.
 * JoyAxisValue scales raw positions for the camera.
 */
#include "engine/view/joystick.h"

#include <fcntl.h>
#include <linux/input.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>

namespace {

double Round8(double a) { return std::round(a * 1e8) / 1e8; }  // halves away from zero

// The joystick driver scales every axis to this range.
constexpr int32_t JsAxisMax = 32767;

}  // namespace

std::optional<double> JoyAxisValue(TJoyAxisKind kind, int64_t pos, int64_t min, int64_t max) {
  if (max <= min) return std::nullopt;
  if (pos < min) pos = min;
  if (pos > max) pos = max;
  // Centred example on −32767..32767: position 0 gives 0, and 32767 gives 0.5 − 0.05 = 0.45,
  // stretched by 1/0.9 back to 0.5. The dead zone therefore does not shorten the travel.
  const double frac = double(pos - min) / double(max - min);
  double a;
  if (kind == TJoyAxisKind::Centred) {
    a = frac - 0.5;
    if (a > 0) a = a < 0.05 ? 0.0 : a - 0.05;
    else if (a < 0) a = a > -0.05 ? 0.0 : a + 0.05;
    a *= 1.11111111111111;
  } else {
    // The throttle is inverted: the minimum gives 1 − 0.05 = 0.95, times 1/0.95 = 1, and the
    // maximum gives 0. frac stays within 0..1, so a is never negative.
    a = 1.0 - frac;
    if (a > 0) a = a < 0.05 ? 0.0 : a - 0.05;
    a *= 1.05263157894737;
  }
  return Round8(a);
}

uint32_t JoyHatToPov(int hatX, int hatY) {
  // Only the sign of each hat axis counts. Example: hatX 1 and hatY −1 (right and up) select row
  // 0, column 2, which is 4500.
  const int x = hatX > 0 ? 1 : hatX < 0 ? -1 : 0;
  const int y = hatY > 0 ? 1 : hatY < 0 ? -1 : 0;
  static const uint32_t table[3][3] = {
      // x = -1, 0, 1
      {31500, 0, 4500},                 // up
      {27000, JOY_POVCENTERED, 9000},   // middle
      {22500, 18000, 13500},            // down
  };
  return table[y + 1][x + 1];
}

cJoystick::~cJoystick() { Close(); }

bool cJoystick::Open(const std::string& device) {
  // Closing first lets Open be called again without leaking the earlier descriptor.
  Close();
  if (device.empty()) return false;
  const int fd = ::open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  uint8_t axes = 0, buttons = 0;
  if (::ioctl(fd, JSIOCGAXES, &axes) < 0 || ::ioctl(fd, JSIOCGBUTTONS, &buttons) < 0) {
    ::close(fd);
    return false;
  }
  uint8_t axmap[ABS_CNT] = {};
  if (::ioctl(fd, JSIOCGAXMAP, axmap) < 0) {
    // Old drivers: assume the usual order X, Y, throttle, rudder.
    for (int i = 0; i < ABS_CNT; ++i) axmap[i] = uint8_t(i);
    if (axes > 2) axmap[2] = ABS_THROTTLE;
    if (axes > 3) axmap[3] = ABS_RUDDER;
  }
  char name[128] = {};
  // The length passed leaves the last byte zero, so the name stays terminated; a failure gives an
  // empty name.
  if (::ioctl(fd, JSIOCGNAME(sizeof(name) - 1), name) < 0) name[0] = 0;

  FFd = fd;
  FCaps = TJoyCaps{};
  FCaps.NumAxes = axes;
  FCaps.NumButtons = buttons;
  FCaps.Name = name;
  std::memset(FRole, 0, sizeof(FRole));

  bool hasAbsZ = false;
  // ABS_Z is looked for across the whole map first, because whether ABS_RZ may act as the twist
  // depends on it.
  for (unsigned i = 0; i < axes && i < ABS_CNT; ++i) hasAbsZ |= axmap[i] == ABS_Z;
  const TJoyAxisRange full{-JsAxisMax, JsAxisMax};
  bool hatX = false, hatY = false, haveR = false;
  for (unsigned i = 0; i < axes && i < ABS_CNT; ++i) {
    switch (axmap[i]) {
      case ABS_X: FRole[i] = RoleX; FCaps.X = full; break;
      case ABS_Y: FRole[i] = RoleY; FCaps.Y = full; break;
      case ABS_THROTTLE: FRole[i] = RoleZ; FCaps.Z = full; FCaps.wCaps |= JOYCAPS_HASZ; break;
      case ABS_RUDDER:
        FRole[i] = RoleR; FCaps.R = full; FCaps.wCaps |= JOYCAPS_HASR; haveR = true;
        break;
      case ABS_RZ:
        // A twist stick reports its twist here; on a game pad ABS_Z and ABS_RZ are the two triggers,
        // which rest at one end and would turn the view for ever.
        if (!hasAbsZ && !haveR) { FRole[i] = RoleR; FCaps.R = full; FCaps.wCaps |= JOYCAPS_HASR; }
        break;
      case ABS_HAT0X: FRole[i] = RoleHatX; hatX = true; break;
      case ABS_HAT0Y: FRole[i] = RoleHatY; hatY = true; break;
      default: break;
    }
  }
  if (hatX && hatY) FCaps.wCaps |= JOYCAPS_POV4DIR;
  // Until the driver reports the initial state, axes rest in the middle and the throttle at zero.
  FState = TJoyInfo{};
  // The axis maximum maps to throttle 0 in JoyAxisValue.
  FState.Z = JsAxisMax;
  FHatX = FHatY = 0;
  return true;
}

void cJoystick::Close() {
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
}

bool cJoystick::Read(TJoyInfo& info) {
  if (FFd < 0) return false;
  js_event ev[64];
  for (;;) {
    // One read takes up to 64 events. A short read means the queue is empty, EAGAIN means nothing
    // was queued, and EINTR retries.
    const ssize_t n = ::read(FFd, ev, sizeof(ev));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return false;
    }
    // End of file counts as a failure, as does any other read error.
    if (n == 0) return false;
    const size_t count = size_t(n) / sizeof(js_event);
    for (size_t k = 0; k < count; ++k) {
      const js_event& e = ev[k];
      // Initial-state events, flagged with JS_EVENT_INIT, are taken like live ones, so the state
      // matches the device right after opening.
      const uint8_t type = e.type & ~JS_EVENT_INIT;
      if (type == JS_EVENT_BUTTON) {
        // Only buttons 0..31 fit in the mask; button 0 has bit value 1.
        if (e.number < 32) {
          const uint32_t bit = 1u << e.number;
          FState.Buttons = e.value ? (FState.Buttons | bit) : (FState.Buttons & ~bit);
        }
      } else if (type == JS_EVENT_AXIS) {
        // e.number is an 8-bit index and FRole has 256 entries, so every index is in range.
        // Unmapped axes have RoleNone and are dropped.
        switch (FRole[e.number]) {
          case RoleX: FState.X = e.value; break;
          case RoleY: FState.Y = e.value; break;
          case RoleZ: FState.Z = e.value; break;
          case RoleR: FState.R = e.value; break;
          case RoleHatX: FHatX = e.value; break;
          case RoleHatY: FHatY = e.value; break;
          default: break;
        }
      }
    }
    if (size_t(n) < sizeof(ev)) break;
  }
  // Without both hat axes the POV stays centred.
  FState.POV = (FCaps.wCaps & JOYCAPS_POV4DIR) ? JoyHatToPov(FHatX, FHatY) : JOY_POVCENTERED;
  info = FState;
  return true;
}
