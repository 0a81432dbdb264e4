#pragma once
// Bezier smoothing of a closed path: one cubic segment from each base point to the next (the last one
// back to the first), sampled into points a given chord distance apart. No state shared between
// instances, no OpenGL.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gl/types.h"

namespace uRouteBezier {

// A base point of the path.
struct TBse {
  TVertex Pnt;
  uint32_t Delay = 0;  // ms of stop at this point
  std::string Script;  // action script of the point
};

// One segment from a base point to the next.
struct TBez {
  TVertex PntSta, PntCt1, PntCt2, PntEnd;  // start, first control, second control, end
  TVertex DirNex;  // unit tangent at the end, pointing backwards along the path
  TVertex DirPre;  // unit tangent at the start, pointing forwards
  uint32_t Delay = 0;  // of the segment's start point
  std::string Script;
};

// One sample of the path.
struct TPnt {
  TVertex Pnt;
  double Tim = 0.0;    // segment parameter t of the sample
  bool Key = false;    // the sample is a segment start (a base point)
  bool Lst = false;    // the last sample of its segment
  double Spd = 1.0;    // speed factor
  uint32_t Dla = 0;    // delay in ms (key samples only)
  int Idx = 0;         // index of the segment
  std::string Scr;     // script (key samples only)
};

}  // namespace uRouteBezier

// B(t) of one cubic segment.
TVertex BezierPoint(const TVertex& Sta, const TVertex& Ct1, const TVertex& Ct2, double t, const TVertex& End) noexcept;

class cBezier {
 public:
  void AddPoint(const TVertex& Point, uint32_t Delay, const std::string& Script);
  // Segments, control points and tangents of the current base points; nothing with fewer than two.
  void GenerateParams();
  // Samples the segments Distance apart; nothing with fewer than two base points or without the
  // segments of the current base points.
  void GenerateRoute(double Distance);
  // A copy of sample Index; outside the list a sample at the origin with Spd 1.0.
  uRouteBezier::TPnt RtePoint(int Index) const;
  int RteCount() const { return static_cast<int>(FRteList.size()); }
  int BaseCount() const { return static_cast<int>(FBaseList.size()); }
  // False, changing nothing, when Index is outside the list.
  bool DeleteBasePoint(uint32_t Index);
  void DeleteAllBasePoints();
  void DeleteAllRtePoints() { FRteList.clear(); }
  // The segments of the last GenerateParams, one per base point.
  const std::vector<uRouteBezier::TBez>& BezList() const { return FBezList; }

 private:
  std::vector<uRouteBezier::TBse> FBaseList;
  std::vector<uRouteBezier::TPnt> FRteList;
  std::vector<uRouteBezier::TBez> FBezList;
};
