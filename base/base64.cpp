/*
 * Base64 for pictures kept as text lines. Encoding cuts the data into 57-byte chunks, each made
 * into one line by EncodeBase64Layout. Decoding looks up each character in a 256-entry table built
 * at compile time and decodes each line on its own, so padding in one line does not cut off the
 * next. SplitLines turns stored text into the lines the decoder takes.
 */
#include "base/base64.h"

#include <algorithm>
#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Value of each byte in the alphabet, -1 for '=' and -2 for anything else.
constexpr std::array<int8_t, 256> MakeTable() {
  // Every byte starts as -2 (skipped); only the alphabet's 64 characters and '=' are then given
  // other values.
  std::array<int8_t, 256> t{};
  for (auto& v : t) v = -2;
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  t['='] = -1;
  return t;
}
constexpr auto kTable = MakeTable();

}  // namespace

std::string EncodeBase64Layout(const uint8_t* data, size_t size, const char* alphabet) {
  std::string out;
  // Rounded up to whole groups: 4 bytes take 8 characters.
  out.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    const uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8) | data[i + 2];
    out += alphabet[v >> 18];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += alphabet[v & 63];
  }
  // For 5 bytes the loop takes 3, and the 2 left give three characters and one '='.
  if (size - i == 2) {
    const uint32_t v = (uint32_t(data[i]) << 16) | (uint32_t(data[i + 1]) << 8);
    out += alphabet[v >> 18];
    out += alphabet[(v >> 12) & 63];
    out += alphabet[(v >> 6) & 63];
    out += '=';
  } else if (size - i == 1) {
    const uint32_t v = uint32_t(data[i]) << 16;
    out += alphabet[v >> 18];
    out += alphabet[(v >> 12) & 63];
    out += "==";
  }
  return out;
}

bool StreamToBase64Lines(const std::vector<uint8_t>& data, std::vector<std::string>& lines) {
  // 57 bytes are 19 groups of three, which make exactly 76 characters.
  for (size_t pos = 0; pos < data.size(); pos += 57)
    lines.push_back(EncodeBase64Layout(data.data() + pos, std::min<size_t>(57, data.size() - pos), kAlphabet));
  return true;
}

bool Base64LinesToStream(const std::vector<std::string>& lines, std::vector<uint8_t>& out) {
  for (const std::string& line : lines) {
    uint32_t acc = 0;
    int n = 0;  // characters in the current group
    for (char ch : line) {
      int v = kTable[static_cast<unsigned char>(ch)];
      if (v == -2) continue;
      // Everything after the first '=' in a line is ignored.
      if (v == -1) break;  // padding: the line's data ends here
      acc = (acc << 6) | static_cast<uint32_t>(v);
      if (++n == 4) {
        out.push_back(static_cast<uint8_t>(acc >> 16));
        out.push_back(static_cast<uint8_t>(acc >> 8));
        out.push_back(static_cast<uint8_t>(acc));
        acc = 0;
        n = 0;
      }
    }
    // Two characters carry 12 bits; shifting by 4 drops the fill bits and leaves one byte. A lone
    // character (6 bits) gives no byte and is dropped.
    if (n == 2) {
      out.push_back(static_cast<uint8_t>(acc >> 4));
    } else if (n == 3) {
      // Three characters carry 18 bits; the top 16 are two bytes, and each cast keeps only the low
      // 8 bits of its shift.
      out.push_back(static_cast<uint8_t>(acc >> 10));
      out.push_back(static_cast<uint8_t>(acc >> 2));
    }
  }
  return true;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      lines.push_back(text.substr(start, i - start));
      // CR LF is taken as one line end, not as two.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // Keeps a last line that has no line end.
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}
