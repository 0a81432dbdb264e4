#pragma once
// Vertex helpers: constructor, tolerant comparisons, the six face axes, the text form "X,Y,Z"
// and the plan-view distance and bearing that turn two points into camera angles.
// No state, no allocation (except VertexToText's result), no OpenGL: callable from any thread.
#include <string>
#include <string_view>

#include "engine/gl/types.h"

// Lengths at or below this count as zero (normalising, line projections, pitch).
inline constexpr double LengthThreshold = 1e-13;
// Radians divided by this give degrees (one unit in the last place above pi/180).
inline constexpr double DegreeFactor = 0.0174532925199433;

TVertex SetVertex(double X, double Y, double Z) noexcept;
// Same as VecNormalize: (0, 0, 0) when the length is not above LengthThreshold.
TVertex NormalizeVertex(const TVertex& V) noexcept;
// |A - B| <= Tol.
bool NearlyEqual(double A, double B, double Tol) noexcept;
// NearlyEqual on X, then Y, then Z.
bool SameVertex(const TVertex& A, const TVertex& B, double Tol) noexcept;
// Outward normal of face 0..5: +Z (top), +Y, -Y, +X, -X, -Z (bottom).
// Any other index (a damaged file) gives (0, 0, 0) instead of reading past the table.
TVertex AxisVector(int Index) noexcept;

// Parses "X,Y,Z" ('.' as decimal separator, independent of the locale). Text is in-out: it is
// trimmed, cut at its first blank, and the three comma-separated parts are taken off its front
// (a fourth part stays in Text). Returns false, leaving V unchanged, when a part is empty,
// malformed, out of range or not finite ("inf", "nan"). Never throws.
bool TextToVertex(std::string& Text, TVertex& V) noexcept;
// Convenience form for callers that do not need the rest of the text.
bool TextToVertex(std::string_view Text, TVertex& V) noexcept;
// The text form "X,Y,Z": shortest decimal that reads back to the same double, '.' separator.
std::string VertexToText(const TVertex& V);

// sqrt((X1 - X2)^2 + (Y1 - Y2)^2).
double Distance2D(double X1, double Y1, double X2, double Y2) noexcept;
// Bearing in degrees from point 1 to point 2, clockwise from +Y (90 = +X), in [0, 360).
// Equal points give 0.
double Angle2D(double X1, double Y1, double X2, double Y2) noexcept;
// Heading (Angle2D) and pitch in degrees of the direction from point 1 to point 2;
// a point straight above or below gives pitch 0.
void CalcAngles(double& AngH, double& AngV, double X1, double Y1, double Z1, double X2, double Y2,
                double Z2) noexcept;
