/*
 * Keeps the device types of the loaded libraries for the main window. LoadLibrary reads a file
 * through ReadLibraryFile and builds each usable type, with its decoded PNG and a thumbnail, in a
 * local list. Only after every check does it append one row to FRows and the types to FTypes and
 * the UID map FByUid. FTypes owns the records and FByUid holds raw pointers into them, so removals
 * erase map entries before the records go. Composite, TexturePixels and LoadDevTexture form a
 * chain: a UID becomes a cube-face picture, then bottom-up RGBA bytes, then an OpenGL texture.
 */
#include "app/library/dev_types.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <unordered_set>

#include "app/library/library_file.h"
#include "app/util/image_qt.h"
#include "base/bitmap.h"
#include "engine/gl/texture_files.h"
#include "resources/resources.h"

namespace {

// Both the resource and the fallback end as RGB888, so callers can count on three bytes per pixel.
// When the resource is not found, or its BMP data does not decode, the result is a plain w x h
// image filled with the fallback colour.
QImage ResourcePicture(const char* name, int w, int h, Qt::GlobalColor fallback) {
  QImage img;
  if (TResource r = FindResource(name)) img.loadFromData(r.Data, static_cast<int>(r.Size), "BMP");
  if (img.isNull()) {
    img = QImage(w, h, QImage::Format_RGB888);
    img.fill(fallback);
  }
  return img.convertToFormat(QImage::Format_RGB888);
}

}  // namespace

// LibLoaded and any value not listed give an empty string.
const char* LibResultReason(int result) {
  switch (result) {
    case LibNoId: return "cannot load library";
    case LibMissing: return "library doesn't exists";
    case LibBadXml: return "cannot read XML data";
    case LibForeignRoot: return "unknown XML file";
    case LibAlreadyLoaded: return "library already loaded";
    case LibNoInflate: return "cannot decompress data";
    case LibCannotOpen: return "cannot open the file";
    default: return "";
  }
}

// Scaled bilinearly through the 24-bit bitmap type to a DevThumbSize square, so the aspect ratio
// is not kept: a 200 x 100 picture becomes 64 x 64.
QImage MakeThumbnail(const QImage& picture) {
  TBitmap24 thumb;
  ResizeBitmapBilinear(ToBitmap24(picture), thumb, DevThumbSize, DevThumbSize);
  return FromBitmap24(thumb);
}

// The base is converted first, so the result is RGB888 even when the picture is null. Example: a
// 200 x 200 picture on a 256 x 256 base lands at (28, 28). A picture larger than the base gets
// negative offsets and is clipped on both sides.
QImage DrawCentred(const QImage& base, const QImage& picture) {
  QImage out = base.convertToFormat(QImage::Format_RGB888);
  if (picture.isNull()) return out;
  QPainter p(&out);
  p.drawImage((out.width() - picture.width()) / 2, (out.height() - picture.height()) / 2, picture);
  p.end();
  return out;
}

// The question-mark thumbnail is made once here and shared by every type that has no usable
// picture.
TDevTypes::TDevTypes() {
  FCubeBase = ResourcePicture("cubebase", CubeBaseSize, CubeBaseSize, Qt::gray);
  FQuestImg = ResourcePicture("question", 200, 200, Qt::darkBlue);
  FQuestThumb = MakeThumbnail(FQuestImg);
}

int TDevTypes::LoadLibrary(const std::string& FileName) {
  // Warnings describe only the latest call, so they are cleared even when the load fails early.
  FWarnings.clear();
  TLibXml lib;
  switch (ReadLibraryFile(FileName, lib)) {
    case TLibReadStatus::Ok: break;
    case TLibReadStatus::Missing: return LibMissing;
    case TLibReadStatus::CannotOpen: return LibCannotOpen;
    case TLibReadStatus::NoInflate: return LibNoInflate;
    case TLibReadStatus::BadXml: return LibBadXml;
    case TLibReadStatus::ForeignRoot: return LibForeignRoot;
  }
  uint16_t libId = 0;
  // A library identifier of 0 and a root without child nodes are both reported as LibNoId.
  if (!lib.HasId || !ParseLibraryId(lib.IdText, libId) || libId == 0 || !lib.RootHasChildNodes) return LibNoId;
  // Checked before any type is built, so a second load of the same Id decodes nothing.
  if (FindLibById(libId) >= 0) return LibAlreadyLoaded;

  // Everything is built aside first; the lists change only at the end.
  std::vector<std::unique_ptr<TDevType>> types;
  // Catches two types of this file that share an identifier; types of different libraries cannot
  // collide, because the UID includes the library Id.
  std::unordered_set<uint16_t> seen;
  // Points into lib.Types, which the loop never resizes, so the pointers stay valid until the
  // warning is built.
  std::vector<const TLibXmlType*> refused;
  int duplicates = 0;
  for (TLibXmlType& t : lib.Types) {
    uint16_t typId = 0;
    // A type element without children is skipped, and no warning is given for it.
    if (!t.HasChildNodes) continue;
    if (!t.HasId || !ParseLibraryId(t.IdText, typId)) {
      // Never cut to 16 bits: "65537" would silently become another type, 1.
      if (t.HasId && !t.IdText.empty() && t.IdText != "0") refused.push_back(&t);
      continue;
    }
    // An identifier that parses as 0 is not a usable type; it is skipped without a warning.
    if (typId == 0) continue;
    // Only the first type of each identifier is kept; later ones only raise the count. Example:
    // identifiers 5, 7, 5, 5 keep two types and count 2 duplicates.
    if (!seen.insert(typId).second) {
      ++duplicates;
      continue;
    }
    auto rec = std::make_unique<TDevType>();
    rec->Name = t.HasName ? t.Name : "no name";
    rec->Desc = t.Description;
    rec->LibId = libId;
    rec->TypId = typId;
    rec->Group = t.HasGroup ? t.Group : "Default";
    QImage picture;
    // Png is filled by the Base64 decode. If those bytes then fail to decode as an image they are
    // cleared, so an empty Png always means no usable picture.
    if (!t.Image.empty() && DecodeLibraryPicture(t.Image, rec->Png)) {
      picture = DecodePng(rec->Png);
      if (picture.isNull()) rec->Png.clear();
    }
    std::string().swap(t.Image);  // the Base64 text is not needed any more
    // Every type without a usable picture shares the question-mark thumbnail.
    rec->Thumb = picture.isNull() ? FQuestThumb : MakeThumbnail(picture);
    types.push_back(std::move(rec));
  }
  const std::string name = lib.HasName ? lib.Name : "no name";
  if (!refused.empty()) {
    // Which types are missing from the picker, and why: the first few by name and identifier.
    std::string which;
    // Names at most three refused types and then adds ", ..." when there are more: five refused
    // types list the first three, followed by ", ...".
    for (size_t i = 0; i < refused.size() && i < 3; ++i)
      which += (i ? ", \"" : "\"") + (refused[i]->HasName ? refused[i]->Name : "no name") + "\" (" +
               refused[i]->IdText + ")";
    if (refused.size() > 3) which += ", ...";
    FWarnings.push_back("Library \"" + name + "\": " + std::to_string(refused.size()) +
                        (refused.size() == 1 ? " type is" : " types are") +
                        " left out, the identifier is not 1..65535: " + which);
  }
  if (duplicates > 0)
    FWarnings.push_back("Library \"" + name + "\": " + std::to_string(duplicates) +
                        (duplicates == 1 ? " type repeats" : " types repeat") +
                        " an identifier; the first type of each identifier is kept");

  // Commit point: nothing earlier touched FRows, FTypes or FByUid, so every earlier return leaves
  // them as they were.
  FRows.push_back(TLibraryRow{name, lib.Description, libId, FileName});
  for (auto& rec : types) {
    // The map takes the raw pointer before ownership moves into FTypes; moving a unique_ptr does
    // not move the record it owns, so the pointer stays valid.
    FByUid.emplace(rec->UID(), rec.get());
    FTypes.push_back(std::move(rec));
  }
  return LibLoaded;
}

// Linear scan in load order; the first matching row is returned.
int TDevTypes::FindLibById(uint16_t Id) const {
  for (size_t i = 0; i < FRows.size(); ++i)
    if (FRows[i].Id == Id) return static_cast<int>(i);
  return -1;
}

uint16_t TDevTypes::CreateLibId() const {
  // At most 65534 rows can exist, so a free identifier is always there; draw at random first and
  // fall back to a scan so a crowded list cannot loop for long.
  for (int tries = 0; tries < 1000; ++tries) {
    // rand() % 65534 gives 0..65533, and adding one gives 1..65534, so neither 0 nor 65535 is ever
    // drawn.
    const uint16_t id = static_cast<uint16_t>(std::rand() % 65534 + 1);
    if (FindLibById(id) < 0) return id;
  }
  // A scan from 1 upward, for when a thousand random draws all hit identifiers already in use.
  for (uint32_t id = 1; id <= 65534; ++id)
    if (FindLibById(static_cast<uint16_t>(id)) < 0) return static_cast<uint16_t>(id);
  // Reached only when all 65534 identifiers are taken.
  return 0;
}

void TDevTypes::RemoveRow(int Row) {
  // A row index out of range is ignored.
  if (Row < 0 || Row >= static_cast<int>(FRows.size())) return;
  const uint16_t id = FRows[size_t(Row)].Id;
  // The types are removed while the row's Id can still be read. A row with Id 0 removes no types,
  // because ClearDevTypeList would treat 0 as every library.
  if (id != 0) ClearDevTypeList(id);
  FRows.erase(FRows.begin() + Row);
}

const TDevType* TDevTypes::FindDevTypeById(uint32_t UID) const {
  if (UID == 0) return nullptr;
  auto it = FByUid.find(UID);
  return it == FByUid.end() ? nullptr : it->second;
}

void TDevTypes::ClearDevTypeList(uint16_t LibId) {
  // LibId 0 matches every type, which empties the whole list.
  auto gone = [LibId](const std::unique_ptr<TDevType>& t) { return LibId == 0 || t->LibId == LibId; };
  // The map entries are erased while the records still exist, because remove_if below leaves
  // moved-from, null unique_ptrs that can no longer give a UID.
  for (const auto& t : FTypes)
    if (gone(t)) FByUid.erase(t->UID());
  FTypes.erase(std::remove_if(FTypes.begin(), FTypes.end(), gone), FTypes.end());
}

QImage TDevTypes::Composite(uint32_t UID) const {
  const TDevType* t = FindDevTypeById(UID);
  QImage picture;
  // The PNG is decoded on each call. A type whose bytes fail to decode falls back to the question
  // mark, just as an unknown UID does.
  if (t && !t->Png.empty()) picture = DecodePng(t->Png);
  if (picture.isNull()) picture = FQuestImg;
  return DrawCentred(FCubeBase, picture);
}

std::vector<uint8_t> TDevTypes::TexturePixels(uint32_t UID, int& Width, int& Height) const {
  // Composite returns RGB888, which the loop reads as three bytes per pixel.
  const QImage img = Composite(UID);
  Width = img.width();
  Height = img.height();
  std::vector<uint8_t> rgba(size_t(Width) * size_t(Height) * 4);
  uint8_t* o = rgba.data();
  // Rows are walked from the last one up, so the first output row is the image's bottom row. A 256
  // x 256 composite gives 262144 bytes.
  for (int y = Height - 1; y >= 0; --y) {
    const uchar* s = img.constScanLine(y);
    for (int x = 0; x < Width; ++x, s += 3, o += 4) {
      o[0] = s[0];
      o[1] = s[1];
      o[2] = s[2];
      o[3] = 255;
    }
  }
  return rgba;
}

uint32_t TDevTypes::LoadDevTexture(uint32_t UID) const {
  int w = 0, h = 0;
  const std::vector<uint8_t> rgba = TexturePixels(UID, w, h);
  // An empty image gives no texture, and 0 is returned for it.
  if (w <= 0 || h <= 0) return 0;
  return CreateTexture(w, h, GL_RGBA, rgba.data());
}
