#pragma once
// What lies around the scene: a faint ground grid, a marker on the ground under the camera, and the
// 2D overlay in window pixels (compass, heading, pitch and position, frame time, timed messages).
// Drawing runs on the window thread with the rendering context current. The message list has its
// own lock, so a message may also arrive from another thread.
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/gl/types.h"

// One overlay message.
struct TMsgInfo {
  std::string Text;   // trimmed
  TGlColor Color;     // alpha starts at 1.0 and falls while it fades
  uint32_t DeadTime;  // tick count after which it starts fading
};

class cLand {
 public:
  static constexpr uint32_t MsgLifeMs = 10000;  // full strength this long
  static constexpr float FadeStep = 0.1f;       // alpha lost per fading frame
  static constexpr int FadeEvery = 3;           // a fading frame every third frame
  static constexpr int FrmTimeWindow = 12;      // frames per shown frame-time maximum
  static constexpr int MsgX = 10, MsgY = 10, MsgPitch = 15;
  static constexpr int FrameTimeMargin = 10;  // the frame time's right and bottom margin
  static const char* const CompassNames[8];  // "NE", "E", "SE", "S", "SW", "W", "NW", "N"

  // Needs no rendering context; the display lists are built by Create or by the first draw.
  cLand();
  // Frees the messages, and the display lists when they were built (context current then).
  ~cLand();
  cLand(const cLand&) = delete;
  cLand& operator=(const cLand&) = delete;

  // Builds the three display lists (context current); a second call does nothing.
  void Create();
  void Init() {}

  int WinWidth() const { return FWinWidth; }
  int WinHeight() const { return FWinHeight; }
  void SetWinWidth(int v) { FWinWidth = v; }
  void SetWinHeight(int v) { FWinHeight = v; }
  bool WireFrame() const { return FWireFrame; }
  // On a change: front faces drawn as lines (true) or filled (false). Same value: no GL call.
  void SetWireFrame(bool v);
  bool ShowPosition() const { return FShowPosition; }
  void SetShowPosition(bool v) { FShowPosition = v; }
  bool ShowFps() const { return FShowFps; }
  void SetShowFps(bool v) { FShowFps = v; }

  // Once per frame: the frame counter and the fading of the messages.
  void Update();
  // Ground grid and ground marker, in scene coordinates, right after the camera set the view.
  void Draw();
  // The 2D overlay, after the scene.
  void DrawInfo();

  // Adds a message (text trimmed of surrounding blanks); an empty Msg is ignored.
  void DisplayMsg(std::string_view Msg, TGlColor Color);
  // Every message starts fading at the next fading frame.
  void ClearMsgs();
  // Every message gone at once.
  void ClearMsgsNow();

  // The messages, oldest first.
  std::vector<TMsgInfo> Messages() const;
  int FreeCnt() const { return FFreeCnt; }
  float FrmTimeShw() const { return FFrmTimeShw; }

  // The overlay's texts (UTF-8; the font draws "°" and "µ").
  static std::string CompassName(double AngH);
  static std::string HeadingText(double AngH);  // "123.4°"
  static std::string PitchText(double AngV);    // "-15.0°"
  static std::string CoordText(char Axis, double Value);  // "X 12.5"
  // The shown frame time: above 1 ms in ms, else in µs, with the measured frame rate.
  static std::string FrameTimeText(float ShownMs, uint32_t Fps);
  // White when the measured rate reaches the target, else yellow.
  static TGlColor FrameTimeColor(uint32_t Fps, uint32_t Target);

 private:
  void DrawMessages();

  uint32_t MarkPointDL = 0;
  uint32_t BaseDL = 0;
  uint32_t ArrowDL = 0;
  int FFreeCnt = 0;
  int FWinWidth = 0, FWinHeight = 0;
  bool FWireFrame = false;
  bool FShowPosition = true;
  bool FShowFps = false;
  float FFrmTimeMax = 0.0f;
  float FFrmTimeShw = 0.0f;
  mutable std::mutex FMsgLock;
  std::list<TMsgInfo> FMsgList;  // oldest first
};

// The overlay of the program; created and freed by the main window.
extern cLand* Land;
