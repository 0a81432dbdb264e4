// Feeds arbitrary bytes to the pictures Qt decodes. The first byte chooses: a device type's picture
// as a library carries it (Base64 text, the PNG gate, the decode, the thumbnail, the picture on the
// cube and the editor's 24-bit copy), or a picture file the library editor imports, named .bmp,
// .png, .jpg or .gif.
#include <QCoreApplication>
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/library/dev_types.h"
#include "app/library/library_file.h"
#include "app/util/image_qt.h"
#include "base/base64.h"

namespace {

namespace fs = std::filesystem;

const char* const Extensions[] = {".bmp", ".png", ".jpg", ".gif"};

// One file per extension in a folder of its own, removed when the process ends.
const fs::path& Folder() {
  static const fs::path dir = [] {
    std::string name = (fs::temp_directory_path() / "qt_picture_reader.XXXXXX").string();
    if (!mkdtemp(name.data())) __builtin_trap();
    return fs::path(name);
  }();
  return dir;
}

void RemoveFolder() {
  std::error_code ec;
  fs::remove_all(Folder(), ec);
}

void ExpectSize(const QImage& img, int w, int h) {
  if (img.isNull() || img.width() != w || img.height() != h || img.format() != QImage::Format_RGB888)
    __builtin_trap();
}

void LibraryPicture(const uint8_t* data, size_t size) {
  std::vector<std::string> lines;
  StreamToBase64Lines(std::vector<uint8_t>(data, data + size), lines);
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  std::vector<uint8_t> png;
  if (!DecodeLibraryPicture(text, png)) return;
  const QImage picture = DecodePng(png);
  if (picture.isNull()) return;
  uint32_t w = 0, h = 0;
  if (!PngSize(png, w, h) || uint32_t(picture.width()) != w || uint32_t(picture.height()) != h) __builtin_trap();
  ExpectSize(MakeThumbnail(picture), DevThumbSize, DevThumbSize);
  ExpectSize(DrawCentred(QImage(CubeBaseSize, CubeBaseSize, QImage::Format_RGB888), picture), CubeBaseSize,
             CubeBaseSize);
  ExpectSize(ToRgb24(picture), picture.width(), picture.height());
}

void ImportedPicture(const char* extension, const uint8_t* data, size_t size) {
  const std::string path = (Folder() / (std::string("picture") + extension)).string();
  {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    if (!f) __builtin_trap();
  }
  QImage picture;
  if (!LoadImageFile(path, picture)) return;
  ExpectSize(picture, picture.width(), picture.height());
  ExpectSize(MakeThumbnail(picture), DevThumbSize, DevThumbSize);
  // The editor's bitmaps hold the picture exactly (pixel for pixel: a colour space stays behind);
  // checked on pictures of up to a million pixels, so that runs stay fast.
  if (int64_t(picture.width()) * picture.height() > 1'000'000) return;
  const QImage copy = FromBitmap24(ToBitmap24(picture));
  ExpectSize(copy, picture.width(), picture.height());
  for (int y = 0; y < picture.height(); ++y)
    if (std::memcmp(copy.constScanLine(y), picture.constScanLine(y), size_t(picture.width()) * 3) != 0)
      __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    static int argc = 1;
    static char name[] = "qt_picture_reader";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);  // lives as long as the process: the image plugins need it
    Folder();
    std::atexit(RemoveFolder);
    return true;
  }();
  if (!ready || size == 0) return 0;
  const unsigned choice = data[0] % 5;
  if (choice == 0) LibraryPicture(data + 1, size - 1);
  else ImportedPicture(Extensions[choice - 1], data + 1, size - 1);
  return 0;
}
