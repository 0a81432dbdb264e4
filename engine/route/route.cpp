#include "engine/route/route.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include <thread>

#include "base/folders.h"
#include "base/input_file.h"
#include "base/support.h"
#include "engine/gl/ray.h"
#include "engine/gl/vector.h"
#include "engine/gl/vertex.h"
#include "engine/route/bezier.h"
#include "engine/route/route_file.h"
#include "engine/view/camera.h"

cRoute* Route = nullptr;

namespace {

using Guard = std::lock_guard<std::mutex>;

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

}  // namespace

cRoute::cRoute(cCamera* Camera) : FCamera(Camera) {}

bool cRoute::StepMode() const {
  Guard g(RouteLock);
  return FStepMode;
}

void cRoute::SetStepMode(bool Value) {
  Guard g(RouteLock);
  FStepMode = Value;
}

void cRoute::SetOnScript(TOnScript Handler) {
  Guard g(RouteLock);
  FOnScript = std::move(Handler);
}

void cRoute::SetOnReStart(TNotifyEvent Handler) {
  Guard g(RouteLock);
  FOnReStart = std::move(Handler);
}

uint8_t cRoute::Progress() const {
  Guard g(RouteLock);
  const int64_t steps = static_cast<int64_t>(RteList.size());
  if (steps <= 1) return 0;
  // A lap shortened or restarted mid-way can leave more steps counted than there are.
  return static_cast<uint8_t>(std::clamp<int64_t>(int64_t(RouteCnt) * 100 / steps, 0, 100));
}

void cRoute::Init() {
  Guard g(RouteLock);
  const unsigned rate = UpdateRate.load();
  FBaseTime = rate ? 1.0 / rate : 0.0;
  FBaseCount = 0;
}

PPnt cRoute::AddPoint(const TVertex& Src, const TVertex& Dst, double AngH, double AngV, uint32_t Delay,
                      const std::string& Script, bool UpdateBezier) {
  auto p = std::make_unique<uRoute::TPnt>();
  p->ID = FNextID++;
  if (FNextID == 0) FNextID = 1;
  p->Src = Src;
  p->Dst = Dst;
  p->AngH = AngH;
  p->AngV = AngV;
  p->Delay = Delay;
  p->Script = Script;
  PPnt result = p.get();
  FPntList.push_back(std::move(p));
  if (UpdateBezier) CreateRouteBezier();
  return result;
}

PPnt cRoute::AddThisPoint() {
  if (!FCamera) return nullptr;
  TVertex src, dst;
  double angH, angV;
  {
    // Only the pose lock: the points are the window thread's, and the rebuild takes RouteLock itself.
    std::lock_guard<std::recursive_mutex> pose(FCamera->PoseLock);
    src = FCamera->Src;
    dst = FCamera->Dst;
    angH = FCamera->AngH;
    angV = FCamera->AngV;
  }
  return AddPoint(src, dst, angH, angV, 0, std::string(), true);
}

PPnt cRoute::GetPoint(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FPntList[static_cast<size_t>(Index)].get();
}

PPnt cRoute::FindPoint(uint32_t PointID) const {
  for (const auto& p : FPntList)
    if (p->ID == PointID) return p.get();
  return nullptr;
}

void cRoute::DeletePoint(uint32_t PointID) {
  const auto it = std::find_if(FPntList.begin(), FPntList.end(), [PointID](const auto& p) { return p->ID == PointID; });
  if (it != FPntList.end()) FPntList.erase(it);
  CreateRouteBezier();
}

void cRoute::DeleteAllPoints() {
  FPntList.clear();
  SwapSteps({});
  // Items of the old steps still being handed over arrive before this returns, so a caller that
  // then empties the scene's queue (a project reset) leaves none of them behind.
  WaitForEvents();
}

void cRoute::CreateRouteBezier() {
  // The steps are computed without the lock; only the swap holds it.
  std::vector<TCmd> steps;
  if (FPntList.size() >= 2) {
    cBezier eye, target;
    for (const auto& p : FPntList) {
      eye.AddPoint(p->Src, p->Delay, p->Script);
      target.AddPoint(p->Dst, 0, std::string());
    }
    eye.GenerateParams();
    target.GenerateParams();
    eye.GenerateRoute(RouteStepDistance);
    const auto& targetSegments = target.BezList();
    steps.reserve(static_cast<size_t>(eye.RteCount()));
    for (int i = 0; i < eye.RteCount(); ++i) {
      uRouteBezier::TPnt s = eye.RtePoint(i);
      TCmd c;
      c.Src = s.Pnt;
      c.Tim = s.Tim;
      c.Key = s.Key;
      c.Lst = s.Lst;
      c.Spd = s.Spd;
      c.Dla = s.Dla;
      c.Idx = s.Idx;
      c.Scr = std::move(s.Scr);
      // The target moves along its own smoothed curve in step with the eye.
      const uRouteBezier::TBez& b = targetSegments[static_cast<size_t>(s.Idx)];
      c.Dst = BezierPoint(b.PntSta, b.PntCt1, b.PntCt2, s.Tim, b.PntEnd);
      steps.push_back(std::move(c));
    }

    // Slowing down before stops: walking backwards from each stop (wrapping past step 0 to the
    // last step), the speeds rise by 0.1 per step from 0.1 at the stop to 1.0. A braking run ends
    // at full speed or at a stop already handled; every step is visited at least once, so the walk
    // ends after at most one lap plus one braking run.
    const int n = static_cast<int>(steps.size());
    if (std::any_of(steps.begin(), steps.end(), [](const TCmd& c) { return c.Dla > 0; })) {
      std::vector<bool> handled(steps.size(), false);
      double s = 0.0;
      bool braking = false;
      for (int walked = 0, i = n - 1; walked < n || braking; ++walked, i = i == 0 ? n - 1 : i - 1) {
        TCmd& c = steps[static_cast<size_t>(i)];
        if (c.Dla > 0) {
          if (handled[static_cast<size_t>(i)]) break;
          handled[static_cast<size_t>(i)] = true;
          s = 0.0;
          braking = true;
        }
        if (braking) {
          s += 0.1;
          if (s <= 1.0 + 1e-13) {
            c.Spd = s;
          } else {
            c.Spd = 1.0;
            braking = false;
          }
        }
      }
    }
  }
  SwapSteps(std::move(steps));
}

void cRoute::SwapSteps(std::vector<TCmd> Steps) {
  {
    Guard g(RouteLock);
    RteList.swap(Steps);
    if (RouteIdx >= static_cast<int>(RteList.size())) RouteIdx = 0;
  }
  // The old steps are freed here, outside the lock.
}

void cRoute::SetRouteIdx(int Index) {
  if (Index < 0) {
    ++RouteIdx;
    ++RouteCnt;
  } else {
    RouteIdx = Index;
  }
  if (RouteIdx >= static_cast<int>(RteList.size())) {
    RouteIdx = 0;
    FLastPoint = true;
  }
  DelayCount = 0;
}

void cRoute::DoReStart(std::vector<TEvent>& Events) {
  FLastPoint = false;
  RouteCnt = 0;
  if (FOnReStart) Events.push_back({true, std::string()});
}

void cRoute::RunScript(const std::string& Script, TMoment Moment, std::vector<TEvent>& Events) const {
  if (!FOnScript || Script.empty()) return;
  size_t from = 0;
  while (from < Script.size()) {
    const size_t semi = Script.find(';', from);
    std::string item;
    if (semi == std::string::npos) {
      item = Script.substr(from);  // a last item without ';' is taken whole
      from = Script.size();
    } else {
      item = Trim(Script.substr(from, semi - from));
      from = semi + 1;
    }
    if (item.empty()) continue;
    const bool atStopEnd = item[0] == '+';
    if (Moment == TMoment::All || (Moment == TMoment::StopEnd) == atStopEnd) Events.push_back({false, std::move(item)});
  }
}

void cRoute::PlayRoute(bool Value) {
  Guard g(RouteLock);
  // A running step-mode playback goes on from where it is.
  SetPlaying(Value, !(Playing && FStepMode), nullptr);
}

void cRoute::PlayFromStart() {
  // The points are the window thread's, as is this call.
  const PPnt first = GetPoint(0);
  Guard g(RouteLock);
  SetPlaying(true, true, first);
}

void cRoute::SetPlaying(bool Value, bool Restart, const uRoute::TPnt* At) {
  Sleeping = false;
  Paused = false;
  if (Restart) {
    RouteIdx = 0;
    RouteCnt = 0;
    SetRouteIdx(0);
    RteSpd = 0.0;
  }
  RteTrgSpd = 1.0;
  Playing = Value;
  if (FCamera) {
    std::lock_guard<std::recursive_mutex> pose(FCamera->PoseLock);
    if (At) {
      // As the route panel's "View" shows the point: its eye and angles, the distance kept.
      FCamera->Src = At->Src;
      FCamera->AngH = At->AngH;
      FCamera->AngV = At->AngV;
      FCamera->CalcUserDest();
    }
    RteDst = FCamera->Dst;
  }
  FLastPoint = false;
}

void cRoute::PauseRoute(bool Value) {
  Guard g(RouteLock);
  Paused = Value;
  RteTrgSpd = Value ? 0.0 : 1.0;
  DelayCount = 0;
}

void cRoute::StepReset() {
  Guard g(RouteLock);
  SetRouteIdx(0);
  FLastPoint = false;
}

void cRoute::StepForward() {
  Guard g(RouteLock);
  if (FStepMode) SetRouteIdx(-1);
}

TVertex cRoute::Move(const TCmd& Prev, const TCmd& Cur) {
  // The caller holds RouteLock; the pose lock comes second.
  std::lock_guard<std::recursive_mutex> pose(FCamera->PoseLock);
  const TVertex E = FCamera->Src;
  const TVertex d = VecSub(Cur.Src, Prev.Src);
  const TVertex u = VecNormalize(d);
  const double L = VecLength(d);
  const double frac = L > LengthThreshold ? VecDistance(Prev.Src, E) / L : 0.0;

  // One 25th of the way back onto the line of the path, then along it at the current speed.
  const TVertex F = ClosestPointOnLine(E, Prev.Src, u);
  const TVertex c = VecSub(F, E);
  const double e = VecLength(c);
  TVertex eye = VecAdd(E, VecScale(VecNormalize(c), e / 25.0));
  eye = VecAdd(eye, VecScale(u, std::max(0.0, RteSpd - e / 25.0)));

  // The view turns towards the target of the path at this point, at least a little every tick.
  const TVertex T = VecAdd(Prev.Dst, VecScale(VecSub(Cur.Dst, Prev.Dst), frac));
  double k = std::max(RteSpd - e / 25.0, 0.0);
  if (k < 0.1 + 1e-13) k = 0.1;
  const TVertex toT = VecSub(T, RteDst);
  RteDst = VecAdd(RteDst, VecScale(VecNormalize(toT), VecLength(toT) * k / 20.0));

  FCamera->Src = eye;
  CalcAngles(FCamera->AngH, FCamera->AngV, eye.X, eye.Y, eye.Z, RteDst.X, RteDst.Y, RteDst.Z);
  FCamera->CalcUserDest();
  return E;
}

void cRoute::Update() {
  std::vector<TEvent> events;
  TOnScript onScript;
  TNotifyEvent onReStart;
  {
    Guard g(RouteLock);
    if (FPauseSys.load()) return;
    ++FBaseCount;
    if (RteList.empty() || !Playing || !FCamera) return;
    const TCmd* cur = &RteList[static_cast<size_t>(RouteIdx)];

    if (!Paused) {
      if (FStepMode) {
        // The route halts on the way to each way point.
        if (cur->Key) {
          Paused = true;
          RteTrgSpd = 0.0;
        }
      } else if (!Sleeping) {
        RteTrgSpd = cur->Spd;
      } else {
        const int64_t elapsed = (FBaseCount - DelayCount) * static_cast<int64_t>(std::trunc(FBaseTime * 1000.0));
        if (elapsed >= static_cast<int64_t>(cur->Dla)) {
          RunScript(cur->Scr, TMoment::StopEnd, events);
          if (RouteIdx == 0 && FLastPoint) DoReStart(events);
          SetRouteIdx(-1);
          cur = &RteList[static_cast<size_t>(RouteIdx)];
          RteTrgSpd = 1.0;
          Sleeping = false;
        }
      }
      if (RteTrgSpd - 0.005 > RteSpd) RteSpd += 0.005;
      else if (RteTrgSpd + 0.005 < RteSpd) RteSpd -= 0.005;
      else RteSpd = RteTrgSpd;
    } else if (RteSpd > 0) {
      RteSpd -= 0.025;
    }
    if (RteSpd < 0.001) RteSpd = 0.0;

    const TCmd& prev = RteList[static_cast<size_t>(RouteIdx == 0 ? RteList.size() - 1 : RouteIdx - 1)];
    const TVertex d = VecSub(cur->Src, prev.Src);
    const TVertex eyeBefore = Move(prev, *cur);

    // Arrival: the eye had reached or passed the step at the start of the tick.
    if (VecDot(d, VecSub(cur->Src, eyeBefore)) <= 0.0) {
      if (cur->Dla == 0 || FStepMode) {
        RunScript(cur->Scr, TMoment::All, events);
        if (RouteIdx == 0 && FLastPoint) DoReStart(events);
        SetRouteIdx(-1);
      } else if (!Sleeping) {
        DelayCount = FBaseCount;
        RteSpd = 0.0;
        RteTrgSpd = 0.0;
        Sleeping = true;
        RunScript(cur->Scr, TMoment::Arrival, events);
      }
    }
    if (!events.empty()) {
      onScript = FOnScript;
      onReStart = FOnReStart;
      // Counted before RouteLock goes, so DeleteAllPoints cannot slip in between and miss them.
      std::lock_guard<std::mutex> f(FFireLock);
      ++FFiring;
      FFiringThread = std::this_thread::get_id();
    }
  }
  if (events.empty()) return;
  // Outside the lock: the handlers may call back into the route or take their own locks.
  for (const TEvent& ev : events) {
    if (ev.ReStart) {
      if (onReStart) onReStart();
    } else if (onScript) {
      onScript(ev.Item);
    }
  }
  {
    std::lock_guard<std::mutex> f(FFireLock);
    --FFiring;
  }
  FFireDone.notify_all();
}

void cRoute::WaitForEvents() {
  std::unique_lock<std::mutex> f(FFireLock);
  // A handler that empties the route itself would otherwise wait for its own return.
  if (FFiring > 0 && FFiringThread == std::this_thread::get_id()) return;
  FFireDone.wait(f, [this] { return FFiring == 0; });
}

bool cRoute::LoadRoute(const std::string& FileName, std::string& Error) {
  std::string bytes, why;
  std::vector<uRoute::TPnt> points;
  TInputFault fault;
  if (!ReadInputFile(FileName, MaxRouteFileSize, bytes, &fault))
    why = fault.Kind == TInputFault::TooLarge ? "the file is larger than " + std::to_string(MaxRouteFileSize >> 20) + " MiB"
                                              : fault.Text();
  if (!why.empty() || !ParseRouteFile(bytes, points, why)) {
    Error = "The route file \"" + FileName + "\" cannot be read: " + why + ".";
    return false;
  }
  DeleteAllPoints();
  for (uRoute::TPnt& p : points) AddPoint(p.Src, p.Dst, p.AngH, p.AngV, p.Delay, p.Script, false);
  CreateRouteBezier();
  return true;
}

bool cRoute::SaveRoute(const std::string& FileName, std::string& Error) const {
  if (FPntList.empty()) return true;
  std::vector<const uRoute::TPnt*> points;
  points.reserve(FPntList.size());
  for (const auto& p : FPntList) points.push_back(p.get());
  std::string text, why;
  if (!FormatRouteFile(points, text, why)) {
    Error = "The route cannot be saved: " + why + ".";
    return false;
  }
  if (!WriteFileAtomic(FileName, text, &why)) {
    if (!why.empty()) why[0] = char(std::tolower(static_cast<unsigned char>(why[0])));
    Error = "The route file \"" + FileName + "\" cannot be written: " + why + ".";
    return false;
  }
  return true;
}

cRoute::TPlayState cRoute::State() const {
  Guard g(RouteLock);
  TPlayState s;
  s.Playing = Playing;
  s.Paused = Paused;
  s.Sleeping = Sleeping;
  s.LastPoint = FLastPoint;
  s.RouteIdx = RouteIdx;
  s.RouteCnt = RouteCnt;
  s.RteSpd = RteSpd;
  s.RteTrgSpd = RteTrgSpd;
  s.RteDst = RteDst;
  s.BaseCount = FBaseCount;
  s.StepCount = static_cast<int>(RteList.size());
  return s;
}

std::vector<TCmd> cRoute::Steps() const {
  Guard g(RouteLock);
  return RteList;
}
