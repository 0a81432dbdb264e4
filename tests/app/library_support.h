#pragma once
// Small library files made by the tests themselves: a temporary folder, XML text deflated into a
// ".kvl", and pictures as PNG bytes.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/util/image_qt.h"
#include "base/base64.h"
#include "base/zstream.h"

class TTempFolder {
 public:
  TTempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vx_lib_XXXXXX").string();
    FDir = mkdtemp(tmpl.data());
  }
  ~TTempFolder() { std::filesystem::remove_all(FDir); }
  std::string Path(const std::string& name) const { return FDir + "/" + name; }
  const std::string& Dir() const { return FDir; }

 private:
  std::string FDir;
};

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string Deflated(const std::string& text) {
  const std::vector<uint8_t> src(text.begin(), text.end());
  std::vector<uint8_t> out;
  EXPECT_EQ(CompressStreamZ(&src, &out), 0);
  return std::string(out.begin(), out.end());
}

inline std::string Inflated(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out;
  EXPECT_EQ(DecompressStreamZ(&bytes, &out), 0);
  return std::string(out.begin(), out.end());
}

// A zlib stream of `head`, `blankMiB` MiB of blanks and `tail`, made without deflating every blank:
// one block of blanks, flushed so that it stands alone, is repeated.
inline std::string BlankBomb(const std::string& head, size_t blankMiB, const std::string& tail) {
  z_stream zs{};
  EXPECT_EQ(deflateInit(&zs, 9), Z_OK);
  std::string out;
  auto put = [&](const std::string& in, int flush) {
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    zs.avail_in = static_cast<uInt>(in.size());
    std::vector<char> buf(1 << 16);
    do {
      zs.next_out = reinterpret_cast<Bytef*>(buf.data());
      zs.avail_out = static_cast<uInt>(buf.size());
      deflate(&zs, flush);
      out.append(buf.data(), buf.size() - zs.avail_out);
    } while (zs.avail_out == 0);
  };
  put(head, Z_FULL_FLUSH);
  const std::string blanks(size_t{1} << 20, ' ');
  const size_t mark = out.size();
  put(blanks, Z_FULL_FLUSH);
  const std::string block = out.substr(mark);
  for (size_t i = 1; i < blankMiB; ++i) out += block;
  put(tail, Z_FINISH);
  deflateEnd(&zs);
  // The check value at the end covers every byte, those of the repeated blocks too.
  auto sum = [](const std::string& s) { return adler32(1, reinterpret_cast<const Bytef*>(s.data()), uInt(s.size())); };
  uLong a = sum(head);
  for (size_t i = 0; i < blankMiB; ++i) a = adler32_combine(a, sum(blanks), z_off_t(blanks.size()));
  a = adler32_combine(a, sum(tail), z_off_t(tail.size()));
  for (int k = 0; k < 4; ++k) out[out.size() - 4 + size_t(k)] = char((a >> (24 - 8 * k)) & 0xFF);
  return out;
}

// A library file holding `body` inside the root element with the given attributes.
inline void WriteLibrary(const std::string& path, const std::string& rootAttrs, const std::string& body) {
  WriteBytes(path, Deflated("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Kvolib " + rootAttrs + ">" + body +
                            "</Kvolib>\r\n"));
}

// A picture of one colour with a transparent left column.
inline QImage SolidPicture(int w, int h, QColor c) {
  QImage img(w, h, QImage::Format_ARGB32);
  img.fill(c);
  for (int y = 0; y < h; ++y) img.setPixelColor(0, y, QColor(0, 0, 0, 0));
  return img;
}

inline std::vector<uint8_t> SolidPng(int w, int h, QColor c) { return EncodePng(SolidPicture(w, h, c)); }

inline std::string Base64Text(const std::vector<uint8_t>& bytes) {
  std::vector<std::string> lines;
  StreamToBase64Lines(bytes, lines);
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// <Type Id=..><Name>..</Name><Group>..</Group><Image>..</Image></Type>, each part only when given.
inline std::string TypeXml(const std::string& id, const char* name, const char* group, const std::string& image) {
  std::string s = "<Type" + (id.empty() ? std::string() : " Id=\"" + id + "\"") + ">";
  if (name) s += std::string("<Name>") + name + "</Name>";
  if (group) s += std::string("<Group>") + group + "</Group>";
  if (!image.empty()) s += "<Image>" + image + "</Image>";
  return s + "</Type>";
}
