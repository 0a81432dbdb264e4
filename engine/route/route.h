#pragma once
// cRoute: the camera route. An ordered, closed list of way points (eye, target, view angles, stop
// delay, action script), the smoothed steps built from them, and their playback: every update tick
// moves the user camera along the steps, brakes before stops, waits out the delays and hands the
// points' script items to the scene. Also draws the route and reads and writes ".rte" files.
//
// Threads: Update runs on the timer thread, everything else on the window thread. The steps and the
// play state are guarded by RouteLock; Update takes the camera's PoseLock inside it, never the other
// way round. OnScript and OnReStart fire after RouteLock is released, so their handlers may call back
// into the route. The way points themselves belong to the window thread: the shell may change a
// point's fields through its PPnt and then calls CreateRouteBezier.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/gl/types.h"

class cCamera;

namespace uRoute {

// A way point.
struct TPnt {
  uint32_t ID = 0;  // unique among the live points; not stored in files
  TVertex Src;      // eye position
  TVertex Dst;      // target point
  double AngH = 0.0, AngV = 0.0;  // heading and pitch of the camera here, degrees
  uint32_t Delay = 0;             // stop here, ms; 0 = no stop
  std::string Script;             // action script
};

}  // namespace uRoute

using PPnt = uRoute::TPnt*;

// A step of the smoothed path.
struct TCmd {
  TVertex Src;  // eye position
  TVertex Dst;  // target position
  double Tim = 0.0;   // parameter on its segment
  bool Key = false;   // the step is a way point
  bool Lst = false;   // last step of its segment
  double Spd = 1.0;   // target speed factor 0.1 .. 1.0
  uint32_t Dla = 0;   // stop delay in ms (way points only)
  int Idx = 0;        // index of the segment (= of the way point it starts from)
  std::string Scr;    // script (way points only)
};

// Spacing of the steps along the eye's path, scene units.
inline constexpr double RouteStepDistance = 20.0;

class cRoute {
 public:
  using TOnScript = std::function<void(const std::string& Script)>;
  using TNotifyEvent = std::function<void()>;

  // The camera the route moves and reads; may be null (then nothing moves and AddThisPoint adds
  // nothing). Needs no GL: the display list is built by the first Draw.
  explicit cRoute(cCamera* Camera);
  ~cRoute();
  cRoute(const cRoute&) = delete;
  cRoute& operator=(const cRoute&) = delete;

  // Update does nothing while set.
  bool PauseSys() const { return FPauseSys.load(); }
  void SetPauseSys(bool Value) { FPauseSys.store(Value); }
  bool StepMode() const;
  void SetStepMode(bool Value);
  bool ShowPoints() const { return FShowPts.load(); }
  void SetShowPoints(bool Value) { FShowPts.store(Value); }
  // One script item due (the scene queues it); set before playing starts.
  void SetOnScript(TOnScript Handler);
  // A lap is complete: the camera is back at the first way point.
  void SetOnReStart(TNotifyEvent Handler);

  // Number of way points.
  int Count() const { return static_cast<int>(FPntList.size()); }
  // Steps passed since the lap began, in percent of all steps (0..100).
  uint8_t Progress() const;

  // Time base from UpdateRate; tick counter to 0.
  void Init();

  // Appends a way point with a new ID; rebuilds the steps when UpdateBezier. A reader that adds many
  // points passes false and calls CreateRouteBezier once at the end.
  PPnt AddPoint(const TVertex& Src, const TVertex& Dst, double AngH, double AngV, uint32_t Delay,
                const std::string& Script, bool UpdateBezier);
  // Appends the camera's current eye, target and angles, no delay, no script, and rebuilds.
  PPnt AddThisPoint();
  // The way point at Index, nullptr outside 0 .. Count - 1.
  PPnt GetPoint(int Index) const;
  // The way point with that ID, nullptr when none has it.
  PPnt FindPoint(uint32_t PointID) const;
  // Frees the point with that ID (if any), then rebuilds the steps.
  void DeletePoint(uint32_t PointID);
  // Frees every point and every step. Returns only after the script items and lap ends of the old
  // steps that an update on another thread is handing out have been handed out.
  void DeleteAllPoints();
  // Rebuilds the steps from the points (after a point's fields were changed).
  void CreateRouteBezier();

  void PlayRoute(bool Value);   // start (true) or stop (false)
  // Starts a lap from the first way point, whatever played before: the camera takes the first
  // point's eye and view, and the lap ends when it is back there (a recording's one lap).
  void PlayFromStart();
  void PauseRoute(bool Value);  // pause (true) or resume (false)
  void StepReset();             // back to step 0
  void StepForward();           // in step mode, on to the next step
  // One tick of playback (timer thread).
  void Update();
  // The way points, their labels and target cones, and the smoothed path, while ShowPoints.
  // Window thread, context current.
  void Draw();

  // Replaces the points with those of a route file. The whole file is read first: when it is
  // missing or damaged, Error says why (naming the line) and the route is left as it was.
  bool LoadRoute(const std::string& FileName, std::string& Error);
  // Writes the points to a route file, replacing it atomically. With no points nothing is written
  // (an existing file stays) and the result is true. On failure Error says why and an existing file
  // is left untouched.
  bool SaveRoute(const std::string& FileName, std::string& Error) const;

  // A snapshot of the play state, taken under RouteLock.
  struct TPlayState {
    bool Playing = false, Paused = false, Sleeping = false, LastPoint = false;
    int RouteIdx = 0, RouteCnt = 0;
    double RteSpd = 0.0, RteTrgSpd = 1.0;
    TVertex RteDst;
    int64_t BaseCount = 0;
    int StepCount = 0;
  };
  TPlayState State() const;
  // A copy of the steps, taken under RouteLock.
  std::vector<TCmd> Steps() const;

 private:
  enum class TMoment { All, Arrival, StopEnd };
  struct TEvent {
    bool ReStart = false;  // a lap end, else a script item
    std::string Item;
  };

  // All run with RouteLock held.
  // Playing := Value; from step 0 at rest when Restart, with the camera put on At when given.
  void SetPlaying(bool Value, bool Restart, const uRoute::TPnt* At);
  void SetRouteIdx(int Index);
  void DoReStart(std::vector<TEvent>& Events);
  void RunScript(const std::string& Script, TMoment Moment, std::vector<TEvent>& Events) const;
  // Moves the camera one tick from Prev towards Cur; returns the eye before the move.
  TVertex Move(const TCmd& Prev, const TCmd& Cur);

  void SwapSteps(std::vector<TCmd> Steps);
  // Waits until no update is firing events (unless called from inside one of its handlers).
  void WaitForEvents();
  void BuildArrow();
  void DrawSteps();

  cCamera* FCamera;
  std::atomic<bool> FPauseSys{false};
  std::atomic<bool> FShowPts{false};
  uint32_t ArrowDL = 0;  // target cone
  uint32_t FNextID = 1;
  std::vector<std::unique_ptr<uRoute::TPnt>> FPntList;  // window thread only

  // Events handed out after RouteLock was released: how many updates are firing, and on which thread.
  std::mutex FFireLock;
  std::condition_variable FFireDone;
  int FFiring = 0;
  std::thread::id FFiringThread;

  // Guards everything below.
  mutable std::mutex RouteLock;
  double FBaseTime = 0.0;  // 1 / UpdateRate
  int64_t FBaseCount = 0;  // ticks
  bool FStepMode = false;
  bool FLastPoint = false;  // the index has wrapped past the last step
  TNotifyEvent FOnReStart;
  TOnScript FOnScript;
  std::vector<TCmd> RteList;
  TVertex RteDst;          // where the camera looks while playing
  double RteSpd = 0.0;     // current speed, scene units per tick
  double RteTrgSpd = 1.0;  // speed aimed at
  int RouteIdx = 0;        // the step being approached
  int RouteCnt = 0;        // steps passed since the lap began
  bool Sleeping = false;   // a stop delay runs
  int64_t DelayCount = 0;  // tick at which the stop began
  bool Playing = false;
  bool Paused = false;
};

// The route player of the program; created and freed by the main window.
extern cRoute* Route;
