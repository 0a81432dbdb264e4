#pragma once
// The resource generator: each picture or blob of the program is made by a function registered here.
// Output must be deterministic: the same bytes on every run.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

struct RGB { uint8_t r, g, b; };

// A picture in memory, top row first.
struct Picture {
  int width = 0, height = 0;
  std::vector<RGB> px;
  Picture(int w, int h) : width(w), height(h), px(size_t(w) * h, RGB{0, 0, 0}) {}
  RGB& at(int x, int y) { return px[size_t(y) * width + x]; }
};

struct ResourceGenerator {
  std::string file;  // file name inside the resource folder, e.g. "cubebase.bmp"
  std::function<Bytes()> make;
};

std::vector<ResourceGenerator>& Generators();

struct RegisterResource {
  RegisterResource(std::string file, std::function<Bytes()> make);
};

// Encoders shared by the generators.
Bytes EncodeBmp24(const Picture& p);
Bytes EncodeJpeg(const Picture& p, int quality);
// 8-bit RGBA PNG (colour type 6), rows filtered by the least-sum heuristic, deflated at level 9.
Bytes EncodePngRgba(int width, int height, const std::vector<uint8_t>& rgba);
Bytes DeflateZ(const Bytes& data);  // one zlib stream, level 9 (78 DA)

// Small deterministic noise in [0, 1), tileable with the given period.
double TileNoise(double x, double y, int period, uint32_t seed);
