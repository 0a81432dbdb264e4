#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <zlib.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/util/image_qt.h"

namespace fs = std::filesystem;

namespace {

class UtilImage : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "vx_img_XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  void WriteBytes(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string dir_;
};

QImage Sample() {
  QImage img(5, 3, QImage::Format_ARGB32);
  img.fill(QColor(0, 0, 255));
  img.setPixelColor(0, 0, QColor(255, 0, 0, 0));  // fully transparent
  img.setPixelColor(4, 2, QColor(10, 200, 30));
  return img;
}

TEST_F(UtilImage, LoadsEachKindInto24Bits) {
  QImage src = Sample();
  ASSERT_TRUE(src.save(QString::fromStdString(Path("a.PNG")), "PNG"));
  ASSERT_TRUE(src.convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(Path("b.bmp")), "BMP"));
  ASSERT_TRUE(src.convertToFormat(QImage::Format_RGB888).save(QString::fromStdString(Path("c.jpeg")), "JPEG", 100));
  // A 1 x 1 GIF whose only pixel is the first palette colour, red.
  WriteBytes("d.gif", std::string("GIF89a\x01\x00\x01\x00\x80\x00\x00\xFF\x00\x00\x00\x00\xFF"
                                  "\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B", 35));

  QImage img;
  ASSERT_TRUE(LoadImageFile(Path("a.PNG"), img));
  EXPECT_EQ(img.format(), QImage::Format_RGB888);
  EXPECT_EQ(img.size(), QSize(5, 3));
  EXPECT_EQ(img.pixelColor(0, 0), QColor(255, 255, 255));  // transparency lands on white
  EXPECT_EQ(img.pixelColor(4, 2), QColor(10, 200, 30));

  ASSERT_TRUE(LoadImageFile(Path("b.bmp"), img));
  EXPECT_EQ(img.format(), QImage::Format_RGB888);
  EXPECT_EQ(img.pixelColor(4, 2), QColor(10, 200, 30));

  ASSERT_TRUE(LoadImageFile(Path("c.jpeg"), img));
  EXPECT_EQ(img.size(), QSize(5, 3));
  EXPECT_EQ(img.format(), QImage::Format_RGB888);

  ASSERT_TRUE(LoadImageFile(Path("d.gif"), img));
  EXPECT_EQ(img.size(), QSize(1, 1));
  EXPECT_EQ(img.pixelColor(0, 0), QColor(255, 0, 0));
}

TEST_F(UtilImage, RefusalsLeaveTheBitmapAlone) {
  QImage img(2, 2, QImage::Format_RGB888);
  img.fill(Qt::green);
  const QImage before = img;
  ASSERT_TRUE(Sample().save(QString::fromStdString(Path("pic.tga")), "PNG"));
  WriteBytes("broken.png", "\x89PNG not really");
  WriteBytes("noext", "data");
  for (const char* name : {"missing.png", "pic.tga", "broken.png", "noext"}) {
    EXPECT_FALSE(LoadImageFile(Path(name), img)) << name;
    EXPECT_EQ(img, before) << name;
  }
}

TEST_F(UtilImage, AFileFarTooShortForItsPictureIsRefused) {
  // 100 bytes that declare an 8000 x 4000 BMP: Qt would make a black picture of 128 MB from them.
  // Little-endian fields: file size, reserved, pixel offset; header size, width, height, planes, bits.
  std::string bmp = "BM";
  for (auto [value, bytes] : std::initializer_list<std::pair<uint32_t, int>>{
           {100, 4}, {0, 4}, {54, 4}, {40, 4}, {8000, 4}, {4000, 4}, {1, 2}, {24, 2}})
    for (int i = 0; i < bytes; ++i) bmp += char(value >> (8 * i));
  bmp.resize(100, '\0');
  WriteBytes("huge.bmp", bmp);
  // The densest real picture: flat 1-bit rows near deflate's limit, some 7000 pixels a byte.
  QImage flat(2000, 2000, QImage::Format_Mono);
  flat.fill(0);
  ASSERT_TRUE(flat.save(QString::fromStdString(Path("dense.png")), "PNG"));

  QImage img(2, 2, QImage::Format_RGB888);
  img.fill(Qt::green);
  const QImage before = img;
  EXPECT_FALSE(LoadImageFile(Path("huge.bmp"), img));
  EXPECT_EQ(img, before);
  ASSERT_TRUE(LoadImageFile(Path("dense.png"), img));
  EXPECT_EQ(img.size(), QSize(2000, 2000));
}

// Messages of Qt while a test listens.
std::vector<std::string>* qtLog = nullptr;
void Listen(QtMsgType, const QMessageLogContext&, const QString& text) {
  if (qtLog) qtLog->push_back(text.toStdString());
}

TEST(DecodePng, APngTooShortForItsRowsIsRefusedBeforeItIsDecoded) {
  // The most a real PNG packs into a byte: flat 1-bit rows, near deflate's limit of 1032 to 1.
  QImage flat(4000, 4000, QImage::Format_Mono);
  flat.fill(0);
  const std::vector<uint8_t> dense = EncodePng(flat);
  ASSERT_LT(dense.size(), 4000u);
  EXPECT_EQ(DecodePng(dense).size(), QSize(4000, 4000));

  // The same header declaring 8-bit RGBA rows: 64 MB from a few kilobytes. Under an allocation
  // limit of 1 MB, a picture that reaches Qt's decoder is rejected with a message.
  std::vector<uint8_t> forged = dense;
  forged[24] = 8;
  forged[25] = 6;
  const uLong crc = crc32(0, forged.data() + 12, 17);  // of the header chunk's type and data
  for (int i = 0; i < 4; ++i) forged[29 + i] = uint8_t(crc >> (24 - 8 * i));
  std::vector<std::string> log;
  qtLog = &log;
  const QtMessageHandler handler = qInstallMessageHandler(Listen);
  const int limit = QImageReader::allocationLimit();
  QImageReader::setAllocationLimit(1);
  const bool forgedRefused = DecodePng(forged).isNull();
  const std::vector<std::string> forgedLog = log;
  const bool denseRefused = DecodePng(dense).isNull();
  QImageReader::setAllocationLimit(limit);
  qInstallMessageHandler(handler);
  qtLog = nullptr;
  EXPECT_TRUE(forgedRefused);
  EXPECT_TRUE(forgedLog.empty()) << "the decoder was asked: " << forgedLog.front();
  EXPECT_TRUE(denseRefused);
  EXPECT_GT(log.size(), forgedLog.size()) << "a picture the decoder is asked for meets the limit";
}

TEST_F(UtilImage, Base64RoundTrip) {
  QImage src = Sample();
  std::string text;
  ASSERT_TRUE(SaveGraphicToBase64(src, text));
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    EXPECT_LE(end - start, 76u);

  QImage back;
  ASSERT_TRUE(LoadGraphicFromBase64(text, back));
  EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), src);

  QImage keep(1, 1, QImage::Format_RGB888);
  keep.fill(Qt::red);
  EXPECT_FALSE(LoadGraphicFromBase64("", keep));
  EXPECT_FALSE(LoadGraphicFromBase64("bm90IGEgcGljdHVyZQ==\r\n", keep));  // "not a picture"
  EXPECT_EQ(keep.pixelColor(0, 0), QColor(Qt::red));

  std::string unchanged = "x";
  EXPECT_FALSE(SaveGraphicToBase64(QImage(), unchanged));
  EXPECT_EQ(unchanged, "x");
}

}  // namespace
