#pragma once
// Joystick 1 read through the Linux joystick device (/dev/input/js0). The camera sees it the way a
// Windows program sees a joystick: axes X, Y, Z (throttle) and R (rudder or twist) with their ranges,
// a 32-bit button mask and a point-of-view hat in hundredths of a degree (65535 centred).
#include <cstdint>
#include <optional>
#include <string>

// Capability bits of TJoyCaps::wCaps.
enum : uint32_t { JOYCAPS_HASZ = 1, JOYCAPS_HASR = 2, JOYCAPS_POV4DIR = 32 };

// Hat value when the hat is centred.
constexpr uint32_t JOY_POVCENTERED = 65535;

struct TJoyAxisRange {
  int32_t Min = 0, Max = 0;
};

struct TJoyCaps {
  uint32_t wCaps = 0;
  TJoyAxisRange X, Y, Z, R;
  uint32_t NumAxes = 0, NumButtons = 0;
  std::string Name;
};

// One reading: axis positions, buttons (bit value 1 is button 1) and the hat.
struct TJoyInfo {
  int32_t X = 0, Y = 0, Z = 0, R = 0;
  uint32_t Buttons = 0;
  uint32_t POV = JOY_POVCENTERED;
};

enum class TJoyAxisKind { Centred, Throttle };

// An axis position scaled for the camera, rounded to 8 decimals: a centred axis gives -0.5..0.5 with a
// dead zone of 0.05 around the middle, a throttle 0..1 (1 at the axis minimum) with a dead zone at 0.
// A position outside the range counts as the nearest end. No value (the axis is ignored) when the
// range is empty, so a device that reports min == max never causes a division by zero.
std::optional<double> JoyAxisValue(TJoyAxisKind kind, int64_t pos, int64_t min, int64_t max);

// The hat direction of the two hat axes (negative Y is up): 0, 4500, ... 31500, or 65535 when centred.
uint32_t JoyHatToPov(int hatX, int hatY);

class cJoystick {
 public:
  cJoystick() = default;
  ~cJoystick();
  cJoystick(const cJoystick&) = delete;
  cJoystick& operator=(const cJoystick&) = delete;

  // Opens the device without blocking and reads its capabilities; false when there is none.
  bool Open(const std::string& device = "/dev/input/js0");
  void Close();
  bool IsOpen() const { return FFd >= 0; }
  const TJoyCaps& Caps() const { return FCaps; }

  // Takes in every event the device has queued and gives the current state. False when the device
  // failed (for example it was unplugged); the state is then unchanged.
  bool Read(TJoyInfo& info);

 private:
  enum TRole : uint8_t { RoleNone, RoleX, RoleY, RoleZ, RoleR, RoleHatX, RoleHatY };
  int FFd = -1;
  TJoyCaps FCaps;
  TRole FRole[256] = {};  // role of each device axis
  int FHatX = 0, FHatY = 0;
  TJoyInfo FState;
};
