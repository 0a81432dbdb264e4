#pragma once
// The faces of a floor slab: the top and bottom grids and the four sides, in the floor's own frame
// (origin at its (x0, y0) corner on the top face).
//
// The fixed-function lighting is computed at the cells' corners, so the grids are fine (FloorGrid
// cells) where the light changes within a coarse cell of FloorCoarseCells x FloorCoarseCells fine
// ones: near the eye, over the lights' highlights and below lights close to the face. Elsewhere
// the light changes too little across a coarse cell for the picture to show it, and drawing those
// coarse saves most of the vertex and fill work of the fine grid (small triangles fill partial
// pixel blocks several times over). The fine cells are chosen and made per frame; the coarse grid,
// the ring of fine cells along the outline and the sides are kept. Nothing here is a GL object:
// the faces are drawn from client arrays.
#include <vector>

#include "engine/gl/gl.h"
#include "engine/gl/types.h"

// Fine cells along one side of a coarse cell.
inline constexpr int FloorCoarseCells = 5;
// A coarse cell whose nearest point lies closer to the eye than this is drawn as fine cells.
inline constexpr double FloorFineRange = 600.0;
// A light's highlight on the face lies around the light's mirror point seen from the eye; its cells
// are drawn fine where coarse cells would miss its specular light (the floor's material: 0.65,
// shininess 50, as BuildFloorList sets it) by this much.
inline constexpr double FloorLightError = 0.5 / 255.0;
inline constexpr double FloorSpecular = 0.65, FloorShininess = 50.0;
// A light lower than this above the face lights it unevenly within a few coarse cells around the
// point below it: those cells out to this many times its height are drawn fine.
inline constexpr double FloorNearLightHeight = 200.0;
inline constexpr double FloorNearLightReach = 2.0;

// A light as the fine cells depend on it.
struct TFloorLight {
  TVertex Pos;                       // in the floor's frame
  double Kc = 1.0, Kl = 0.0, Kq = 0.0;  // attenuation
  double Specular = 1.0;             // the largest of its specular colour's components
};

class TFloorMesh {
 public:
  // A floor of Width x Height units in Nx x Ny grid cells; the texture repeats every 1 / TexPerUnit
  // units.
  TFloorMesh(int Width, int Height, int Nx, int Ny, double TexPerUnit);

  // The top face (normal +Z) at the origin, or the bottom face (normal -Z, each vertex pair
  // reversed) at the origin's height, with texture coordinates. Eye and the positional lights that
  // are on, in the face's frame; AllFine draws every cell fine. The vertex and texture-coordinate
  // arrays are switched off again afterwards.
  void DrawFace(bool Top, const TVertex& Eye, const std::vector<TFloorLight>& Lights, bool AllFine = false);
  // The four sides, FloorThickness tall below the top, in cells of FloorThickness along them.
  void DrawSides() const;

  // Coarse cells nearer than this to the eye are drawn fine; infinite: the whole grid fine.
  double FineRange = FloorFineRange;
  // The top's texture anisotropy; below 1 the implementation has none and it is left alone.
  float Anisotropy = 0.0f;

 private:
  // Fine column i, rows j0..j1 (cell corners), appended to Out as a triangle strip.
  void AppendFineStrip(bool Top, int i, int j0, int j1, std::vector<float>& Out) const;

  int FNx = 0, FNy = 0;        // fine cells
  int FCx = 0, FCy = 0;        // coarse cells (the last row and column may be narrower)
  double FCw = 0.0, FCh = 0.0;  // fine cell size
  double FTex = 0.0;
  std::vector<float> FCoarse[2];  // per face: coarse column strips of (s, t, x, y), bottom then top
  std::vector<float> FRing[2];    // per face: the fine cells along the outline
  std::vector<GLint> FRingFirst;
  std::vector<GLsizei> FRingCount;
  std::vector<float> FSides;      // quads of (x, y, z); normals per side
  int FSideQuads[4] = {0, 0, 0, 0};
  // Per frame, kept to spare the allocations.
  struct TDisc {
    double X, Y, R2;
  };
  std::vector<TDisc> FDiscs;
  std::vector<int> FRow0, FRow1;
  std::vector<float> FFine;
  std::vector<GLint> FFirst, FFineFirst;
  std::vector<GLsizei> FCount, FFineCount;
};
