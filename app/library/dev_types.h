#pragma once
// The device types of the loaded libraries, as the main window keeps them: the library rows in load
// order, every type of every library in one list, a thumbnail per type, and the picture a device of
// any UID is textured with. Types are found by UID through a map; each type owns its picture and its
// thumbnail, and both go with it.
#include <QImage>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// Results of the main window's library reader.
enum : int {
  LibLoaded = 1,
  LibNoId = 0,            // the root has no usable Id, or no child nodes
  LibMissing = -1,        // the file does not exist
  LibBadXml = -2,
  LibForeignRoot = -3,
  LibAlreadyLoaded = -4,  // a library of that Id is loaded
  LibNoInflate = -5,
  LibCannotOpen = -6,     // the file exists but cannot be read
};

// The reason shown for a result: "cannot load library", "library doesn't exists", ...
const char* LibResultReason(int result);

inline constexpr int DevThumbSize = 64;
inline constexpr int CubeBaseSize = 256;

struct TDevType {
  std::string Name;   // "no name" when the file gives none
  std::string Desc;
  uint16_t LibId = 0;
  uint16_t TypId = 0;
  std::string Group;  // "Default" when the file gives none
  std::vector<uint8_t> Png;  // the picture as stored; empty when the type has none (or it did not decode)
  QImage Thumb;              // 64 x 64, 24-bit
  uint32_t UID() const { return uint32_t(LibId) * 65536u + TypId; }
};

struct TLibraryRow {
  std::string Name;
  std::string Description;
  uint16_t Id = 0;
  std::string Path;
};

class TDevTypes {
 public:
  TDevTypes();
  TDevTypes(const TDevTypes&) = delete;
  TDevTypes& operator=(const TDevTypes&) = delete;

  // Reads one library file and appends its row and types. Any result but LibLoaded leaves
  // everything as it was.
  int LoadLibrary(const std::string& FileName);
  // What the last load passed over (duplicate or unusable type identifiers), one line each.
  const std::vector<std::string>& Warnings() const { return FWarnings; }

  const std::vector<TLibraryRow>& Rows() const { return FRows; }
  int FindLibById(uint16_t Id) const;  // row index, -1 for none
  // A library identifier 1..65534 that no row uses.
  uint16_t CreateLibId() const;
  // Removes the row and, when its identifier is not 0, the types of its library.
  void RemoveRow(int Row);

  const std::vector<std::unique_ptr<TDevType>>& Types() const { return FTypes; }
  // nullptr for UID 0 and for UIDs no loaded type has.
  const TDevType* FindDevTypeById(uint32_t UID) const;
  // Removes the types of one library, or of all when LibId is 0.
  void ClearDevTypeList(uint16_t LibId);

  // The picture a device of that UID shows: the type's picture centred on the cube base, or the
  // question mark there for UID 0, an unknown UID or a type without picture. 256 x 256, 24-bit.
  QImage Composite(uint32_t UID) const;
  // The composite as a texture: rows bottom first, red, green, blue, 255 per pixel.
  std::vector<uint8_t> TexturePixels(uint32_t UID, int& Width, int& Height) const;
  // A new OpenGL texture of the composite (the caller's context must be current); 0 on failure.
  uint32_t LoadDevTexture(uint32_t UID) const;

  const QImage& CubeBase() const { return FCubeBase; }
  const QImage& QuestImg() const { return FQuestImg; }
  const QImage& QuestImgThumb() const { return FQuestThumb; }

 private:
  std::vector<TLibraryRow> FRows;
  std::vector<std::unique_ptr<TDevType>> FTypes;
  std::unordered_map<uint32_t, TDevType*> FByUid;
  std::vector<std::string> FWarnings;
  QImage FCubeBase, FQuestImg, FQuestThumb;
};

// A 64 x 64 thumbnail of a picture: squeezed to the square, transparent parts on white.
QImage MakeThumbnail(const QImage& picture);
// `picture` drawn with its transparency onto a copy of `base`, centred (offsets rounded toward zero).
QImage DrawCentred(const QImage& base, const QImage& picture);
