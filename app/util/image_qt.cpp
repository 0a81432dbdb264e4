#include "app/util/image_qt.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <vector>

#include "base/base64.h"
#include "base/input_file.h"

namespace {

// Pictures for device types are small; this leaves ample room.
constexpr size_t MaxPictureFileBytes = size_t{256} << 20;

}  // namespace

QImage ToRgb24(const QImage& img) {
  if (img.isNull()) return QImage();
  if (!img.hasAlphaChannel()) return img.convertToFormat(QImage::Format_RGB888);
  QImage out(img.size(), QImage::Format_RGB888);
  out.fill(Qt::white);
  QPainter p(&out);
  p.drawImage(0, 0, img);
  p.end();
  return out;
}

TBitmap24 ToBitmap24(const QImage& img) {
  if (img.isNull()) return TBitmap24();
  // One pass, without a painter: alpha blended over white as ToRgb24 does.
  const QImage src = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  const int w = src.width(), h = src.height();
  TBitmap24 bmp(w, h);
  for (int y = 0; y < h; ++y) {
    const QRgb* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    uint8_t* d = bmp.Pixel(0, y);
    for (int x = 0; x < w; ++x, d += 3) {
      const QRgb p = s[x];
      const unsigned a = unsigned(qAlpha(p)), white = 255u * (255u - a);
      d[0] = uint8_t((unsigned(qBlue(p)) * a + white + 127) / 255);
      d[1] = uint8_t((unsigned(qGreen(p)) * a + white + 127) / 255);
      d[2] = uint8_t((unsigned(qRed(p)) * a + white + 127) / 255);
    }
  }
  return bmp;
}

QImage FromBitmap24(const TBitmap24& bmp) {
  if (!bmp.Valid() || bmp.Width == 0 || bmp.Height == 0) return QImage();
  QImage img(bmp.Width, bmp.Height, QImage::Format_RGB888);
  const int w = bmp.Width;
  for (int y = 0; y < bmp.Height; ++y) {
    const uint8_t* src = bmp.Pixel(0, y);
    uchar* dst = img.scanLine(y);
    for (int x = 0; x < w; ++x, src += 3, dst += 3) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
  }
  return img;
}

std::vector<uint8_t> EncodePng(const QImage& img) {
  if (img.isNull()) return {};
  QByteArray data;
  QBuffer buf(&data);
  buf.open(QIODevice::WriteOnly);
  if (!img.save(&buf, "PNG")) return {};
  return std::vector<uint8_t>(data.begin(), data.end());
}

namespace {
// Whether PNG bytes can hold the rows their header declares. Deflate packs at most 1032 bytes into
// one, so a file shorter than its filtered rows / 1032 is cut off or forged, and is refused before
// Qt takes memory for its pixels. Bytes without a PNG header pass: the decoder refuses them.
bool PngCanHoldRows(const std::vector<uint8_t>& png) {
  if (png.size() < 26 || std::memcmp(png.data() + 12, "IHDR", 4) != 0) return true;
  auto be32 = [&png](size_t at) {
    return uint64_t(png[at]) << 24 | uint64_t(png[at + 1]) << 16 | uint64_t(png[at + 2]) << 8 | png[at + 3];
  };
  const uint64_t width = be32(16), height = be32(20), depth = png[24], type = png[25];
  const uint64_t channels = type == 2 ? 3 : type == 4 ? 2 : type == 6 ? 4 : 1;
  const uint64_t row = 1 + (width * depth * channels + 7) / 8;
  const uint64_t most = uint64_t(png.size()) * 1032;
  return row <= most && height <= most / row;
}

// Whether the reader's file can hold the size its header declares. No picture packs more than about
// 8256 pixels into a byte of its file (a flat 1-bit PNG at deflate's limit), save flat ones coded
// arithmetically or with skipped runs; a file declaring more is cut off or forged, and is refused
// before Qt takes memory for its pixels.
bool FileCanHoldPicture(QImageReader& reader) {
  constexpr int64_t MaxPixelsPerByte = 16384;
  const QSize size = reader.size();  // read from the header, nothing decoded yet
  const int64_t bytes = reader.device() ? reader.device()->size() : 0;
  return !size.isValid() || int64_t(size.width()) * size.height() <= bytes * MaxPixelsPerByte;
}
}  // namespace

QImage DecodePng(const std::vector<uint8_t>& png) {
  QImage img;
  if (png.empty() || png.size() > static_cast<size_t>(INT32_MAX) || !PngCanHoldRows(png)) return img;
  if (!img.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG"))
    return QImage();
  return img;
}

bool LoadImageFile(const std::string& fileName, QImage& bmp) {
  std::string ext;
  size_t dot = fileName.rfind('.');
  size_t slash = fileName.rfind('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ext = fileName.substr(dot);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  const char* format = nullptr;
  if (ext == ".bmp") format = "BMP";
  else if (ext == ".png") format = "PNG";
  else if (ext == ".jpg" || ext == ".jpeg") format = "JPEG";
  else if (ext == ".gif") format = "GIF";
  else return false;
  // Read here rather than by Qt, which would wait forever on a FIFO.
  QByteArray bytes;
  {
    std::vector<uint8_t> data;
    if (!ReadInputFile(fileName, MaxPictureFileBytes, data)) return false;
    bytes = QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
  }
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, format);
  if (!FileCanHoldPicture(reader)) return false;
  QImage img = reader.read();
  if (img.isNull()) return false;
  bmp = ToRgb24(img);
  return !bmp.isNull();
}

bool LoadGraphicFromBase64(const std::string& text, QImage& graphic) {
  std::vector<std::string> lines = SplitLines(text);
  if (lines.empty()) return false;
  std::vector<uint8_t> bytes;
  Base64LinesToStream(lines, bytes);
  QImage img;
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) return false;
  if (!img.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))) return false;
  graphic = img;
  return true;
}

bool SaveGraphicToBase64(const QImage& graphic, std::string& text) {
  if (graphic.isNull()) return false;
  QByteArray data;
  QBuffer buf(&data);
  buf.open(QIODevice::WriteOnly);
  if (!graphic.save(&buf, "PNG")) return false;
  std::vector<uint8_t> bytes(data.begin(), data.end());
  std::vector<std::string> lines;
  StreamToBase64Lines(bytes, lines);
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  text = std::move(out);
  return true;
}
