#pragma once
// Vector arithmetic on TVertex. No state, no allocation, no OpenGL: callable from any thread.
#include "engine/gl/types.h"

double VecLength(const TVertex& V) noexcept;
// V / |V|, or (0, 0, 0) when |V| is not above LengthThreshold.
TVertex VecNormalize(const TVertex& V) noexcept;
double VecDot(const TVertex& A, const TVertex& B) noexcept;
TVertex VecSub(const TVertex& A, const TVertex& B) noexcept;  // A - B
TVertex VecCross(const TVertex& A, const TVertex& B) noexcept;
TVertex VecAdd(const TVertex& A, const TVertex& B) noexcept;
TVertex VecScale(const TVertex& V, double S) noexcept;
double VecDistance(const TVertex& A, const TVertex& B) noexcept;
TVertex VecNegate(const TVertex& V) noexcept;
