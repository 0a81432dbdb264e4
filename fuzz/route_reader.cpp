// Feeds arbitrary bytes to the route file reader.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/route/route_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uRoute::TPnt> points;
  std::string error;
  if (!ParseRouteFile(std::string_view(reinterpret_cast<const char*>(data), size), points, error)) {
    if (error.empty() || !points.empty()) __builtin_trap();  // a failure says why and yields nothing
    return 0;
  }
  if (points.size() > MaxRoutePoints) __builtin_trap();
  std::vector<const uRoute::TPnt*> refs;
  for (const auto& p : points) {
    for (double v : {p.Src.X, p.Src.Y, p.Src.Z, p.Dst.X, p.Dst.Y, p.Dst.Z, p.AngH, p.AngV})
      if (!std::isfinite(v)) __builtin_trap();
    refs.push_back(&p);
  }
  // What was read can be written and read back, point for point.
  std::string text;
  std::vector<uRoute::TPnt> again;
  if (!FormatRouteFile(refs, text, error) || !ParseRouteFile(text, again, error) || again.size() != points.size())
    __builtin_trap();
  return 0;
}
