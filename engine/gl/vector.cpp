/*
 * Component arithmetic on TVertex taken as a 3D vector; normalising and distance build on
 * VecLength and VecSub.
 */
#include "engine/gl/vector.h"

#include <cmath>

#include "engine/gl/vertex.h"

double VecLength(const TVertex& V) noexcept { return std::sqrt(V.X * V.X + V.Y * V.Y + V.Z * V.Z); }

TVertex VecNormalize(const TVertex& V) noexcept {
  const double len = VecLength(V);
  // A length at or below LengthThreshold gives the zero vector instead of a division by a
  // near-zero length.
  if (len > LengthThreshold) return {V.X / len, V.Y / len, V.Z / len};
  return {0.0, 0.0, 0.0};
}

double VecDot(const TVertex& A, const TVertex& B) noexcept { return A.X * B.X + A.Y * B.Y + A.Z * B.Z; }

TVertex VecSub(const TVertex& A, const TVertex& B) noexcept { return {A.X - B.X, A.Y - B.Y, A.Z - B.Z}; }

TVertex VecCross(const TVertex& A, const TVertex& B) noexcept {
  // Right-handed: (1,0,0) x (0,1,0) gives (0,0,1).
  return {A.Y * B.Z - A.Z * B.Y, A.Z * B.X - A.X * B.Z, A.X * B.Y - A.Y * B.X};
}

TVertex VecAdd(const TVertex& A, const TVertex& B) noexcept { return {A.X + B.X, A.Y + B.Y, A.Z + B.Z}; }

TVertex VecScale(const TVertex& V, double S) noexcept { return {V.X * S, V.Y * S, V.Z * S}; }

double VecDistance(const TVertex& A, const TVertex& B) noexcept { return VecLength(VecSub(A, B)); }

TVertex VecNegate(const TVertex& V) noexcept { return {-V.X, -V.Y, -V.Z}; }
