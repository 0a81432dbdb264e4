/*
 * Gives small vector helpers for rays and lines, built on VecSub and VecDot. On top of them sit
 * two sphere tests and one box test used for picking. RaySphereTest is a coarse pass/fail based on
 * the closest approach. RaySphereHit works from the foot point and the half chord to find the
 * actual entry point. RayBoxHit finds, per axis, the plane of the near face the origin lies
 * outside of. It takes the plane reached last as the entry face and then checks the other two
 * coordinates against the box.
 */
#include "engine/gl/ray.h"

#include <cmath>

#include "engine/gl/vector.h"
#include "engine/gl/vertex.h"

TVertex RayPoint(const TVertex& O, const TVertex& D, double T) noexcept {
  return {O.X + T * D.X, O.Y + T * D.Y, O.Z + T * D.Z};
}

TVertex VecCombine(const TVertex& U, const TVertex& V, double A, double B) noexcept {
  return {A * U.X + B * V.X, A * U.Y + B * V.Y, A * U.Z + B * V.Z};
}

// With a unit D this is the signed distance along the ray to the foot of the perpendicular from P.
double RayParam(const TVertex& P, const TVertex& O, const TVertex& D) noexcept {
  return VecDot(VecSub(P, O), D);
}

double DistanceSq(const TVertex& A, const TVertex& B) noexcept {
  const TVertex d = VecSub(B, A);
  return VecDot(d, d);
}

void CopyVertex(const TVertex& Src, TVertex& Dst) noexcept { Dst = Src; }

TVertex ClosestPointOnLine(const TVertex& P, const TVertex& LineOrigin, const TVertex& LineDir) noexcept {
  const double num = VecDot(VecSub(P, LineOrigin), LineDir);
  const double den = VecDot(LineDir, LineDir);
  // A direction whose squared length lies within LengthThreshold of zero gives t = 0, so the
  // result is LineOrigin and nothing is divided by about zero.
  const double t = (den > LengthThreshold || den < -LengthThreshold) ? num / den : 0.0;
  return RayPoint(LineOrigin, LineDir, t);
}

bool RaySphereTest(const TVertex& O, const TVertex& D, const TVertex& C, double Radius) noexcept {
  double t = RayParam(C, O, D);
  // A centre behind the origin, or a NaN parameter, clamps to t = 0, so the test then measures the
  // distance from O itself.
  if (!(t > 0.0)) t = 0.0;
  const TVertex p = VecCombine(O, D, 1.0, t);
  return DistanceSq(C, p) <= Radius * Radius;
}

bool RaySphereHit(const TVertex& O, const TVertex& D, const TVertex& C, double Radius,
                  TVertex& Hit) noexcept {
  // The foot parameter and the half chord are single precision, as picking has always used.
  const float tc = static_cast<float>(RayParam(C, O, D));
  // The float tc is widened back to double here, so the foot point carries the rounding of the
  // single-precision parameter.
  const double d2 = DistanceSq(C, RayPoint(O, D, tc));
  // h is the squared half chord. Example: O = 0, D = (0, 0, 1), C = (0, 0, 5), Radius 2. Then tc =
  // 5, d2 = 0, h = 4 and s = 2, and the next lines give the hit at t = 3, the point (0, 0, 3).
  const float h = static_cast<float>(Radius * Radius - d2);
  if (!(h >= 0.0f)) return false;  // also refuses NaN
  // A tangent ray touches at one point, which counts only when it lies ahead of the origin.
  if (h == 0.0f) {
    if (tc > 0.0f) {
      Hit = RayPoint(O, D, tc);
      return true;
    }
    return false;
  }
  const float s = std::sqrt(h);
  // tc - s >= 0 means the near intersection is not behind the origin, so the ray enters the sphere
  // from outside.
  if (tc >= s) {
    Hit = RayPoint(O, D, static_cast<double>(tc) - s);
    return true;
  }
  // Example: tc = -5 and s = 2 give -3, so both intersections lie behind. With tc = 1 and s = 2
  // the origin is inside and the far wall at t = 3 is returned.
  if (static_cast<double>(tc) + s < 0.0) return false;  // the whole sphere lies behind
  Hit = RayPoint(O, D, static_cast<double>(tc) + s);  // origin inside: the far wall ahead
  return true;
}

bool RayBoxHit(const TVertex& O, const TVertex& D, const TVertex& BoxMin, const TVertex& BoxMax,
               TVertex& Hit) noexcept {
  const double o[3] = {O.X, O.Y, O.Z};
  const double d[3] = {D.X, D.Y, D.Z};
  const double lo[3] = {BoxMin.X, BoxMin.Y, BoxMin.Z};
  const double hi[3] = {BoxMax.X, BoxMax.Y, BoxMax.Z};
  double cand[3] = {0.0, 0.0, 0.0};
  bool inside[3] = {false, false, false};
  // For each axis, an origin below the box picks the min plane and one above picks the max plane;
  // an origin between them marks the axis as inside.
  for (int i = 0; i < 3; ++i) {
    if (o[i] < lo[i])
      cand[i] = lo[i];
    else if (o[i] > hi[i])
      cand[i] = hi[i];
    else
      inside[i] = true;
  }
  if (inside[0] && inside[1] && inside[2]) {
    Hit = O;
    return true;
  }
  double t[3];
  int w = 0;
  bool any = false;
  for (int i = 0; i < 3; ++i) {
    // Axes inside the slab, or parallel to it, get -1 so they are never chosen as the entry plane.
    // An outside coordinate never equals its candidate plane, so a real t is never 0.
    t[i] = (inside[i] || d[i] == 0.0) ? -1.0 : (cand[i] - o[i]) / d[i];
    if (t[i] > 0.0) {
      any = true;
      // w starts at 0; when t[0] is -1, any positive t[i] beats it, so w always ends on a positive
      // entry.
      if (t[i] > t[w]) w = i;
    }
  }
  // No positive t means the ray points away from every candidate plane, so it misses.
  if (!any) return false;
  // The entry plane is the one reached last; check the other two coordinates lie on the box.
  double p[3];
  for (int i = 0; i < 3; ++i) {
    if (i == w) {
      p[i] = cand[w];
    } else {
      // Example: O = (-2, 0.5, 0.5), D = (1, 0, 0) and the box [0, 1]³ give w = 0 and t = 2. Then
      // y and z stay 0.5, and the hit is (0, 0.5, 0.5).
      p[i] = o[i] + t[w] * d[i];
      if (p[i] < lo[i] || p[i] > hi[i]) return false;
    }
  }
  Hit = {p[0], p[1], p[2]};
  return true;
}
