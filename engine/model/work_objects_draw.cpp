// The two object passes of the frame: bodies, ports and labels (opaque), and port dots, the
// face-selection cube, light glows and selection halos (translucent). Each call leaves lighting,
// blending, colour material and line smoothing as it found them, the matrices balanced.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "engine/gl/colors.h"
#include "engine/gl/font.h"
#include "engine/gl/gl.h"
#include "engine/gl/textures.h"
#include "engine/gl/vector.h"
#include "engine/gl/vertex.h"
#include "engine/model/work.h"

namespace {

void Emission(const float e[4]) { glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, e); }
// Records read from a file may carry no list yet; list 0 is an error to OpenGL.
void Call(uint32_t dl) {
  if (dl != 0) glCallList(dl);
}

void NoEmission() { glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, MatNoEmission); }

// The dot on a selected port, in the port's colour.
void SelectedPortDot(const TPort& p, uint32_t dotDL) {
  glPushMatrix();
  glTranslated(p.Conn.X, p.Conn.Y, p.Conn.Z);
  glEnable(GL_COLOR_MATERIAL);
  glColor3f(p.Color.RGBA.R, p.Color.RGBA.G, p.Color.RGBA.B);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, p.Color.Specular);
  Emission(p.Color.Emission);
  Call(dotDL);
  NoEmission();
  glDisable(GL_COLOR_MATERIAL);
  glPopMatrix();
}

// Diffuse, ambient and specular of a colour for both faces.
void Material(const TExtColor& c) {
  glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c.Diffuse);
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c.Ambient);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, c.Specular);
}

// The leader line of a label: from `from` dark to `to` light, translucent.
void LeaderLine(const TVertex& from, const TVertex& to) {
  glEnable(GL_BLEND);
  glBegin(GL_LINE_STRIP);
  glColor4d(0, 0, 0, 0.6);
  glVertex3d(from.X, from.Y, from.Z);
  glColor4d(1, 1, 1, 0.6);
  glVertex3d(to.X, to.Y, to.Z);
  glEnd();
  glDisable(GL_BLEND);
}

// Name at `at`, description 20 lower, in the object's colour; lighting is off.
void Labels(const TObj& o, const TVertex& from, const TVertex& at) {
  if (o.Name.empty() && o.Description.empty()) return;
  LeaderLine(from, at);
  glColor3f(o.Color.RGBA.R, o.Color.RGBA.G, o.Color.RGBA.B);
  if (!o.Name.empty()) GlPrint3D(o.Name, at.X, at.Y, at.Z);
  if (!o.Description.empty()) GlPrint3D(o.Description, at.X, at.Y, at.Z - 20.0);
}

bool Concealed(const TObj& o, bool showNodes) {
  return o.Kind == KndNode && !showNodes && o.Mai && o.Mai->Concealable;
}

// Pixels per scene unit at a point, from the matrices and viewport of the frame.
class TPixelScale {
 public:
  TPixelScale() {
    double mv[16], p[16];
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, p);
    glGetIntegerv(GL_VIEWPORT, vp);
    // The clip w of a point is this row of P * MV.
    for (int c = 0; c < 4; ++c) W[c] = p[3] * mv[c * 4] + p[7] * mv[c * 4 + 1] + p[11] * mv[c * 4 + 2] + p[15] * mv[c * 4 + 3];
    // Scale of the x and y axes, the larger; the columns of MV hold no scaling in the scene's views,
    // but a scaled one is honoured by its largest axis.
    double m = 0;
    for (int c = 0; c < 3; ++c) m = std::max(m, std::sqrt(mv[c * 4] * mv[c * 4] + mv[c * 4 + 1] * mv[c * 4 + 1] + mv[c * 4 + 2] * mv[c * 4 + 2]));
    K = m * std::max(std::fabs(p[0]) * vp[2], std::fabs(p[5]) * vp[3]) / 2;
  }
  // Pixels a length of one unit at v covers; infinity at or behind the eye, where nothing is coarsened.
  double At(const TVertex& v) const {
    const double w = W[0] * v.X + W[1] * v.Y + W[2] * v.Z + W[3];
    return w > 1e-9 ? K / w : HUGE_VAL;
  }

 private:
  double W[4] = {};
  double K = 0;
};

// The level of detail for an object Diameter pixels wide: -1 not drawn, else 0 (coarsest) up to
// cWork::LodLevels - 1 (exact). Limits[l] is the smallest width that is drawn at level l + 1.
int LodLevel(double Diameter, const double (&Limits)[cWork::LodLevels - 1]) {
  if (!(Diameter >= 1.0)) return Diameter < 1.0 ? -1 : cWork::LodLevels - 1;  // NaN: exact
  int l = 0;
  while (l < cWork::LodLevels - 1 && Diameter >= Limits[l]) ++l;
  return l;
}
constexpr double SphereLimits[cWork::LodLevels - 1] = {6, 12, 24};
constexpr double ConeLimits[cWork::LodLevels - 1] = {6, 12, 20};
// A device box narrower than this many pixels is drawn with one square per face.
constexpr double DeviceLodLimit = 32;

// The material last set in the batched pass, so that an unchanged one is not set again.
class TMaterialCache {
 public:
  void Set(const TExtColor& c) {
    if (Valid && std::memcmp(c.Diffuse, Diffuse, sizeof Diffuse) == 0 && std::memcmp(c.Ambient, Ambient, sizeof Ambient) == 0 &&
        std::memcmp(c.Specular, Specular, sizeof Specular) == 0)
      return;
    Material(c);
    std::memcpy(Diffuse, c.Diffuse, sizeof Diffuse);
    std::memcpy(Ambient, c.Ambient, sizeof Ambient);
    std::memcpy(Specular, c.Specular, sizeof Specular);
    Valid = true;
  }
  void Shine(float s) {
    if (ShineValid && s == Shininess) return;
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, s);
    Shininess = s;
    ShineValid = true;
  }
  // A list or call that set materials of its own.
  void Forget() { Valid = ShineValid = false; }

 private:
  bool Valid = false, ShineValid = false;
  float Diffuse[4] = {}, Ambient[4] = {}, Specular[4] = {}, Shininess = 0;
};

// Leader lines, two vertices each, drawn in one go.
struct TLeaders {
  std::vector<float> V;  // per vertex: x, y, z, r, g, b, a
  void Add(const TVertex& from, const TVertex& to) {
    V.insert(V.end(), {float(from.X), float(from.Y), float(from.Z), 0, 0, 0, 0.6f, float(to.X), float(to.Y),
                       float(to.Z), 1, 1, 1, 0.6f});
  }
  void Draw() {
    if (V.empty()) return;
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 7 * sizeof(float), V.data());
    glColorPointer(4, GL_FLOAT, 7 * sizeof(float), V.data() + 3);
    glEnable(GL_BLEND);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(V.size() / 7));
    glDisable(GL_BLEND);
    glPopClientAttrib();
    V.clear();
  }
};

// A solid as indexed triangles, 8 floats a vertex: position, normal, texture coordinate.
struct TMeshSolid {
  std::vector<float> V;
  std::vector<uint32_t> I;
  void Vertex(double x, double y, double z, double nx, double ny, double nz, double s = 0, double t = 0) {
    V.insert(V.end(), {float(x), float(y), float(z), float(nx), float(ny), float(nz), float(s), float(t)});
  }
  // The triangles of a strip made of the last n vertices, each turned as the strip turns it.
  void Strip(size_t n) {
    const auto first = static_cast<uint32_t>(V.size() / 8 - n);
    for (uint32_t i = 0; i + 2 < n; ++i) {
      const uint32_t a = first + i;
      if (i % 2 == 0)
        I.insert(I.end(), {a, a + 1, a + 2});
      else
        I.insert(I.end(), {a + 1, a, a + 2});
    }
  }
};

// The device box of DeviceLodDL + TexRot: DrawCube(true, TexRot, 1, 2), one square per face, the
// top and bottom pictures turned by TexRot quarter turns about the picture's middle.
TMeshSolid FarBox(int TexRot) {
  TMeshSolid b;
  auto turn = [&](double& s, double& t) {
    for (int k = 0; k < TexRot; ++k) {
      const double x = s - 0.5, y = t - 0.5;
      s = 0.5 - y;
      t = 0.5 + x;
    }
  };
  for (int face = 0; face < 6; ++face) {
    for (int j = 0; j <= 1; ++j) {
      const double y = 2.0 * j, t = j;
      struct {
        double s, t, x, y, z;
      } v[2];
      double n[3] = {0, 0, 0};
      switch (face) {
        case 0: n[2] = 1; v[0] = {0, t, 0, y, 2}; v[1] = {1, t, 2, y, 2}; break;
        case 1: n[2] = -1; v[0] = {1, 1 - t, 2, y, 0}; v[1] = {0, 1 - t, 0, y, 0}; break;
        case 2: n[1] = -1; v[0] = {0, t, 0, 0, y}; v[1] = {1, t, 2, 0, y}; break;
        case 3: n[1] = 1; v[0] = {0, t, 2, 2, y}; v[1] = {1, t, 0, 2, y}; break;
        case 4: n[0] = 1; v[0] = {0, t, 2, 0, y}; v[1] = {1, t, 2, 2, y}; break;
        default: n[0] = -1; v[0] = {0, t, 0, 2, y}; v[1] = {1, t, 0, 0, y}; break;
      }
      for (auto& e : v) {
        if (face < 2) turn(e.s, e.t);
        b.Vertex(e.x - 1, e.y - 1, e.z, n[0], n[1], n[2], e.s, e.t);
      }
    }
    b.Strip(4);
  }
  return b;
}

// The node sphere of NodeLodDL + level: DrawSphere(false, N, NodeSize, NodeSize, NodeSize). The
// normals are those the list's scaling gives before normalizing, so that lighting matches it
// with and without GL_NORMALIZE.
TMeshSolid NodeSphere(int N) {
  constexpr double TwoPi = 6.283185307179586, HalfPi = 1.570796326794897;
  TMeshSolid b;
  const double k = NodeSize, nk = 1.0 / NodeSize;
  for (int i = 0; i < N / 2; ++i) {
    const double a0 = i * TwoPi / N - HalfPi, a1 = (i + 1) * TwoPi / N - HalfPi;
    const double c0 = std::cos(a0), s0 = std::sin(a0), c1 = std::cos(a1), s1 = std::sin(a1);
    for (int j = 0; j <= N; ++j) {
      const double bb = j * TwoPi / N, cb = std::cos(bb), sb = std::sin(bb);
      const double up[3] = {c1 * cb, c1 * sb, s1}, lo[3] = {c0 * cb, c0 * sb, s0};
      // The list sends these as floats scaled by the matrix; the same rounding here.
      b.Vertex(k * float(up[0]), k * float(up[1]), k * float(up[2]), nk * float(up[0]), nk * float(up[1]), nk * float(up[2]));
      b.Vertex(k * float(lo[0]), k * float(lo[1]), k * float(lo[2]), nk * float(lo[0]), nk * float(lo[1]), nk * float(lo[2]));
    }
    b.Strip(2 * (N + 1));
  }
  return b;
}

// Copies of solids placed and scaled on the CPU into arrays reused from frame to frame, drawn
// with one call: thousands of small lists cost Mesa a state check and a draw each.
struct TInstances {
  std::vector<float> V;
  std::vector<uint32_t> I;
  void Add(const TMeshSolid& s, const TVertex& at, double k) {
    const auto base = static_cast<uint32_t>(V.size() / 8);
    const size_t n = s.V.size();
    V.resize(V.size() + n);
    float* d = V.data() + V.size() - n;
    for (size_t i = 0; i < n; i += 8) {
      d[i] = float(at.X + k * s.V[i]);
      d[i + 1] = float(at.Y + k * s.V[i + 1]);
      d[i + 2] = float(at.Z + k * s.V[i + 2]);
      std::memcpy(d + i + 3, s.V.data() + i + 3, 5 * sizeof(float));
    }
    const size_t m = I.size();
    I.resize(m + s.I.size());
    for (size_t i = 0; i < s.I.size(); ++i) I[m + i] = base + s.I[i];
  }
  // Draws and empties; the client arrays are set up by the caller (see ArraysOn).
  void Draw(bool textured) {
    if (I.empty()) return;
    glVertexPointer(3, GL_FLOAT, 8 * sizeof(float), V.data());
    glNormalPointer(GL_FLOAT, 8 * sizeof(float), V.data() + 3);
    if (textured) glTexCoordPointer(2, GL_FLOAT, 8 * sizeof(float), V.data() + 6);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(I.size()), GL_UNSIGNED_INT, I.data());
    V.clear();
    I.clear();
  }
};

// Client arrays of positions and normals (and texture coordinates), from memory; undone by
// glPopClientAttrib.
void ArraysOn(bool textured) {
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glClientActiveTexture(GL_TEXTURE0);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  if (textured)
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  else
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

const TMeshSolid& FarBoxSolid(int TexRot) {
  static const TMeshSolid boxes[4] = {FarBox(0), FarBox(1), FarBox(2), FarBox(3)};
  return boxes[TexRot & 3];
}

// The labels of the frame, kept between frames so that their buffers are reused.
TLeaders FrameLeaders;
TTextBatch FrameTexts;
// A far device box: what the batch needs, copied while the device is in the cache.
struct TFarBox {
  uint32_t Tex;
  uint8_t TexRot;
  TVertex Pos;
  double Rad;
};
std::vector<TFarBox> FarDevices;
std::vector<std::pair<int, PObj>> FarNodes;         // level of detail, node
TInstances Batch;
// The frame's devices and nodes in list order, for the passes after the bodies: a vector lets the
// loads of many objects overlap, where the list's nodes are fetched one after another.
std::vector<PObj> FrameObjs;

}  // namespace

void cWork::DrawObject(PObj Obj) {
  if (!Obj) return;
  const TObj& o = *Obj;
  switch (o.Kind) {
    case KndDevice:
    case KndNode: {
      const bool isDevice = o.Kind == KndDevice;
      const bool concealed = Concealed(o, FShowNodes);
      // Socket position of a port relative to Pos; out-of-range ids (a damaged file) are skipped.
      auto socket = [&](const TPort& p, TVertex& v) {
        if (p.FaceId >= FaceCount) return false;
        if (isDevice) {
          if (p.PosId >= DeviceSocksPerFace) return false;
          v = SocketMapDev[p.FaceId][p.PosId];
        } else {
          v = SocketMapNod[p.FaceId][0];
        }
        return true;
      };
      // The material last set in this object's port loop: the ports of one object share their
      // owner's colour, so it is set once, not once per port.
      const TExtColor* lastMat = nullptr;
      auto material = [&](const TExtColor& c) {
        if (lastMat && std::equal(std::begin(c.Diffuse), std::end(c.Diffuse), lastMat->Diffuse) &&
            std::equal(std::begin(c.Ambient), std::end(c.Ambient), lastMat->Ambient) &&
            std::equal(std::begin(c.Specular), std::end(c.Specular), lastMat->Specular))
          return;
        Material(c);
        lastMat = &c;
      };
      auto arrow = [&](const TPort& p, const TVertex& v) {
        const TExtColor& k = p.IsConnected && p.Wire ? p.Wire->Color : p.Color;
        glPushMatrix();
        glTranslated(v.X, v.Y, v.Z);
        material(k);
        Emission(k.Emission);
        Call(p.ArrDL);
        NoEmission();
        glPopMatrix();
      };
      cList* ports = o.Mai ? &o.Mai->PortList : nullptr;

      if (!concealed) {
        glPushMatrix();
        glTranslated(o.Pos.X, o.Pos.Y, o.Pos.Z);
        if (!isDevice) Material(o.Color);
        if (o.IsSelected) Emission(o.Color.Emission);
        Call(o.ObjDL);
        if (o.IsSelected) NoEmission();

        if (ports && !ports->IsEmpty()) {
          for (ports->First(); !ports->Eof(); ports->Next()) {
            const auto* p = static_cast<const TPort*>(ports->Current());
            TVertex v;
            if (!p || p->SocketOnly || !socket(*p, v)) continue;
            glPushMatrix();
            glTranslated(v.X, v.Y, v.Z);
            material(p->Color);
            const bool glow = o.IsSelected || p->IsSelected;
            if (glow) Emission(p->Color.Emission);
            Call(p->ObjDL);
            if (glow) NoEmission();
            glPopMatrix();
            if (p->ShowArrow) arrow(*p, v);
            if (!p->Name.empty()) {
              const TVertex axis = AxisVector(p->FaceId);
              const TVertex l1 = VecAdd(v, VecScale(axis, PortHeight));
              const TVertex l2 =
                  VecAdd(VecAdd(l1, TVertex{-PortHeight / 3, -PortHeight / 3, PortHeight / 3}), VecScale(axis, PortHeight));
              const TVertex l3 = VecAdd(l2, VecScale(VecNormalize(l2), PortHeight));
              glDisable(GL_LIGHTING);
              LeaderLine(l1, l3);
              glColor3f(o.Color.RGBA.R, o.Color.RGBA.G, o.Color.RGBA.B);
              GlPrint3D(p->Name, l3.X, l3.Y, l3.Z);
              glEnable(GL_LIGHTING);
            }
          }
        }
        glPopMatrix();

        if (o.Mai && o.Mai->SelectPort && ports) {
          for (ports->First(); !ports->Eof(); ports->Next()) {
            const auto* p = static_cast<const TPort*>(ports->Current());
            if (!p || !p->IsSelected) continue;
            SelectedPortDot(*p, DotDL);
          }
        }
      } else if (ports && !ports->IsEmpty()) {
        // Hidden node: only its port arrows show where its wires go.
        glPushMatrix();
        glTranslated(o.Pos.X, o.Pos.Y, o.Pos.Z);
        for (ports->First(); !ports->Eof(); ports->Next()) {
          const auto* p = static_cast<const TPort*>(ports->Current());
          TVertex v;
          if (!p || p->SocketOnly || !p->ShowArrow || !socket(*p, v)) continue;
          arrow(*p, v);
        }
        glPopMatrix();
      }

      glDisable(GL_LIGHTING);
      const double R = o.Rad, H = 2 * R;
      if (isDevice)
        Labels(o, {o.Pos.X + R, o.Pos.Y + R, o.Pos.Z + H}, {o.Pos.X + H, o.Pos.Y + H, o.Pos.Z + H + R});
      else
        Labels(o, o.Pos, {o.Pos.X + H, o.Pos.Y + H, o.Pos.Z + H});
      glEnable(GL_LIGHTING);
      break;
    }
    case KndLight: {
      if (!o.Lig) break;
      glPushMatrix();
      glTranslated(o.Pos.X, o.Pos.Y, o.Pos.Z);
      Call(o.Lig->LampPost);
      if (o.Lig->Active) {
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 15.0f);
        Emission(o.Color.Emission);
        Call(o.ObjDL);
        NoEmission();
      } else {
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 120.0f);
        glEnable(GL_COLOR_MATERIAL);
        glColor3f(o.Color.RGBA.R, o.Color.RGBA.G, o.Color.RGBA.B);
        Call(o.ObjDL);
        glDisable(GL_COLOR_MATERIAL);
      }
      glPopMatrix();
      break;
    }
    case KndDisplay: {
      if (!o.Dis) break;
      glPushMatrix();
      glTranslated(o.Pos.X, o.Pos.Y, o.Pos.Z);
      glRotated(-o.Dis->Angle, 0, 0, 1);
      // The pole's sphere, drawn in the current colour, shows the video's play state.
      const TGlColor ball = DisplayBallColor(o);
      glColor3f(ball.R, ball.G, ball.B);
      Call(o.ObjDL);
      glPopMatrix();
      break;
    }
    default:
      break;
  }
}

void cWork::DrawObjectOverlay(PObj Obj) {
  if (!Obj) return;
  const TObj& o = *Obj;
  switch (o.Kind) {
    case KndDevice:
    case KndNode: {
      if (Concealed(o, FShowNodes) || !o.Mai) break;
      cList& ports = o.Mai->PortList;
      if (o.Mai->SelectPort) {
        for (ports.First(); !ports.Eof(); ports.Next()) {
          const auto* p = static_cast<const TPort*>(ports.Current());
          if (!p || p->IsSelected) continue;
          glPushMatrix();
          glTranslated(p->Conn.X, p->Conn.Y, p->Conn.Z);
          glEnable(GL_COLOR_MATERIAL);
          glColor4f(p->Color.RGBA.R, p->Color.RGBA.G, p->Color.RGBA.B, 0.7f);
          glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, p->Color.Specular);
          Call(DotDL);
          glDisable(GL_COLOR_MATERIAL);
          glPopMatrix();
        }
      }
      if (o.Mai->SelectFace) {
        const double s = o.Rad * (1.1 + FreeDbl.load(std::memory_order_relaxed) / 20.0);
        const TVertex c = o.Kind == KndDevice ? VecAdd(o.Pos, TVertex{0, 0, o.Rad}) : o.Pos;
        glPushMatrix();
        glDisable(GL_LIGHTING);
        glColor4f(o.Color.RGBA.R, o.Color.RGBA.G, o.Color.RGBA.B, 0.25f);
        glTranslated(c.X, c.Y, c.Z);
        glScaled(s, s, s);
        Call(DiskCubeDL);
        glEnable(GL_LIGHTING);
        glPopMatrix();
      }
      break;
    }
    case KndLight:
      if (o.Lig && o.Lig->Active) {
        glPushMatrix();
        glDisable(GL_LIGHTING);
        glColor4f(o.Color.RGBA.R, o.Color.RGBA.G, o.Color.RGBA.B, o.Lig->Intensity / 2.0f);
        glTranslated(o.Pos.X, o.Pos.Y, o.Pos.Z + o.Lig->Height);
        BillboardMatrix();
        glScaled(80.0, 80.0, 0);
        Call(HaloDL);
        glEnable(GL_LIGHTING);
        glPopMatrix();
      }
      break;
    case KndDisplay:
      break;
    default:
      return;
  }

  // The selection halo: a wire cube pulsing between 2.2 and 2.6 times Rad.
  if (!o.IsSelected) return;
  const double s = o.Rad * (2.4 + FreeDbl.load(std::memory_order_relaxed) / 5.0);
  double sz = s, lift = 0;
  switch (o.Kind) {
    case KndDevice: lift = o.Rad; break;
    case KndNode: break;
    case KndLight:
      sz = 2 * o.Rad + s;
      lift = (o.Lig ? o.Lig->Height : 0.0) - o.Rad;
      break;
    case KndDisplay:
      sz = 2 * o.Rad + s;
      lift = DisplayPoleHeight - o.Rad;
      break;
    default: return;
  }
  glPushMatrix();
  glDisable(GL_LIGHTING);
  glEnable(GL_LINE_SMOOTH);
  glTranslated(o.Pos.X, o.Pos.Y, o.Pos.Z + lift);
  glScaled(s, s, sz);
  Call(WireCubeDL);
  glDisable(GL_LINE_SMOOTH);
  glEnable(GL_LIGHTING);
  glPopMatrix();
}

void cWork::DrawObjects() {
  if (!ObjList) return;
  const TPixelScale scale;
  TMaterialCache mat;
  // Socket position of a port relative to its owner's Pos; out-of-range ids are skipped.
  auto socket = [&](const TObj& o, const TPort& p, TVertex& v) {
    if (p.FaceId >= FaceCount) return false;
    if (o.Kind == KndDevice) {
      if (p.PosId >= DeviceSocksPerFace) return false;
      v = SocketMapDev[p.FaceId][p.PosId];
    } else {
      v = SocketMapNod[p.FaceId][0];
    }
    return true;
  };
  auto standard = [](uint32_t dl, uint32_t first, const TPort& p) { return first != 0 && dl == first + p.FaceId; };

  // Labels are gathered while the bodies are walked (the object is in the cache then) and drawn
  // last: every leader line, then every text, lighting off once.
  FrameTexts.Begin();
  auto labels = [&](const TObj& o) {
    const float rgb[3] = {o.Color.RGBA.R, o.Color.RGBA.G, o.Color.RGBA.B};
    if (o.Mai && !o.Mai->PortLabelsKnown) {
      bool named = false;
      cList& ports = o.Mai->PortList;
      for (ports.First(); !ports.Eof() && !named; ports.Next()) {
        const auto* p = static_cast<const TPort*>(ports.Current());
        named = p && !p->Name.empty();
      }
      o.Mai->HasPortLabels = named;
      o.Mai->PortLabelsKnown = true;
    }
    if (o.Mai && o.Mai->HasPortLabels && !Concealed(o, FShowNodes)) {
      cList& ports = o.Mai->PortList;
      for (ports.First(); !ports.Eof(); ports.Next()) {
        const auto* p = static_cast<const TPort*>(ports.Current());
        TVertex v;
        if (!p || p->SocketOnly || p->Name.empty() || !socket(o, *p, v)) continue;
        const TVertex axis = AxisVector(p->FaceId);
        const TVertex l1 = VecAdd(v, VecScale(axis, PortHeight));
        const TVertex l2 =
            VecAdd(VecAdd(l1, TVertex{-PortHeight / 3, -PortHeight / 3, PortHeight / 3}), VecScale(axis, PortHeight));
        const TVertex l3 = VecAdd(l2, VecScale(VecNormalize(l2), PortHeight));
        FrameLeaders.Add(VecAdd(o.Pos, l1), VecAdd(o.Pos, l3));
        const TVertex at = VecAdd(o.Pos, l3);
        FrameTexts.Add(p->Name, at.X, at.Y, at.Z, rgb);
      }
    }
    if (o.Name.empty() && o.Description.empty()) return;
    const double R = o.Rad, H = 2 * R;
    const TVertex from = o.Kind == KndDevice ? TVertex{o.Pos.X + R, o.Pos.Y + R, o.Pos.Z + H} : o.Pos;
    const TVertex at = o.Kind == KndDevice ? TVertex{o.Pos.X + H, o.Pos.Y + H, o.Pos.Z + H + R}
                                           : TVertex{o.Pos.X + H, o.Pos.Y + H, o.Pos.Z + H};
    FrameLeaders.Add(from, at);
    if (!o.Name.empty()) FrameTexts.Add(o.Name, at.X, at.Y, at.Z, rgb);
    if (!o.Description.empty()) FrameTexts.Add(o.Description, at.X, at.Y, at.Z - 20.0, rgb);
  };

  // Bodies: devices, nodes, lamps and displays in list order.
  for (ObjList->First(); !ObjList->Eof(); ObjList->Next()) {
    auto* obj = static_cast<PObj>(ObjList->Current());
    if (!obj) continue;
    const TObj& o = *obj;
    if (o.Kind == KndLight || o.Kind == KndDisplay) {
      DrawObject(obj);
      mat.Forget();
      continue;
    }
    if (o.Kind != KndDevice && o.Kind != KndNode) continue;
    FrameObjs.push_back(obj);
    labels(o);
    if (Concealed(o, FShowNodes)) continue;
    if (o.Kind == KndDevice && !o.IsSelected && o.ObjDL != 0 && DeviceLodDL != 0 && o.TexRot < 4 &&
        2 * o.Rad * scale.At(o.Pos) < DeviceLodLimit) {
      const auto t = FDevTex.find(o.UID);
      FarDevices.push_back({t != FDevTex.end() && t->second.Tex != 0 ? t->second.Tex : FQuestTex, o.TexRot, o.Pos, o.Rad});
      continue;
    }
    uint32_t dl = o.ObjDL;
    if (o.Kind == KndNode && dl != 0 && dl == NodeDL && NodeLodDL != 0) {
      const int l = LodLevel(2 * NodeSize * scale.At(o.Pos), SphereLimits);
      if (l < 0) continue;
      if (!o.IsSelected && l < LodLevels - 1) {
        FarNodes.emplace_back(l, obj);
        continue;
      }
      dl = NodeLodDL + l;
    }
    glPushMatrix();
    glTranslated(o.Pos.X, o.Pos.Y, o.Pos.Z);
    if (o.Kind == KndNode) {
      mat.Set(o.Color);
      if (dl != o.ObjDL) mat.Shine(50);
    }
    if (o.IsSelected) Emission(o.Color.Emission);
    Call(dl);
    if (o.IsSelected) NoEmission();
    glPopMatrix();
    if (dl == o.ObjDL) mat.Forget();  // the object's own list sets its material
  }

  // Coarse nodes, by level and colour, each group in one draw.
  if (!FarNodes.empty()) {
    static const TMeshSolid spheres[LodLevels - 1] = {NodeSphere(8), NodeSphere(16), NodeSphere(24)};
    auto colour = [](const TObj& o) { return o.Color.Ambient; };  // Ambient, Diffuse, Specular: 12 floats
    static_assert(offsetof(TExtColor, Diffuse) == offsetof(TExtColor, Ambient) + 4 * sizeof(float) &&
                  offsetof(TExtColor, Specular) == offsetof(TExtColor, Diffuse) + 4 * sizeof(float));
    std::stable_sort(FarNodes.begin(), FarNodes.end(), [&](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      return std::memcmp(colour(*a.second), colour(*b.second), 12 * sizeof(float)) < 0;
    });
    ArraysOn(false);
    for (size_t i = 0; i < FarNodes.size();) {
      const auto& [level, first] = FarNodes[i];
      size_t j = i;
      for (; j < FarNodes.size() && FarNodes[j].first == level &&
             std::memcmp(colour(*FarNodes[j].second), colour(*first), 12 * sizeof(float)) == 0;
           ++j)
        Batch.Add(spheres[level], FarNodes[j].second->Pos, 1.0);
      mat.Set(first->Color);
      mat.Shine(50);
      Batch.Draw(false);
      i = j;
    }
    glPopClientAttrib();
    FarNodes.clear();
  }

  // Far devices, by texture: their one material set once, each texture's boxes in one draw.
  if (!FarDevices.empty()) {
    std::stable_sort(FarDevices.begin(), FarDevices.end(),
                     [](const TFarBox& a, const TFarBox& b) { return a.Tex < b.Tex; });
    SetMaterial(GL_FRONT_AND_BACK, DeviceDiffuse, DeviceAmbient, DeviceSpecular, DeviceShininess);
    mat.Forget();
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_TEXTURE_2D);
    ArraysOn(true);
    for (size_t i = 0; i < FarDevices.size();) {
      const uint32_t tex = FarDevices[i].Tex;
      size_t j = i;
      for (; j < FarDevices.size() && FarDevices[j].Tex == tex; ++j)
        Batch.Add(FarBoxSolid(FarDevices[j].TexRot), FarDevices[j].Pos, FarDevices[j].Rad);
      glBindTexture(GL_TEXTURE_2D, tex);
      Batch.Draw(true);
      i = j;
    }
    glPopClientAttrib();
    glPopAttrib();
    FarDevices.clear();
  }

  // Ports, then arrows: lit, shininess 80 throughout.
  for (int pass = 0; pass < 2; ++pass) {
    const bool arrows = pass == 1;
    for (PObj obj : FrameObjs) {
      if (!obj->Mai || obj->Mai->PortList.IsEmpty()) continue;
      const TObj& o = *obj;
      const bool concealed = Concealed(o, FShowNodes);
      if (concealed && !arrows) continue;
      const double px = scale.At(o.Pos);
      const int level = arrows ? LodLevel(2 * ArrowRadius * px, ConeLimits) : LodLevel(2 * PortRadius * px, ConeLimits);
      if (level < 0) continue;
      const uint32_t first = arrows ? ArrowLodDL : PortLodDL;
      cList& ports = o.Mai->PortList;
      glPushMatrix();
      glTranslated(o.Pos.X, o.Pos.Y, o.Pos.Z);
      for (ports.First(); !ports.Eof(); ports.Next()) {
        const auto* p = static_cast<const TPort*>(ports.Current());
        TVertex v;
        if (!p || p->SocketOnly || (arrows && !p->ShowArrow) || !socket(o, *p, v)) continue;
        const uint32_t own = arrows ? p->ArrDL : p->ObjDL;
        const bool lod = standard(own, arrows ? ArrowsDL : PortsDL, *p) && first != 0;
        glPushMatrix();
        glTranslated(v.X, v.Y, v.Z);
        if (arrows) {
          const TExtColor& k = p->IsConnected && p->Wire ? p->Wire->Color : p->Color;
          mat.Set(k);
          if (lod) mat.Shine(80);
          Emission(k.Emission);
          Call(lod ? first + level * FaceCount + p->FaceId : own);
          NoEmission();
        } else {
          mat.Set(p->Color);
          if (lod) mat.Shine(80);
          const bool glow = o.IsSelected || p->IsSelected;
          if (glow) Emission(p->Color.Emission);
          Call(lod ? first + level * FaceCount + p->FaceId : own);
          if (glow) NoEmission();
        }
        if (!lod) mat.Forget();
        glPopMatrix();
      }
      glPopMatrix();
    }
  }

  // The dots of selected ports on objects in port selection.
  for (PObj obj : FrameObjs) {
    if (!obj->Mai || !obj->Mai->SelectPort || Concealed(*obj, FShowNodes)) continue;
    cList& ports = obj->Mai->PortList;
    for (ports.First(); !ports.Eof(); ports.Next()) {
      const auto* p = static_cast<const TPort*>(ports.Current());
      if (!p || !p->IsSelected) continue;
      SelectedPortDot(*p, DotDL);
    }
  }

  // The labels gathered with the bodies.
  FrameObjs.clear();
  glDisable(GL_LIGHTING);
  FrameLeaders.Draw();
  FrameTexts.Flush();
  glEnable(GL_LIGHTING);
}
