// Feeds arbitrary bytes to the device-type library reader: inflating, XML, identifiers, pictures;
// what it reads must write back into a file that reads again.
#include <cstddef>
#include <cstdint>

#include "app/library/library_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TLibXml lib;
  if (ParseLibraryBytes(data, size, lib, size_t{4} << 20) != TLibReadStatus::Ok) return 0;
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
  const std::vector<uint8_t> bytes = LibraryFileBytes(doc);
  TLibXml back;
  if (ParseLibraryBytes(bytes.data(), bytes.size(), back) != TLibReadStatus::Ok) __builtin_trap();
  if (back.Types.size() != lib.Types.size() || back.Groups.size() != lib.Groups.size()) __builtin_trap();
  return 0;
}
