// Feeds arbitrary bytes to the device-type library reader, both as a file (inflating, XML,
// identifiers, pictures) and as the XML inside one, so that changes to the text reach the parser
// past the stream's checksum. What it reads must write back into a file that reads again.
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/library/library_file.h"

namespace {
constexpr size_t MaxXml = size_t{4} << 20;

// A zlib stream of stored blocks around the bytes: what a file holds, without the cost of deflating
// (a deflater's buffers would slow every run down a hundredfold).
std::vector<uint8_t> StoredStream(const uint8_t* data, size_t size) {
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(size - at, 65535);
    z.push_back(at + n == size ? 1 : 0);
    z.insert(z.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
    z.insert(z.end(), data + at, data + at + n);
    at += n;
  } while (at < size);
  const uLong check = adler32(adler32(0, nullptr, 0), data, uInt(size));
  z.insert(z.end(), {uint8_t(check >> 24), uint8_t(check >> 16), uint8_t(check >> 8), uint8_t(check)});
  return z;
}

TLibReadStatus ParseXmlText(const uint8_t* data, size_t size, TLibXml& out) {
  const std::vector<uint8_t> z = StoredStream(data, size);
  return ParseLibraryBytes(z.data(), z.size(), out, MaxXml);
}
void RoundTrip(const TLibXml& lib) {
  uint16_t id = 0;
  ParseLibraryId(lib.IdText, id);
  TLibWriteDoc doc;
  doc.Created = lib.Created;
  doc.Name = lib.Name;
  doc.Description = lib.Description;
  doc.IdText = lib.IdText;
  doc.Groups = lib.Groups;
  for (const TLibXmlType& t : lib.Types) {
    ParseLibraryId(t.IdText, id);
    TLibWriteType w{t.IdText, t.Name, t.Description, t.Group, {}};
    if (DecodeLibraryPicture(t.Image, w.Png)) {
      uint32_t width = 0, height = 0;
      // A picture is accepted only with a PNG header and a size within the caps.
      if (!PngSize(w.Png, width, height) || width == 0 || height == 0 || width > MaxPictureSide ||
          height > MaxPictureSide)
        __builtin_trap();
    } else if (!w.Png.empty()) {
      __builtin_trap();
    }
    doc.Types.push_back(std::move(w));
  }
  const std::string text = LibraryXmlText(doc);
  TLibXml back;
  if (ParseXmlText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), back) != TLibReadStatus::Ok)
    __builtin_trap();
  if (back.Types.size() != lib.Types.size() || back.Groups.size() != lib.Groups.size()) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TLibXml lib;
  if (ParseLibraryBytes(data, size, lib, MaxXml) == TLibReadStatus::Ok) RoundTrip(lib);
  TLibXml fromXml;
  const TLibReadStatus s = ParseXmlText(data, size, fromXml);
  if (s == TLibReadStatus::NoInflate && size <= MaxXml) __builtin_trap();  // a stream just made inflates
  if (s == TLibReadStatus::Ok) RoundTrip(fromXml);
  return 0;
}
