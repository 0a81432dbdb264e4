#include "engine/model/floor_mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/model/records.h"

namespace {

constexpr int FloatsPerVertex = 4;  // s, t, x, y
constexpr GLsizei Stride = FloatsPerVertex * sizeof(float);

void PushVertex(std::vector<float>& out, double x, double y, double tex) {
  out.push_back(static_cast<float>(x * tex));
  out.push_back(static_cast<float>(y * tex));
  out.push_back(static_cast<float>(x));
  out.push_back(static_cast<float>(y));
}

void DrawStrips(const std::vector<float>& v, const std::vector<GLint>& first, const std::vector<GLsizei>& count) {
  if (first.empty()) return;
  glTexCoordPointer(2, GL_FLOAT, Stride, v.data());
  glVertexPointer(2, GL_FLOAT, Stride, v.data() + 2);
  glMultiDrawArrays(GL_TRIANGLE_STRIP, first.data(), count.data(), static_cast<GLsizei>(first.size()));
}

constexpr double Pi = 3.14159265358979323846;
// A block is drawn as one only if every light and the eye are at least this many block sides away
// from it: the light then changes smoothly across the block, on a scale much larger than the samples'
// spacing (a quarter block), so samples that agree with the interpolation leave nothing between them.
constexpr double BlockReach = 2.0;

// The specular light the face (normal +Z for side 1, -Z for -1, at z 0) takes from the light at
// (x, y) seen from the eye; 0 where the light or the eye is behind the face.
double Specular(const TFloorLight& light, const TVertex& eye, double side, double x, double y) {
  const double lx = light.Pos.X - x, ly = light.Pos.Y - y, lz = light.Pos.Z;
  const double ex = eye.X - x, ey = eye.Y - y, ez = eye.Z;
  if (side * lz <= 0.0 || side * ez <= 0.0) return 0.0;
  const double dl = std::sqrt(lx * lx + ly * ly + lz * lz), de = std::sqrt(ex * ex + ey * ey + ez * ez);
  const double hx = lx / dl + ex / de, hy = ly / dl + ey / de, hz = lz / dl + ez / de;
  const double nh = side * hz / std::sqrt(hx * hx + hy * hy + hz * hz);
  const double att = light.Kc + light.Kl * dl + light.Kq * dl * dl;
  if (!(att > 0.0)) return 1.0;  // no fading: treated as bright
  return FloorSpecular * light.Specular * std::pow(std::max(nh, 0.0), FloorShininess) / att;
}

}  // namespace

TFloorMesh::TFloorMesh(int Width, int Height, int Nx, int Ny, double TexPerUnit)
    : FNx(std::max(Nx, 0)), FNy(std::max(Ny, 0)), FTex(TexPerUnit) {
  if (FNx > 0 && FNy > 0) {
    FCw = double(Width) / FNx;
    FCh = double(Height) / FNy;
    FCx = (FNx + FloorCoarseCells - 1) / FloorCoarseCells;
    FCy = (FNy + FloorCoarseCells - 1) / FloorCoarseCells;
    // Coarse corners lie on fine ones and are computed the same way, so both grids meet exactly.
    for (int top = 0; top < 2; ++top) {
      std::vector<float>& out = FCoarse[top];
      out.reserve(size_t(FCx) * (FCy + 1) * 2 * FloatsPerVertex);
      for (int I = 0; I < FCx; ++I) {
        const double xa = I * FloorCoarseCells * FCw, xb = std::min((I + 1) * FloorCoarseCells, FNx) * FCw;
        for (int J = 0; J <= FCy; ++J) {
          const double y = std::min(J * FloorCoarseCells, FNy) * FCh;
          PushVertex(out, top ? xa : xb, y, FTex);
          PushVertex(out, top ? xb : xa, y, FTex);
        }
      }
    }
  }

  // The ring of fine cells along the outline, where the sides meet the top and bottom corner to
  // corner: the coarse cells below it fill whatever the T-junctions on its inner edge leave.
  if (FNx > 0 && FNy > 0) {
    for (int top = 0; top < 2; ++top) {
      std::vector<float>& out = FRing[top];
      auto strip = [&](auto body) {
        if (top) {
          FRingFirst.push_back(static_cast<GLint>(out.size() / FloatsPerVertex));
        }
        const size_t before = out.size();
        body();
        if (top) FRingCount.push_back(static_cast<GLsizei>((out.size() - before) / FloatsPerVertex));
      };
      strip([&] { AppendFineStrip(top, 0, 0, FNy, out); });
      if (FNx > 1) strip([&] { AppendFineStrip(top, FNx - 1, 0, FNy, out); });
      // The rows as one-cell pieces of the columns, so each cell is split as the columns split it.
      for (int j : {0, FNy - 1}) {
        if (j == FNy - 1 && FNy == 1) break;
        for (int i = 1; i + 1 < FNx; ++i) strip([&] { AppendFineStrip(top, i, j, j + 1, out); });
      }
    }
  }

  // Sides: Trunc(side / FloorThickness) cells each, from the bottom (z 0) to the top (z t) of a
  // frame at the slab's underside.
  const double t = FloorThickness, W = Width, H = Height;
  FWidth = W;
  FHeight = H;
  const int sx = static_cast<int>(Width / FloorThickness), sy = static_cast<int>(Height / FloorThickness);
  auto side = [&](int k, int cells, double len, auto point) {
    FSideQuads[k] = std::max(cells, 0);
    if (cells <= 0) return;
    const double step = len / cells;
    for (int c = 0; c < cells; ++c) {
      const double a = c * step, b = (c + 1) * step;
      point(a, 0.0);
      point(b, 0.0);
      point(b, t);
      point(a, t);
    }
  };
  auto put = [this](double x, double y, double z) {
    FSides.push_back(static_cast<float>(x));
    FSides.push_back(static_cast<float>(y));
    FSides.push_back(static_cast<float>(z));
  };
  // Every face counter-clockwise seen from outside the slab.
  side(0, sx, W, [&](double s, double z) { put(s, 0, z); });      // -Y: x grows to the right
  side(1, sy, H, [&](double s, double z) { put(0, H - s, z); });  // -X: walk Y downwards
  side(2, sy, H, [&](double s, double z) { put(W, s, z); });      // +X
  side(3, sx, W, [&](double s, double z) { put(W - s, H, z); });  // +Y: walk X downwards
}

void TFloorMesh::AppendFineStrip(bool Top, int i, int j0, int j1, std::vector<float>& Out) const {
  const double xa = i * FCw, xb = (i + 1) * FCw;
  for (int j = j0; j <= j1; ++j) {
    const double y = j * FCh;
    PushVertex(Out, Top ? xa : xb, y, FTex);
    PushVertex(Out, Top ? xb : xa, y, FTex);
  }
}

double TFloorMesh::CoarseX(int I) const { return std::min(I * FloorCoarseCells, FNx) * FCw; }
double TFloorMesh::CoarseY(int J) const { return std::min(J * FloorCoarseCells, FNy) * FCh; }

TVertex TFloorMesh::LightAt(double x, double y) const {
  double r = BaseLight.X, g = BaseLight.Y, b = BaseLight.Z;
  const double ex = FEye.X - x, ey = FEye.Y - y, ez = FEye.Z;
  const double de = std::sqrt(ex * ex + ey * ey + ez * ez);
  for (const TFloorLight& l : *FLights) {
    const double lx = l.Pos.X - x, ly = l.Pos.Y - y, lz = l.Pos.Z;
    const double dl = std::sqrt(lx * lx + ly * ly + lz * lz);
    if (!(dl > 0.0)) continue;
    double fade = 1.0;
    if (l.Positional) {
      const double att = l.Kc + l.Kl * dl + l.Kq * dl * dl;
      if (att > 0.0) fade = 1.0 / att;
      if (l.SpotCutoff < 180.0) {
        const double c = -(lx * l.SpotDir.X + ly * l.SpotDir.Y + lz * l.SpotDir.Z) / dl;
        if (c < std::cos(l.SpotCutoff * Pi / 180.0)) continue;
        if (l.SpotExponent > 0.0) fade *= std::pow(std::max(c, 0.0), l.SpotExponent);
      }
    }
    double dif = 0.0, spec = 0.0;
    const double nl = FSide * lz / dl;
    if (nl > 0.0) {
      dif = nl * FloorDiffuse * fade;
      if (de > 0.0) {
        const double hx = lx / dl + ex / de, hy = ly / dl + ey / de, hz = lz / dl + ez / de;
        const double hn = std::sqrt(hx * hx + hy * hy + hz * hz);
        const double nh = hn > 0.0 ? FSide * hz / hn : 0.0;
        if (nh > 0.0) spec = FloorSpecular * std::pow(nh, FloorShininess) * fade;
      }
    }
    const double amb = FloorAmbient * fade;
    r += amb * l.Ambient.X + dif * l.Diffuse.X + spec * l.SpecularRGB.X;
    g += amb * l.Ambient.Y + dif * l.Diffuse.Y + spec * l.SpecularRGB.Y;
    b += amb * l.Ambient.Z + dif * l.Diffuse.Z + spec * FloorSpecularBlue / FloorSpecular * l.SpecularRGB.Z;
  }
  return {std::clamp(r, 0.0, 1.0), std::clamp(g, 0.0, 1.0), std::clamp(b, 0.0, 1.0)};
}

const TVertex& TFloorMesh::LatticeLight(int I, int J) {
  TVertex& v = FLattice[size_t(J) * (FCx + 1) + I];
  if (std::isnan(v.X)) v = LightAt(CoarseX(I), CoarseY(J));
  return v;
}

bool TFloorMesh::BlockKeepsLight(int I0, int J0, int S) {
  const double xa = CoarseX(I0), xb = CoarseX(I0 + S), ya = CoarseY(J0), yb = CoarseY(J0 + S);
  const double cx = (xa + xb) / 2.0, cy = (ya + yb) / 2.0, r = std::hypot(xb - xa, yb - ya) / 2.0;
  const double reach = BlockReach * std::max(xb - xa, yb - ya) + r;
  auto distance = [&](const TVertex& p) { return std::sqrt((p.X - cx) * (p.X - cx) + (p.Y - cy) * (p.Y - cy) + p.Z * p.Z); };
  if (!(distance(FEye) >= reach)) return false;
  for (const TFloorLight& l : *FLights) {
    const double d = distance(l.Pos);
    if (!(d >= reach)) return false;
    // A spot's edge cuts the light off: no block across it. The block lies within r of its centre,
    // so seen from the light within asin(r / d) of the centre's direction.
    if (l.Positional && l.SpotCutoff < 180.0) {
      const double c = -((l.Pos.X - cx) * l.SpotDir.X + (l.Pos.Y - cy) * l.SpotDir.Y + l.Pos.Z * l.SpotDir.Z) / d;
      const double angle = std::acos(std::clamp(c, -1.0, 1.0)), spread = std::asin(std::min(1.0, r / d));
      if (std::fabs(angle - l.SpotCutoff * Pi / 180.0) <= spread) return false;
    }
  }
  // The block is a fan of four triangles around its centre; at the coarse corners inside it (every
  // one for blocks up to 4 x 4, every second beyond) its light must stay within FloorLightError of
  // what the coarse cells give there.
  const TVertex c00 = LatticeLight(I0, J0), c10 = LatticeLight(I0 + S, J0), c01 = LatticeLight(I0, J0 + S),
                c11 = LatticeLight(I0 + S, J0 + S), mid = LightAt(cx, cy);
  const int step = std::max(1, S / 4);
  for (int b = 0; b <= S; b += step) {
    const double v = (CoarseY(J0 + b) - ya) / (yb - ya);
    for (int a = 0; a <= S; a += step) {
      if ((a == 0 || a == S) && (b == 0 || b == S)) continue;
      const double u = (CoarseX(I0 + a) - xa) / (xb - xa);
      // The weights of the triangle's corners and the centre.
      const TVertex *p = nullptr, *q = nullptr;
      double wp, wq, wm;
      if (v <= u && v <= 1.0 - u) {  // bottom triangle
        p = &c00, q = &c10, wp = 1.0 - u - v, wq = u - v, wm = 2.0 * v;
      } else if (v >= u && v >= 1.0 - u) {  // top
        p = &c11, q = &c01, wp = u + v - 1.0, wq = v - u, wm = 2.0 * (1.0 - v);
      } else if (u < v) {  // left
        p = &c00, q = &c01, wp = 1.0 - u - v, wq = v - u, wm = 2.0 * u;
      } else {  // right
        p = &c11, q = &c10, wp = u + v - 1.0, wq = u - v, wm = 2.0 * (1.0 - u);
      }
      const TVertex& at = LatticeLight(I0 + a, J0 + b);
      if (!(std::fabs(wp * p->X + wq * q->X + wm * mid.X - at.X) <= FloorLightError &&
            std::fabs(wp * p->Y + wq * q->Y + wm * mid.Y - at.Y) <= FloorLightError &&
            std::fabs(wp * p->Z + wq * q->Z + wm * mid.Z - at.Z) <= FloorLightError))
        return false;
    }
  }
  return true;
}

void TFloorMesh::ChooseBlock(int I0, int J0, int S) {
  if (S < 2) return;
  if (I0 + S <= FCx && J0 + S <= FCy) {
    bool fine = false;
    for (int I = I0; I < I0 + S && !fine; ++I) fine = FRow0[I] < J0 + S && FRow1[I] > J0;
    if (!fine && BlockKeepsLight(I0, J0, S)) {
      for (int J = J0; J < J0 + S; ++J) std::fill_n(FLeaf.begin() + size_t(J) * FCx + I0, S, static_cast<unsigned char>(S));
      return;
    }
  }
  const int h = S / 2;
  for (int dj = 0; dj < S; dj += h)
    for (int di = 0; di < S; di += h)
      if (I0 + di < FCx && J0 + dj < FCy) ChooseBlock(I0 + di, J0 + dj, h);
}

// A block's fan: its centre, then its outline counter-clockwise seen from the face's side. Along
// each edge the outline takes every corner of the blocks and cells across it, so both sides of
// the edge have the same vertices and no T-junction leaves a gap. Blocks and cells lie on a grid of
// their own size, so a coarse corner p is a corner of the block of side s across it when s divides p.
// Along the outline it takes every coarse corner, as the coarse cells there do: the ring of fine
// cells lies over it, and both then share the outline as closely as coarse cells and the ring do.
void TFloorMesh::AppendBlockFan(bool Top, int I0, int J0, int S) {
  FOutline.clear();
  auto corner = [&](int I, int J) { FOutline.push_back({CoarseX(I), CoarseY(J)}); };
  for (int k = 0; k < S; ++k)  // bottom, left to right
    if (k == 0 || J0 == 0 || (I0 + k) % Leaf(I0 + k, J0 - 1) == 0) corner(I0 + k, J0);
  for (int k = 0; k < S; ++k)  // right, upwards
    if (k == 0 || I0 + S == FCx || (J0 + k) % Leaf(I0 + S, J0 + k) == 0) corner(I0 + S, J0 + k);
  for (int k = 0; k < S; ++k)  // top, right to left
    if (k == 0 || J0 + S == FCy || (I0 + S - k) % Leaf(I0 + S - k, J0 + S) == 0) corner(I0 + S - k, J0 + S);
  for (int k = 0; k < S; ++k)  // left, downwards
    if (k == 0 || I0 == 0 || (J0 + S - k) % Leaf(I0 - 1, J0 + S - k) == 0) corner(I0, J0 + S - k);
  // One draw for all fans: each as separate triangles around the centre.
  const double cx = (CoarseX(I0) + CoarseX(I0 + S)) / 2.0, cy = (CoarseY(J0) + CoarseY(J0 + S)) / 2.0;
  const size_t n = FOutline.size();
  for (size_t k = 0; k < n; ++k) {
    const auto& a = FOutline[k];
    const auto& b = FOutline[(k + 1) % n];
    PushVertex(FFan, cx, cy, FTex);
    if (Top) {
      PushVertex(FFan, a.X, a.Y, FTex);
      PushVertex(FFan, b.X, b.Y, FTex);
    } else {
      PushVertex(FFan, b.X, b.Y, FTex);
      PushVertex(FFan, a.X, a.Y, FTex);
    }
  }
}

void TFloorMesh::DrawFace(bool Top, const TVertex& Eye, const std::vector<TFloorLight>& Lights, bool AllFine) {
  if (FNx <= 0 || FNy <= 0) return;
  const std::vector<float>& coarse = FCoarse[Top ? 1 : 0];
  const GLint column = 2 * (FCy + 1);
  const double cellH = FloorCoarseCells * FCh;

  // Discs of fine cells (centre, radius squared): within FineRange of the eye, and around every
  // light's highlight on the face.
  FDiscs.clear();
  const double side = Top ? 1.0 : -1.0, eyeH = side * Eye.Z;
  AllFine = AllFine || std::isinf(FineRange);
  if (!AllFine) {
    FDiscs.push_back({Eye.X, Eye.Y, FineRange * FineRange - eyeH * eyeH});
    const double step = FloorCoarseCells * std::min(FCw, FCh) / 2.0, most = 2.0 * std::max(FNx * FCw, FNy * FCh);
    for (const TFloorLight& light : Lights) {
      const TVertex& l = light.Pos;
      const double lightH = side * l.Z;
      if (!(lightH > 0.0 && eyeH > 0.0)) continue;  // the light or the eye is behind the face
      // A light close above the face: its diffuse light changes within a few coarse cells too.
      if (lightH < FloorNearLightHeight) {
        const double rd = FloorNearLightReach * lightH;
        FDiscs.push_back({l.X, l.Y, rd * rd});
      }
      // The highlight: from the mirror point out along the line towards the eye and across it, as
      // far as drawing it in coarse cells would be off by FloorLightError somewhere, up to where it
      // has faded below that.
      const double f = lightH / (lightH + eyeH);
      const double px = l.X + (Eye.X - l.X) * f, py = l.Y + (Eye.Y - l.Y) * f;
      if (Specular(light, Eye, side, px, py) < FloorLightError) continue;
      double ux = Eye.X - l.X, uy = Eye.Y - l.Y;
      const double un = std::hypot(ux, uy);
      if (un > 1e-9) {
        ux /= un;
        uy /= un;
      } else {
        ux = 1.0;
        uy = 0.0;
      }
      bool off = false;
      auto reach = [&](double dx, double dy) {
        double last = 0.0;
        for (double s = 0.0; s < most; s += step) {
          const double x = px + dx * s, y = py + dy * s;
          const double v = Specular(light, Eye, side, x, y);
          if (s > 0.0 && v < FloorLightError) break;
          // A coarse cell's interpolation across this point, against the light itself.
          const double a = Specular(light, Eye, side, x - dx * step, y - dy * step);
          const double b = Specular(light, Eye, side, x + dx * step, y + dy * step);
          if (std::fabs(v - (a + b) / 2.0) >= FloorLightError) {
            last = s;
            off = true;
          }
        }
        return last;
      };
      const double ahead = reach(ux, uy), behind = reach(-ux, -uy);
      const double across = std::max(reach(-uy, ux), reach(uy, -ux));
      if (!off) continue;
      const double shift = (ahead - behind) / 2.0, r = std::max((ahead + behind) / 2.0, across) + 2.0 * step;
      FDiscs.push_back({px + ux * shift, py + uy * shift, r * r});
    }
  }

  // Per coarse column, the coarse rows [r0, r1) drawn fine: every disc's rows, and those between.
  FRow0.assign(FCx, FCy);
  FRow1.assign(FCx, 0);
  for (int I = 0; I < FCx; ++I) {
    if (AllFine) {
      FRow0[I] = 0;
      FRow1[I] = FCy;
      continue;
    }
    const double xa = I * FloorCoarseCells * FCw, xb = std::min((I + 1) * FloorCoarseCells, FNx) * FCw;
    for (const TDisc& d : FDiscs) {
      const double dx = std::max({0.0, xa - d.X, d.X - xb});
      const double left = d.R2 - dx * dx;
      if (!(left >= 0.0) || !std::isfinite(left)) continue;
      const double hy = std::sqrt(left);
      const int r0 = static_cast<int>(std::clamp(std::floor((d.Y - hy) / cellH), 0.0, double(FCy)));
      const int r1 = static_cast<int>(std::clamp(std::floor((d.Y + hy) / cellH) + 1.0, 0.0, double(FCy)));
      if (r0 >= r1) continue;
      FRow0[I] = std::min(FRow0[I], r0);
      FRow1[I] = std::max(FRow1[I], r1);
    }
    if (FRow0[I] >= FRow1[I]) FRow0[I] = FRow1[I] = FCy;
  }

  // Blocks of coarse cells drawn as one, where the light allows.
  FLeaf.assign(size_t(FCx) * FCy, 1);
  FFan.clear();
  std::fill(std::begin(LastBlocks), std::end(LastBlocks), 0);
  if (!AllFine && MaxBlock >= 2) {
    FLights = &Lights;
    FEye = Eye;
    FSide = side;
    FLattice.assign(size_t(FCx + 1) * (FCy + 1), TVertex{std::numeric_limits<double>::quiet_NaN(), 0, 0});
    int top = 2;
    while (top * 2 <= std::min(MaxBlock, FloorMaxBlock)) top *= 2;
    for (int J = 0; J < FCy; J += top)
      for (int I = 0; I < FCx; I += top) ChooseBlock(I, J, top);
    for (int J = 0; J < FCy; ++J)
      for (int I = 0; I < FCx; ++I) {
        const int s = Leaf(I, J);
        if (s > 1 && I % s == 0 && J % s == 0) {
          AppendBlockFan(Top, I, J, s);
          ++LastBlocks[s == 2 ? 1 : s == 4 ? 2 : 3];
        }
      }
  }

  FFirst.clear();
  FCount.clear();
  FFine.clear();
  FFineFirst.clear();
  FFineCount.clear();
  auto coarseRows = [&](int I, int p, int q) {  // coarse rows [p, q) of column I, but for blocks
    while (p < q) {
      while (p < q && Leaf(I, p) > 1) ++p;
      int e = p;
      while (e < q && Leaf(I, e) == 1) ++e;
      if (e > p) {
        FFirst.push_back(I * column + 2 * p);
        FCount.push_back(2 * (e - p + 1));
      }
      p = e;
    }
  };
  for (int I = 0; I < FCx; ++I) {
    const int r0 = FRow0[I], r1 = FRow1[I];
    coarseRows(I, 0, std::min(r0, r1));
    coarseRows(I, std::max(r0, r1), FCy);
    if (r0 >= r1) continue;
    // Fine and coarse cells meet at T-junctions, where rounding may leave a pixel uncovered. Under
    // the fine cells along the border of the fine part lie their coarse cells, which meet the
    // coarse part edge to edge; the fine cells then draw over them.
    int a = r0 + 1, b = r1 - 1;
    for (int n : {I - 1, I + 1}) {
      if (n < 0 || n >= FCx) continue;
      a = std::max(a, FRow0[n]);
      b = std::min(b, FRow1[n]);
    }
    if (a < b) {
      coarseRows(I, r0, a);
      coarseRows(I, b, r1);
    } else {
      coarseRows(I, r0, r1);
    }
    const int j0 = r0 * FloorCoarseCells, j1 = std::min(r1 * FloorCoarseCells, FNy);
    const int iEnd = std::min((I + 1) * FloorCoarseCells, FNx);
    for (int i = I * FloorCoarseCells; i < iEnd; ++i) {
      FFineFirst.push_back(static_cast<GLint>(FFine.size() / FloatsPerVertex));
      FFineCount.push_back(2 * (j1 - j0 + 1));
      AppendFineStrip(Top, i, j0, j1, FFine);
    }
  }

  glNormal3f(0.0f, 0.0f, Top ? 1.0f : -1.0f);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  DrawStrips(coarse, FFirst, FCount);
  if (!FFan.empty()) {
    glTexCoordPointer(2, GL_FLOAT, Stride, FFan.data());
    glVertexPointer(2, GL_FLOAT, Stride, FFan.data() + 2);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(FFan.size() / FloatsPerVertex));
  }
  DrawStrips(FFine, FFineFirst, FFineCount);
  DrawStrips(FRing[Top ? 1 : 0], FRingFirst, FRingCount);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void TFloorMesh::DrawSides(const TVertex* CullFrom) const {
  if (FSides.empty()) return;
  // Whether side k (-Y, -X, +X, +Y) faces the eye.
  auto faces = [&](int k) {
    if (!CullFrom) return true;
    switch (k) {
      case 0: return CullFrom->Y < 0.0;
      case 1: return CullFrom->X < 0.0;
      case 2: return CullFrom->X > FWidth;
      default: return CullFrom->Y > FHeight;
    }
  };
  static constexpr GLfloat normals[4][3] = {{0, -1, 0}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, FSides.data());
  GLint first = 0;
  for (int k = 0; k < 4; ++k) {
    if (FSideQuads[k] == 0) continue;
    if (faces(k)) {
      glNormal3fv(normals[k]);
      glDrawArrays(GL_QUADS, first, 4 * FSideQuads[k]);
    }
    first += 4 * FSideQuads[k];
  }
  glDisableClientState(GL_VERTEX_ARRAY);
}
