/*
 * Turns in-memory pictures into file bytes: an uncompressed 24-bit BMP, a JPEG through
 * libjpeg-turbo, and an 8-bit RGBA PNG. For the PNG, each row gets the filter with the smallest
 * residual score, and the rows are then compressed with DeflateZ. TileNoise supplies seeded value
 * noise that repeats every period lattice cells. The JPEG and zlib paths throw std::runtime_error
 * when a library call fails.
 */
#include <turbojpeg.h>
#include <zlib.h>

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "resgen.h"

namespace {
// Little-endian writers for BMP header fields; Put32 writes the low 16 bits first.
void Put16(Bytes& b, uint32_t v) { b.push_back(v & 0xFF); b.push_back((v >> 8) & 0xFF); }
void Put32(Bytes& b, uint32_t v) { Put16(b, v & 0xFFFF); Put16(b, v >> 16); }
}  // namespace

Bytes EncodeBmp24(const Picture& p) {
  // BMP rows are padded to a multiple of 4 bytes, e.g. width 5 gives 15 bytes, rounded up to 16.
  const uint32_t stride = (uint32_t(p.width) * 3 + 3) & ~3u;
  const uint32_t image = stride * uint32_t(p.height);
  Bytes b;
  b.push_back('B'); b.push_back('M');
  // The 54-byte offset is the 14-byte file header plus the 40-byte info header.
  Put32(b, 54 + image); Put32(b, 0); Put32(b, 54);
  Put32(b, 40); Put32(b, uint32_t(p.width)); Put32(b, uint32_t(p.height));
  Put16(b, 1); Put16(b, 24); Put32(b, 0); Put32(b, image);
  // 2835 pixels per metre is about 72 dpi; zero palette entries.
  Put32(b, 2835); Put32(b, 2835); Put32(b, 0); Put32(b, 0);
  for (int y = p.height - 1; y >= 0; --y) {  // bottom-up rows, BGR
    size_t start = b.size();
    for (int x = 0; x < p.width; ++x) {
      const RGB& c = p.px[size_t(y) * p.width + x];
      b.push_back(c.b); b.push_back(c.g); b.push_back(c.r);
    }
    while (b.size() - start < stride) b.push_back(0);
  }
  return b;
}

Bytes EncodeJpeg(const Picture& p, int quality) {
  tjhandle h = tjInitCompress();
  if (!h) throw std::runtime_error("tjInitCompress");
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  // A pitch of width*3 requires px to be tightly packed 3-byte RGB; 4:4:4 keeps full chroma
  // resolution.
  int rc = tjCompress2(h, reinterpret_cast<const unsigned char*>(p.px.data()), p.width, p.width * 3,
                       p.height, TJPF_RGB, &buf, &size, TJSAMP_444, quality, TJFLAG_ACCURATEDCT);
  if (rc != 0) {
    tjDestroy(h);
    throw std::runtime_error(tjGetErrorStr2(h));
  }
  // The buffer was allocated by turbojpeg, so it is copied out and released with tjFree.
  Bytes out(buf, buf + size);
  tjFree(buf);
  tjDestroy(h);
  return out;
}

namespace {
void PutBe32(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v >> 24)); b.push_back(uint8_t(v >> 16)); b.push_back(uint8_t(v >> 8)); b.push_back(uint8_t(v));
}
void PngChunk(Bytes& out, const char* type, const Bytes& data) {
  PutBe32(out, uint32_t(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  // The CRC covers the type and data but not the length, which is why body is built separately.
  PutBe32(out, uint32_t(crc32(0L, body.data(), uInt(body.size()))));
}
// Returns whichever of left, above and upper-left is closest to a+b-c, with ties going to a and
// then b; a=10, b=20, c=15 gives p=15 and picks c.
int Paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}
}  // namespace

Bytes EncodePngRgba(int width, int height, const std::vector<uint8_t>& rgba) {
  const size_t stride = size_t(width) * 4;
  Bytes raw;
  raw.reserve((stride + 1) * size_t(height));
  Bytes zero(stride, 0), cand(stride);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rgba.data() + stride * size_t(y);
    // The first row predicts from an all-zero row above.
    const uint8_t* up = y > 0 ? row - stride : zero.data();
    int bestFilter = 0;
    long bestSum = -1;
    Bytes best;
    for (int f = 0; f < 5; ++f) {
      long sum = 0;
      for (size_t i = 0; i < stride; ++i) {
        // Offset 4 is the same channel in the previous pixel; positions before the row start count
        // as 0.
        int a = i >= 4 ? row[i - 4] : 0, b = up[i], c = i >= 4 ? up[i - 4] : 0, pred = 0;
        if (f == 1) pred = a;
        else if (f == 2) pred = b;
        else if (f == 3) pred = (a + b) / 2;
        else if (f == 4) pred = Paeth(a, b, c);
        cand[i] = uint8_t(row[i] - pred);
        // Residuals are scored by magnitude as signed bytes, so 250 counts as 6.
        sum += cand[i] < 128 ? cand[i] : 256 - cand[i];
      }
      // A strict comparison keeps the lowest-numbered filter on ties.
      if (bestSum < 0 || sum < bestSum) {
        bestSum = sum;
        bestFilter = f;
        best = cand;
      }
    }
    raw.push_back(uint8_t(bestFilter));
    raw.insert(raw.end(), best.begin(), best.end());
  }
  Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  PutBe32(ihdr, uint32_t(width));
  PutBe32(ihdr, uint32_t(height));
  // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace all 0.
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
  PngChunk(out, "IHDR", ihdr);
  PngChunk(out, "IDAT", DeflateZ(raw));
  PngChunk(out, "IEND", {});
  return out;
}

Bytes DeflateZ(const Bytes& data) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflateInit2");
  // The buffer is sized from deflateBound, so a single Z_FINISH call can finish the stream.
  Bytes out(deflateBound(&z, data.size()) + 16);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = uInt(data.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

namespace {
double Hash(int x, int y, uint32_t seed) {
  // The result is the low 24 bits of the mixed hash, scaled into [0,1).
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return (h & 0xFFFFFF) / double(0x1000000);
}
}  // namespace

double TileNoise(double x, double y, int period, uint32_t seed) {
  // Value noise over a lattice that wraps at `period`, so the picture tiles seamlessly.
  int x0 = int(std::floor(x)), y0 = int(std::floor(y));
  double fx = x - x0, fy = y - y0;
  // The smoothstep weight 3t²−2t³ flattens the blend at lattice points.
  auto w = [](double t) { return t * t * (3 - 2 * t); };
  // Non-negative modulo, so m(-1) with period 8 gives 7 and the lattice wraps.
  auto m = [period](int v) { return ((v % period) + period) % period; };
  double a = Hash(m(x0), m(y0), seed), b = Hash(m(x0 + 1), m(y0), seed);
  double c = Hash(m(x0), m(y0 + 1), seed), d = Hash(m(x0 + 1), m(y0 + 1), seed);
  double top = a + (b - a) * w(fx), bot = c + (d - c) * w(fx);
  return top + (bot - top) * w(fy);
}
