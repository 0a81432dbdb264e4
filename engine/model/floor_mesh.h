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
#include <cstddef>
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
inline constexpr double FloorSpecular = 0.65, FloorSpecularBlue = 0.55, FloorShininess = 50.0;
// A light lower than this above the face lights it unevenly within a few coarse cells around the
// point below it: those cells out to this many times its height are drawn fine.
inline constexpr double FloorNearLightHeight = 200.0;
inline constexpr double FloorNearLightReach = 2.0;

// Away from all of that, blocks of 2 x 2 up to FloorMaxBlock x FloorMaxBlock coarse cells are drawn
// as one cell (a fan around its centre) where the light interpolated across the block stays within
// FloorLightError of the light at the coarse corners inside it, and the block is small against its
// distance to every light and to the eye (the light then is smooth enough across it for the samples
// to find where it is not).
inline constexpr int FloorMaxBlock = 8;
inline constexpr double FloorDiffuse = 0.8, FloorAmbient = 0.25;

// A light as the fine cells depend on it.
struct TFloorLight {
  TVertex Pos;                       // in the floor's frame
  double Kc = 1.0, Kl = 0.0, Kq = 0.0;  // attenuation
  double Specular = 1.0;             // the largest of its specular colour's components
  TVertex Ambient{0, 0, 0}, Diffuse{1, 1, 1}, SpecularRGB{1, 1, 1};  // its colours, red, green, blue
  bool Positional = true;            // false: a directional light standing in at Pos
  TVertex SpotDir{0, 0, -1};         // unit, in the floor's frame
  double SpotCutoff = 180.0;         // degrees; 180: no spot
  double SpotExponent = 0.0;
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
  // With CullFrom (the eye in the sides' frame, back faces culled) a side facing away from it is
  // not sent: the culling would drop all of it.
  void DrawSides(const TVertex* CullFrom = nullptr) const;

  // Coarse cells nearer than this to the eye are drawn fine; infinite: the whole grid fine.
  double FineRange = FloorFineRange;
  // The top's texture anisotropy; below 1 the implementation has none and it is left alone.
  float Anisotropy = 0.0f;
  // Sides facing away from the eye are not sent when back faces are culled; false: all are.
  bool SkipHiddenSides = true;
  // The largest block of coarse cells drawn as one; 1: none.
  int MaxBlock = FloorMaxBlock;
  // The light every point of the face takes whatever the lights (the scene's ambient on the
  // material, its emission), for where the sum reaches full brightness.
  TVertex BaseLight{0, 0, 0};
  // The blocks the last face was drawn with, by side: [k] counts those of 2^k coarse cells.
  int LastBlocks[4] = {0, 0, 0, 0};

 private:
  // Fine column i, rows j0..j1 (cell corners), appended to Out as a triangle strip.
  void AppendFineStrip(bool Top, int i, int j0, int j1, std::vector<float>& Out) const;
  // Coarse corner coordinates.
  double CoarseX(int I) const;
  double CoarseY(int J) const;
  // The light at a point of the face as the fixed-function lighting computes it at a vertex (each
  // colour component clamped), for the lights and eye of this frame.
  TVertex LightAt(double x, double y) const;
  const TVertex& LatticeLight(int I, int J);
  bool BlockKeepsLight(int I0, int J0, int S);
  void ChooseBlock(int I0, int J0, int S);
  void AppendBlockFan(bool Top, int I0, int J0, int S);
  int Leaf(int I, int J) const { return FLeaf[std::size_t(J) * FCx + I]; }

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
  double FWidth = 0.0, FHeight = 0.0;
  // Per frame, kept to spare the allocations.
  struct TDisc {
    double X, Y, R2;
  };
  std::vector<TDisc> FDiscs;
  std::vector<int> FRow0, FRow1;
  std::vector<float> FFine;
  std::vector<GLint> FFirst, FFineFirst;
  std::vector<GLsizei> FCount, FFineCount;
  // Blocks: per coarse cell, the side of the block it is drawn in (1: alone or fine); the light
  // at the coarse corners (NaN: not yet computed); the blocks' triangles, and one block's outline.
  std::vector<unsigned char> FLeaf;
  std::vector<TVertex> FLattice;
  std::vector<float> FFan;
  struct TPoint {
    double X, Y;
  };
  std::vector<TPoint> FOutline;
  // This frame's eye, lights and face.
  const std::vector<TFloorLight>* FLights = nullptr;
  TVertex FEye;
  double FSide = 1.0;
};
