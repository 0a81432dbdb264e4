#include "app/util/image_qt.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include "base/base64.h"

namespace {

// A 24-bit copy; pictures with alpha are drawn onto white, as onto a fresh bitmap.
QImage To24Bit(const QImage& img) {
  if (!img.hasAlphaChannel()) return img.convertToFormat(QImage::Format_RGB888);
  QImage out(img.size(), QImage::Format_RGB888);
  out.fill(Qt::white);
  QPainter p(&out);
  p.drawImage(0, 0, img);
  p.end();
  return out;
}

}  // namespace

bool LoadImageFile(const std::string& fileName, QImage& bmp) {
  const QString path = QString::fromStdString(fileName);
  if (!QFile::exists(path)) return false;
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
  QImageReader reader(path, format);
  QImage img = reader.read();
  if (img.isNull()) return false;
  bmp = To24Bit(img);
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
