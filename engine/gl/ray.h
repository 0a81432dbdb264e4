#pragma once
// Points on rays and lines, and the ray-sphere and ray-box tests of picking.
// No state, no allocation, no OpenGL: callable from any thread.
// The sphere tests and RayParam expect a unit direction and never normalise it;
// ClosestPointOnLine and RayBoxHit take a direction of any length.
#include "engine/gl/types.h"

TVertex RayPoint(const TVertex& O, const TVertex& D, double T) noexcept;  // O + T*D
TVertex VecCombine(const TVertex& U, const TVertex& V, double A, double B) noexcept;  // A*U + B*V
double RayParam(const TVertex& P, const TVertex& O, const TVertex& D) noexcept;  // (P - O).D
double DistanceSq(const TVertex& A, const TVertex& B) noexcept;
void CopyVertex(const TVertex& Src, TVertex& Dst) noexcept;
// Nearest point of the infinite line; a null direction gives LineOrigin.
TVertex ClosestPointOnLine(const TVertex& P, const TVertex& LineOrigin, const TVertex& LineDir) noexcept;
// True when the ray passes within Radius of C (foot point clamped to the origin, so a sphere
// holding the origin always passes).
bool RaySphereTest(const TVertex& O, const TVertex& D, const TVertex& C, double Radius) noexcept;
// First point where the ray meets the sphere; from inside, the far intersection ahead.
// Hit is written only on true.
bool RaySphereHit(const TVertex& O, const TVertex& D, const TVertex& C, double Radius,
                  TVertex& Hit) noexcept;
// Point where the ray enters the axis-aligned box (faces count as inside); an origin inside
// the box is its own hit. Hit is written only on true.
bool RayBoxHit(const TVertex& O, const TVertex& D, const TVertex& BoxMin, const TVertex& BoxMax,
               TVertex& Hit) noexcept;
