/*
 * Turns text into a Base64-shaped string over kAlphabet and back: ScrambleText hands the bytes and
 * the alphabet to EncodeBase64Layout, and UnscrambleText decodes through kTable, built at compile
 * time from the same alphabet.
 */
#include "base/scramble.h"

#include "base/base64.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kAlphabet[] = "pkceEK-8jbCiYudR9ISqnNoZ42g0fGl6hyPAUM1vLF5xWaDHmT_sOBV73wtXJzQr";
// 64 characters plus the terminating NUL.
static_assert(sizeof kAlphabet == 65);

// Maps each alphabet character to its index, '=' to -1 and every other byte to -2, which decoding
// skips.
constexpr std::array<int8_t, 256> MakeTable() {
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -2;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  t['='] = -1;
  return t;
}
constexpr auto kTable = MakeTable();

}  // namespace

std::string ScrambleText(std::string_view src) {
  return EncodeBase64Layout(reinterpret_cast<const uint8_t*>(src.data()), src.size(), kAlphabet);
}

std::string UnscrambleText(std::string_view src) {
  std::string dst;
  int v[4];
  int n = 0;
  for (char ch : src) {
    int x = kTable[static_cast<unsigned char>(ch)];
    if (x == -2) continue;
    v[n++] = x;
    if (n < 4) continue;
    n = 0;
    // A pad in the first two places carries no byte at all.
    if (v[0] < 0 || v[1] < 0) continue;
    // Six bits of the first character and the top two of the second make the first byte.
    dst += static_cast<char>(((v[0] << 2) + (v[1] >> 4)) & 255);
    if (v[2] < 0) continue;
    dst += static_cast<char>((((v[1] & 15) << 4) + (v[2] >> 2)) & 255);
    if (v[3] < 0) continue;
    dst += static_cast<char>((((v[2] & 3) << 6) + v[3]) & 255);
  }
  return dst;
}
