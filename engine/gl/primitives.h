#pragma once
// The two solids the scene's display lists are made of: a sphere of latitude strips and a cube
// whose faces are grids of squares. Immediate-mode OpenGL (call between glNewList/glEndList or
// directly); front faces counter-clockwise from outside, normals outward. No state, no allocation.
#include <cstdint>

// Most segments a sphere is drawn with; more are drawn as this many.
inline constexpr int MaxSphereSegments = 1024;
// Most squares along one edge of a cube face; a smaller Step is drawn with this many.
inline constexpr int MaxCubeCells = 256;

// Unit sphere about the origin scaled by (SX, SY, SZ): N segments of longitude, N div 2 bands of
// latitude from the south pole up. Texture s runs once round from +X, t from 0 (south) to 1.
// N below 2 draws nothing; an odd N leaves the cap at the north pole open.
void DrawSphere(bool TexCoords, int N, double SX, double SY, double SZ);

// Squares along one edge of a DrawCube face: 2*HalfSize/Step rounded (halves to even), at least 1
// and at most MaxCubeCells.
int CubeCellCount(double HalfSize, double Step) noexcept;

// Cube from (-HalfSize, -HalfSize, 0) to (HalfSize, HalfSize, 2*HalfSize), the box a device is
// picked by. Each face is CubeCellCount squares per edge (side 2*HalfSize/count, about Step) and
// carries the whole picture once, upright on the side faces; top and bottom pictures are turned
// by TexRot quarter turns (counter-clockwise in texture space). A HalfSize that is not a positive
// finite number draws nothing. Leaves matrix mode and the matrices as they were.
void DrawCube(bool TexCoords, std::uint8_t TexRot, double HalfSize, double Step);
