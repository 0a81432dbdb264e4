#include "engine/gl/vertex.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/gl/vector.h"

TVertex SetVertex(double X, double Y, double Z) noexcept { return {X, Y, Z}; }

TVertex NormalizeVertex(const TVertex& V) noexcept { return VecNormalize(V); }

bool NearlyEqual(double A, double B, double Tol) noexcept { return std::fabs(A - B) <= Tol; }

bool SameVertex(const TVertex& A, const TVertex& B, double Tol) noexcept {
  return NearlyEqual(A.X, B.X, Tol) && NearlyEqual(A.Y, B.Y, Tol) && NearlyEqual(A.Z, B.Z, Tol);
}

TVertex AxisVector(int Index) noexcept {
  static constexpr TVertex Axes[6] = {{0, 0, 1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}, {0, 0, -1}};
  if (Index < 0 || Index > 5) return {0.0, 0.0, 0.0};
  return Axes[Index];
}

namespace {

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// A whole part must be one finite number: optional sign, digits with '.', optional exponent.
bool ParseNumber(std::string_view s, double& out) {
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return false;
  }
  if (s.empty()) return false;
  double v = 0.0;
  const char* end = s.data() + s.size();
  const auto [ptr, ec] = std::from_chars(s.data(), end, v, std::chars_format::general);
  if (ec != std::errc() || ptr != end || !std::isfinite(v)) return false;
  out = v;
  return true;
}

}  // namespace

namespace {

// Trims, cuts at the first blank (a trailing word is dropped) and takes three comma-separated
// parts off the front. Text is left at what follows the third part. All parts are consumed even
// after a bad one, so the rest of the text is the same whatever the numbers were.
bool ParseVertex(std::string_view& Text, TVertex& V) {
  Text = Trimmed(Text);
  if (const std::size_t blank = Text.find(' '); blank != std::string_view::npos) Text = Text.substr(0, blank);
  double c[3];
  bool ok = true;
  for (double& value : c) {
    const std::size_t comma = Text.find(',');
    const std::size_t len = comma == std::string_view::npos ? Text.size() : comma;
    if (ok) ok = ParseNumber(Trimmed(Text.substr(0, len)), value);
    Text.remove_prefix(comma == std::string_view::npos ? Text.size() : comma + 1);
  }
  if (!ok) return false;
  V = {c[0], c[1], c[2]};
  return true;
}

}  // namespace

bool TextToVertex(std::string& Text, TVertex& V) noexcept {
  std::string_view rest = Text;
  const bool ok = ParseVertex(rest, V);
  // rest lies inside Text; keep only it (no allocation: the string only shrinks).
  const std::size_t from = static_cast<std::size_t>(rest.data() - Text.data());
  const std::size_t n = rest.size();
  Text.erase(from + n);
  Text.erase(0, from);
  return ok;
}

bool TextToVertex(std::string_view Text, TVertex& V) noexcept { return ParseVertex(Text, V); }

std::string VertexToText(const TVertex& V) {
  char buf[3 * 32];
  char* p = buf;
  char* const end = buf + sizeof buf;
  const double c[3] = {V.X, V.Y, V.Z};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) *p++ = ',';
    p = std::to_chars(p, end, c[i]).ptr;  // 24 characters at most for a double
  }
  return std::string(buf, p);
}

double Distance2D(double X1, double Y1, double X2, double Y2) noexcept {
  const double dx = X1 - X2, dy = Y1 - Y2;
  return std::sqrt(dx * dx + dy * dy);
}

double Angle2D(double X1, double Y1, double X2, double Y2) noexcept {
  constexpr long double HalfPi = 1.57079632679489661923132169163975144L;
  constexpr long double ThreeHalfPi = 4.71238898038468985769396507491925432L;
  const long double dx = std::fabs(static_cast<long double>(X2) - X1);
  const long double dy = std::fabs(static_cast<long double>(Y2) - Y1);
  const bool east = X2 >= X1, north = Y2 >= Y1;
  long double a;
  if (east && dx == 0)
    a = north ? 0.0L : 2 * HalfPi;
  else if (east)
    a = north ? HalfPi - std::atan(dy / dx) : HalfPi + std::atan(dy / dx);
  else
    a = north ? ThreeHalfPi + std::atan(dy / dx) : ThreeHalfPi - std::atan(dy / dx);
  // The degree factor lies just above pi/180, so even a full turn in rounding stays below 360.
  return static_cast<double>(a / DegreeFactor);
}

void CalcAngles(double& AngH, double& AngV, double X1, double Y1, double Z1, double X2, double Y2,
                double Z2) noexcept {
  AngH = Angle2D(X1, Y1, X2, Y2);
  const double d = Distance2D(X1, Y1, X2, Y2);
  AngV = d > LengthThreshold ? std::atan((Z2 - Z1) / d) / DegreeFactor : 0.0;
}
