#include "engine/route/bezier.h"

#include "engine/gl/vector.h"

using uRouteBezier::TBez;
using uRouteBezier::TPnt;

TVertex BezierPoint(const TVertex& Sta, const TVertex& Ct1, const TVertex& Ct2, double t, const TVertex& End) noexcept {
  const double s = 1.0 - t;
  const double a = s * s * s, b = 3.0 * t * s * s, c = 3.0 * t * t * s, d = t * t * t;
  return {a * Sta.X + b * Ct1.X + c * Ct2.X + d * End.X, a * Sta.Y + b * Ct1.Y + c * Ct2.Y + d * End.Y,
          a * Sta.Z + b * Ct1.Z + c * Ct2.Z + d * End.Z};
}

namespace {

TVertex At(const TBez& b, double t) { return BezierPoint(b.PntSta, b.PntCt1, b.PntCt2, t, b.PntEnd); }

// The next sample after parameter t: the first point on the 0.01 grid at least Distance away in a
// straight line, or the segment's end. t is left at the parameter of the result.
TVertex NextRoutePoint(const TBez& b, double& t, double Distance) {
  const TVertex a = At(b, t);
  for (;;) {
    t += 0.01;
    if (t >= 1.0) return b.PntEnd;
    const TVertex p = At(b, t);
    if (VecDistance(p, a) >= Distance) return p;
  }
}

}  // namespace

void cBezier::AddPoint(const TVertex& Point, uint32_t Delay, const std::string& Script) {
  FBaseList.push_back({Point, Delay, Script});
  FBezList.clear();  // the segments belong to the old base points
}

void cBezier::GenerateParams() {
  const size_t n = FBaseList.size();
  if (n < 2) return;
  std::vector<TBez> bez(n);
  for (size_t i = 0; i < n; ++i) {
    bez[i].PntSta = FBaseList[i].Pnt;
    bez[i].PntEnd = FBaseList[(i + 1) % n].Pnt;
    bez[i].Delay = FBaseList[i].Delay;
    bez[i].Script = FBaseList[i].Script;
  }
  // At each joint the tangent is the bisector of the arriving and the departing chord.
  for (size_t i = 0; i < n; ++i) {
    const TVertex& p0 = FBaseList[i].Pnt;
    const TVertex& p1 = FBaseList[(i + 1) % n].Pnt;
    const TVertex& p2 = FBaseList[(i + 2) % n].Pnt;
    const TVertex u = VecNormalize(VecSub(p1, p0));
    const TVertex w = VecNormalize(VecSub(p2, p1));
    bez[i].DirNex = VecNormalize(VecSub(VecNegate(w), u));
    bez[(i + 1) % n].DirPre = VecNegate(bez[i].DirNex);
  }
  for (TBez& b : bez) {
    const double third = VecDistance(b.PntEnd, b.PntSta) / 3.0;
    b.PntCt1 = VecAdd(b.PntSta, VecScale(b.DirPre, third));
    b.PntCt2 = VecAdd(b.PntEnd, VecScale(b.DirNex, third));
  }
  FBezList = std::move(bez);
}

void cBezier::GenerateRoute(double Distance) {
  if (FBaseList.size() < 2 || FBezList.size() != FBaseList.size()) return;
  FRteList.clear();
  for (size_t i = 0; i < FBezList.size(); ++i) {
    const TBez& b = FBezList[i];
    TPnt key;
    key.Pnt = b.PntSta;
    key.Key = true;
    key.Spd = b.Delay == 0 ? 1.0 : 0.0;
    key.Dla = b.Delay;
    key.Scr = b.Script;
    key.Idx = static_cast<int>(i);
    FRteList.push_back(std::move(key));
    double t = 0.0;
    for (;;) {
      const TVertex p = NextRoutePoint(b, t, Distance);
      // The end of the segment is the next segment's key sample.
      if (!(t < 0.99)) break;
      TPnt s;
      s.Pnt = p;
      s.Tim = t;
      s.Idx = static_cast<int>(i);
      FRteList.push_back(std::move(s));
    }
    FRteList.back().Lst = true;
  }
}

TPnt cBezier::RtePoint(int Index) const {
  if (Index < 0 || Index >= RteCount()) return TPnt{};
  return FRteList[static_cast<size_t>(Index)];
}

bool cBezier::DeleteBasePoint(uint32_t Index) {
  if (Index >= FBaseList.size()) return false;
  FBaseList.erase(FBaseList.begin() + Index);
  FBezList.clear();
  return true;
}

void cBezier::DeleteAllBasePoints() {
  FBaseList.clear();
  FBezList.clear();
}
