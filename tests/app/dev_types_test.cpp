// The main window's reader of library files, its type list and the pictures devices are textured with.
#include <gtest/gtest.h>

#include <QPainter>

#include "app/library/dev_types.h"
#include "engine/gl/gl.h"
#include "engine/model/work.h"
#include "resources/resources.h"
#include "tests/app/library_support.h"
#include "tests/support/gl_context.h"

namespace {

// A Types element with no type in it. Inside a Kvolib root it gives the root a child node, so the
// cases that use it fail on the root's Id alone.
const std::string Empty = "<Types></Types>";

}  // namespace

// One good library is loaded first so that every failing load below is checked against a list that
// is not empty.
TEST(DevTypes, ReaderResultsLeaveTheListsAsTheyWereOnFailure) {
  TTempFolder dir;
  TDevTypes types;
  WriteLibrary(dir.Path("good.kvl"), "Id=\"5\" Name=\"Good\"",
               "<Types>" + TypeXml("1", "a", "G", "") + "</Types>");
  ASSERT_EQ(types.LoadLibrary(dir.Path("good.kvl")), LibLoaded);

  struct Case { const char* name; std::string bytes; int result; };
  // Each case gives raw file bytes and the result code expected. The plain XML is not compressed,
  // so it fails at inflation before any parsing. 65541 would be 65541 - 65536 = 5 if cut to 16
  // bits, the Id of good.kvl, and would then read as LibAlreadyLoaded instead of LibNoId.
  const Case cases[] = {
      {"plain XML", "<?xml version=\"1.0\"?><Kvolib Id=\"9\"><Types/></Kvolib>", LibNoInflate},
      {"zlib of non-XML", Deflated("this is not XML"), LibBadXml},
      {"root not Kvolib", Deflated("<Library Id=\"9\"><Types/></Library>"), LibForeignRoot},
      {"root without Id", Deflated("<Kvolib Name=\"x\">" + Empty + "</Kvolib>"), LibNoId},
      {"Id 0", Deflated("<Kvolib Id=\"0\">" + Empty + "</Kvolib>"), LibNoId},
      {"Id above 65535 is refused, not cut", Deflated("<Kvolib Id=\"65541\">" + Empty + "</Kvolib>"), LibNoId},
      {"Id that is no number", Deflated("<Kvolib Id=\"five\">" + Empty + "</Kvolib>"), LibNoId},
      {"root without child nodes", Deflated("<Kvolib Id=\"9\"/>"), LibNoId},
      {"same Id as a loaded library", Deflated("<Kvolib Id=\"5\">" + Empty + "</Kvolib>"), LibAlreadyLoaded},
  };
  // The same bad.kvl is rewritten for each case. Rows and Types must both still count one, so no
  // failure leaves a partial row or partial types behind.
  for (const Case& c : cases) {
    WriteBytes(dir.Path("bad.kvl"), c.bytes);
    EXPECT_EQ(types.LoadLibrary(dir.Path("bad.kvl")), c.result) << c.name;
    EXPECT_EQ(types.Rows().size(), 1u) << c.name;
    EXPECT_EQ(types.Types().size(), 1u) << c.name;
  }
  EXPECT_EQ(types.LoadLibrary(dir.Path("missing.kvl")), LibMissing);
  // The same file again is refused like any file whose Id is loaded; bad.kvl with Id 5 above shows
  // the Id alone is enough.
  EXPECT_EQ(types.LoadLibrary(dir.Path("good.kvl")), LibAlreadyLoaded);  // the same file again
  // A folder exists but cannot be opened as a file, so it gets its own code apart from LibMissing.
  EXPECT_EQ(types.LoadLibrary(dir.Dir()), LibCannotOpen);
  EXPECT_EQ(types.Rows().size(), 1u);
  // The reason texts are compared verbatim, wording included.
  EXPECT_STREQ(LibResultReason(LibMissing), "library doesn't exists");
  EXPECT_STREQ(LibResultReason(LibNoInflate), "cannot decompress data");

  // A root with children but no Types: loaded, a row, no type.
  WriteLibrary(dir.Path("notypes.kvl"), "Id=\"6\"", "<Groups></Groups>");
  // The root has a child, so the file loads. There is no Name attribute, so the row is named "no
  // name", and the type count stays at good.kvl's one.
  EXPECT_EQ(types.LoadLibrary(dir.Path("notypes.kvl")), LibLoaded);
  ASSERT_EQ(types.Rows().size(), 2u);
  EXPECT_EQ(types.Rows()[1].Name, "no name");
  EXPECT_EQ(types.Rows()[1].Path, dir.Path("notypes.kvl"));
  EXPECT_EQ(types.Types().size(), 1u);
}

TEST(DevTypes, TypesDefaultsIdentifiersAndPictures) {
  TTempFolder dir;
  TDevTypes types;
  // A solid red 40 x 20 PNG as base64 text, the form in which TypeXml writes a type's picture.
  const std::string red = Base64Text(SolidPng(40, 20, QColor(255, 0, 0)));
  // Good, skipped and refused entries are mixed, and a second Types element follows, so the name
  // order below shows which entries survive and that both lists are read in file order.
  WriteLibrary(dir.Path("lib.kvl"), "Id=\"3\" Name=\"Lib\" Description=\"d\"",
               "<Types>" + TypeXml("7", "seven", "Racks", red) +   // the picture
               TypeXml("8", nullptr, nullptr, red) +               // "no name" in "Default"
               TypeXml("0", "zero", "G", red) +                    // skipped
               TypeXml("", "no id", "G", red) +                    // skipped
               "<Type Id=\"12\"></Type>" +                         // no child nodes: skipped
               TypeXml("65537", "too big", "G", red) +             // refused, with a warning
               TypeXml("7", "again", "G", red) +                   // duplicate: the first is kept, a warning
               TypeXml("9", "not a png", "G", Base64Text({'G', 'I', 'F', '8', '9', 'a'})) +
               TypeXml("10", "no picture", "G", "") + "</Types><Types>" + TypeXml("11", "second list", "G", "") +
               "</Types>");
  ASSERT_EQ(types.LoadLibrary(dir.Path("lib.kvl")), LibLoaded);
  ASSERT_EQ(types.Rows().size(), 1u);
  EXPECT_EQ(types.Rows()[0].Name, "Lib");
  EXPECT_EQ(types.Rows()[0].Description, "d");
  EXPECT_EQ(types.Rows()[0].Id, 3);
  std::vector<std::string> names;
  for (const auto& t : types.Types()) names.push_back(t->Name);
  // Types 9 and 10 stay although their pictures are unusable. Ids 0 and empty, the childless 12,
  // 65537 and the second 7 are absent.
  EXPECT_EQ(names, (std::vector<std::string>{"seven", "no name", "not a png", "no picture", "second list"}));
  // Only the refused 65537 and the duplicate warn; an Id of 0, an empty Id and a childless type
  // are dropped without a warning.
  ASSERT_EQ(types.Warnings().size(), 2u);
  EXPECT_EQ(types.Warnings()[0],
            "Library \"Lib\": 1 type is left out, the identifier is not 1..65535: \"too big\" (65537)");

  // A UID is library Id * 65536 + type Id: 3 * 65536 + 7 = 196615.
  const TDevType* seven = types.FindDevTypeById(3 * 65536 + 7);
  ASSERT_NE(seven, nullptr);
  EXPECT_EQ(seven->UID(), 196615u);
  EXPECT_EQ(seven->Group, "Racks");
  // A type written without a group is filed under "Default".
  EXPECT_EQ(types.FindDevTypeById(3 * 65536 + 8)->Group, "Default");
  // UID 0, type 7 under library 4 and 3 * 65536 + 1 must all miss. The last one guards against
  // 65537 being cut to its low 16 bits, 65537 - 65536 = 1.
  EXPECT_EQ(types.FindDevTypeById(0), nullptr);
  EXPECT_EQ(types.FindDevTypeById(4 * 65536 + 7), nullptr);
  EXPECT_EQ(types.FindDevTypeById(3 * 65536 + 1), nullptr) << "65537 must not become type 1";

  // The thumbnail: 64 x 64, red where the picture is red, white where it was transparent.
  ASSERT_EQ(seven->Thumb.size(), QSize(64, 64));
  EXPECT_EQ(seven->Thumb.pixelColor(40, 32), QColor(255, 0, 0));
  EXPECT_EQ(seven->Thumb.pixelColor(0, 32), QColor(255, 255, 255));
  // Types without a usable picture show the question mark.
  EXPECT_TRUE(types.FindDevTypeById(3 * 65536 + 9)->Png.empty());
  EXPECT_EQ(types.FindDevTypeById(3 * 65536 + 10)->Thumb, types.QuestImgThumb());
}

TEST(DevTypes, CompositeIsThePictureCentredOnTheCubeBase) {
  TTempFolder dir;
  TDevTypes types;
  WriteLibrary(dir.Path("lib.kvl"), "Id=\"3\"",
               "<Types>" + TypeXml("7", "seven", "G", Base64Text(SolidPng(40, 20, QColor(0, 0, 255)))) + "</Types>");
  ASSERT_EQ(types.LoadLibrary(dir.Path("lib.kvl")), LibLoaded);
  // 256 x 256 is the size of every composite and texture below.
  const QImage base = types.CubeBase();
  ASSERT_EQ(base.size(), QSize(256, 256));

  const QImage known = types.Composite(3 * 65536 + 7);
  ASSERT_EQ(known.size(), QSize(256, 256));
  // The picture is drawn at its own size, centred: left (256 - 40) / 2 = 108, top (256 - 20) / 2 =
  // 118. So (128,128) lies inside it, (128,100) above it, and column 108 is its first column.
  EXPECT_EQ(known.pixelColor(128, 128), QColor(0, 0, 255));
  EXPECT_EQ(known.pixelColor(108, 118), base.pixelColor(108, 118)) << "the transparent column shows the base";
  EXPECT_EQ(known.pixelColor(109, 118), QColor(0, 0, 255));
  EXPECT_EQ(known.pixelColor(128, 100), base.pixelColor(128, 100));
  EXPECT_EQ(known.pixelColor(5, 5), base.pixelColor(5, 5));

  // UID 0 and an unknown UID: the question mark in the middle of the base.
  const QImage quest = DrawCentred(base, types.QuestImg());
  for (uint32_t uid : {0u, 99u * 65536 + 1}) {
    const QImage img = types.Composite(uid);
    EXPECT_EQ(img, quest) << uid;
    EXPECT_EQ(img.pixelColor(128, 128), types.QuestImg().pixelColor(100, 100));
  }

  // As texture rows: bottom row first, opaque.
  int w = 0, h = 0;
  // w and h come back through references; the buffer holds 4 bytes per pixel.
  const std::vector<uint8_t> rgba = types.TexturePixels(3 * 65536 + 7, w, h);
  ASSERT_EQ(w, 256);
  ASSERT_EQ(h, 256);
  // Rows are stored bottom first: image row y sits at buffer row 255 - y, so the centre (128,128)
  // is at ((127 * 256) + 128) * 4.
  const size_t centre = (size_t(255 - 128) * 256 + 128) * 4;
  EXPECT_EQ(rgba[centre + 0], 0);
  EXPECT_EQ(rgba[centre + 2], 255);
  EXPECT_EQ(rgba[centre + 3], 255);
  const QColor b = base.pixelColor(3, 250);  // near the bottom left
  // Image row 250 is buffer row 5; its green byte must match the base pixel.
  EXPECT_EQ(rgba[(size_t(255 - 250) * 256 + 3) * 4 + 1], b.green());
}

TEST(DevTypes, ClearingALibraryTakesItsTypesAndLookUps) {
  TTempFolder dir;
  TDevTypes types;
  WriteLibrary(dir.Path("a.kvl"), "Id=\"1\"", "<Types>" + TypeXml("1", "a1", "G", "") + TypeXml("2", "a2", "G", "") + "</Types>");
  WriteLibrary(dir.Path("b.kvl"), "Id=\"2\"", "<Types>" + TypeXml("1", "b1", "G", "") + "</Types>");
  ASSERT_EQ(types.LoadLibrary(dir.Path("a.kvl")), LibLoaded);
  ASSERT_EQ(types.LoadLibrary(dir.Path("b.kvl")), LibLoaded);
  ASSERT_EQ(types.Types().size(), 3u);
  // Row 0 is library 1, and removing it takes both of its types.
  types.RemoveRow(0);
  EXPECT_EQ(types.Rows().size(), 1u);
  // FindLibById gives the row index or -1, and library 2 moves up to index 0.
  EXPECT_EQ(types.FindLibById(1), -1);
  EXPECT_EQ(types.FindLibById(2), 0);
  // Library 1's type 1 is gone, while library 2's type 1 (2 * 65536 + 1) is still found under its
  // own name.
  EXPECT_EQ(types.FindDevTypeById(65536 + 1), nullptr);
  ASSERT_NE(types.FindDevTypeById(2 * 65536 + 1), nullptr);
  EXPECT_EQ(types.FindDevTypeById(2 * 65536 + 1)->Name, "b1");
  // The removed library loads again, at the end.
  ASSERT_EQ(types.LoadLibrary(dir.Path("a.kvl")), LibLoaded);
  // A library loaded again is appended at the end, not put back at its old index.
  EXPECT_EQ(types.Rows().back().Id, 1);
  // After this call no type is left, library 2's included, and every lookup misses.
  types.ClearDevTypeList(0);
  EXPECT_TRUE(types.Types().empty());
  EXPECT_EQ(types.FindDevTypeById(2 * 65536 + 1), nullptr);
  // Fifty draws, each of them 1..65534 and none the Id of a loaded library (1 or 2).
  for (int i = 0; i < 50; ++i) {
    const uint16_t id = types.CreateLibId();
    EXPECT_GE(id, 1);
    EXPECT_LE(id, 65534);
    EXPECT_LT(types.FindLibById(id), 0);
  }
}

// Ten types of distinct colours and 200 devices cycling through them, so each type is used by 20
// devices.
TEST(DevTypes, DevicesOfOneTypeShareOneTextureShowingItsPicture) {
  THeadlessGl gl(64, 64);
  ASSERT_TRUE(gl.Ok()) << gl.Error();
  TTempFolder dir;
  TDevTypes types;
  std::string body = "<Types>";
  for (int i = 1; i <= 10; ++i)
    body += TypeXml(std::to_string(i), "t", "G", Base64Text(SolidPng(50, 50, QColor(20 * i, 255 - 20 * i, 40))));
  WriteLibrary(dir.Path("lib.kvl"), "Id=\"4\"", body + "</Types>");
  ASSERT_EQ(types.LoadLibrary(dir.Path("lib.kvl")), LibLoaded);

  cWork work;
  work.Init();
  work.InitProject();
  int made = 0;
  // The counter sits in the hook work calls, so 10 calls for 200 devices shows work asks once per
  // UID and reuses that texture for the other 19 devices.
  work.Shell.LoadDevTexture = [&](uint32_t uid) {
    ++made;
    return types.LoadDevTexture(uid);
  };
  PObj first = nullptr;
  for (int i = 0; i < 200; ++i) {
    // 20 devices per row, 120 units apart. Device i gets type i % 10 + 1, so the first device has
    // type 1.
    PObj o = work.CreateDevice(false, TVertex{double(i % 20) * 120, double(i / 20) * 120, 0}, 0, 50, "d", "",
                               4 * 65536 + uint32_t(i % 10 + 1), 0, 0, 0);
    ASSERT_NE(o, nullptr);
    if (!first) first = o;
  }
  EXPECT_EQ(made, 10) << "one texture per device type";

  // The texture holds the composite: read it back from GL.
  const uint32_t tex = types.LoadDevTexture(first->UID);
  ASSERT_NE(tex, 0u);
  glBindTexture(GL_TEXTURE_2D, tex);
  GLint w = 0, h = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
  EXPECT_EQ(w, 256);
  EXPECT_EQ(h, 256);
  std::vector<uint8_t> px(size_t(w) * h * 4);
  // A pack alignment of 1 makes the rows read back tightly packed, 256 * 4 bytes each, as the
  // index below assumes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  const uint8_t* c = &px[(size_t(128) * 256 + 128) * 4];
  EXPECT_EQ(c[0], 20);
  EXPECT_EQ(c[1], 235);
  EXPECT_EQ(c[2], 40);
  GLuint t = tex;
  glDeleteTextures(1, &t);
  // No GL call above may have left an error.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  // gl was made first, so it is destroyed last, after work has been torn down.
  work.Destroy();
}
