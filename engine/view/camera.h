#pragma once
// The viewer of the 3D scene: the user camera that the keys, the mouse, the wheel, a joystick and the
// route player move, and a fixed observer camera that shows the user camera as a marker.
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/gl/types.h"
#include "engine/model/records.h"  // TCamDef
#include "engine/view/joystick.h"

// Modifier keys and mouse buttons held during an input event. Shift, Alt and Ctrl have the bit values
// of ModifierKeys, so that set can be passed as it is.
#ifndef VX_TSHIFTSTATE_DEFINED
#define VX_TSHIFTSTATE_DEFINED
using TShiftState = uint16_t;
enum : uint16_t { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
#endif

// Input state; ResetPos clears all of it.
struct TCtrl {
  bool KeyUp = false, KeyDw = false, KeyLf = false, KeyRg = false;
  bool KeyCtrl = false;
  bool TrackMouse = false;  // a button was pressed in the view and not yet released
  bool ClickMouse = false;  // the last release happened at the pixel of the press
  int MouX = 0, MouY = 0;   // reference pixel of the left-button drag
  int MouZ = 0;             // reference row of the right-button drag
  double JoyX = 0.0, JoyY = 0.0, JoyZ = 0.0, JoyR = 0.0;  // X, Y, R in -0.5..0.5; Z in 0..1
  bool Button1 = false, Button2 = false;                  // latched when seen down
};

struct TJoy {
  bool Initialized = false;  // the device is open
  bool Enabled = false;      // switched by the user
  bool Error = false;        // the joystick failed and is no longer read
  TJoyCaps Caps;
  TJoyInfo InfoEx;           // the last reading
};

class cCamera {
 public:
  // Opens the joystick device when there is one; an empty path means no joystick. Needs no GL:
  // the marker display lists are built by the first Draw.
  explicit cCamera(std::string joystickDevice = "/dev/input/js0");
  ~cCamera();
  cCamera(const cCamera&) = delete;
  cCamera& operator=(const cCamera&) = delete;

  bool PauseSys() const { return FPauseSys; }  // declared for symmetry with the other services; unused
  void SetPauseSys(bool v) { FPauseSys = v; }

  void Init(const TCamDef& user, const TCamDef& fixed);
  void ResetPos();
  void CalcUserDest();   // Dir, Dst, Mdl from Src, AngH, AngV, Dist
  void CalcFixedDest();  // FixedDst from Fixed
  void Update();         // one frame of motion
  void GlLocate();       // gluLookAt of the user or the fixed camera
  void Draw();           // the user camera's marker while the fixed camera is in use

  void MouseDown(int X, int Y, TShiftState Shift);
  void MouseUp(int X, int Y, TShiftState Shift);
  void MouseMove(int x, int y, TShiftState Shift);
  void MouseWheel(int Delta);
  void KeyDown(uint32_t VirKey, TShiftState Shift);
  void KeyUp(uint32_t VirKey, TShiftState Shift);

  void JoyInitialize();
  // One joystick reading: reads the device and applies it (JoyApply).
  void JoyDoMove();
  // Applies one reading to the speeds and angles.
  void JoyApply(const TJoyInfo& info);

  // Guards the pose (Src, Dst, Mdl, Dir, AngV, AngH, Dist) for every reader and writer. Re-entrant.
  // Lock order: the route player's RouteLock first, never the other way round.
  std::recursive_mutex PoseLock;

  uint32_t SphereDL = 0;  // eye marker
  uint32_t ArrowDL = 0;   // target marker
  double FBaseTime = 0.0;  // 1 / UpdateRate
  int BakX = -1, BakY = -1;  // pixel of the last mouse press
  TCamDef UserIni, FixedIni;
  // User camera pose (under PoseLock).
  TVertex Src, Dst, Mdl, Dir;
  double AngV = 0.0, AngH = 0.0, Dist = 0.0;
  // Speeds: forward, lateral (positive to the right), vertical (positive up).
  int VelFw = 0, VelLt = 0, VelVt = 0;
  TCtrl Ctrl;
  double Floor = 0.0;
  bool UseFloor = false;
  double Ceiling = 0.0;
  bool UseCeiling = false;
  bool FixedCam = false;
  TCamDef Fixed;
  TVertex FixedDst;
  TJoy Joy;

 private:
  void ClampHeight();
  void JoyPump();
  void BuildDisplayLists();

  bool FPauseSys = false;
  cJoystick FJoystick;
  std::string FJoyDevice;
  uint32_t FJoyTick = 0;   // tick of the last joystick period taken
  bool FJoyActive = false;
};

// The camera of the program; created and freed by the main window.
extern cCamera* Camera;
