#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>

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
