#pragma once
// The device-type library file (".kvl"): one zlib stream (level 9, 78 DA) around UTF-8 XML. This
// part knows the envelope and the element tree only; the main window's reader and the library
// editor take what they need from the plain model below. No Qt here, so the fuzz target can use it.
//
// Outside input: the file is read whole (capped), inflated (capped) and parsed before anyone looks
// at it; nothing here allocates by a size the file claims.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr const char* LibraryFileFilter = "Library files (*.kvl)|*.kvl|All files (*.*)|*.*";
// Largest library file read, and largest XML text inflated from any file.
inline constexpr size_t MaxLibraryFileBytes = size_t{256} << 20;
inline constexpr size_t MaxLibraryXmlBytes = size_t{512} << 20;
// Largest XML text a file of `fileBytes` bytes may inflate to. Pictures are Base64 of PNG data, which
// deflate shrinks by about a quarter, so a real library inflates to about 1.4 times its size (the
// built-in one 1.37); the floor holds 65534 types whose small pictures are all alike. A file that
// expands further is refused as soon as its text passes this.
size_t LibraryXmlLimit(size_t fileBytes);
// Largest picture a type may carry; a larger one counts as no picture.
inline constexpr uint32_t MaxPictureSide = 16384;
inline constexpr uint64_t MaxPicturePixels = 40'000'000;

enum class TLibReadStatus {
  Ok,
  Missing,      // no such file
  CannotOpen,   // it exists but cannot be read (a folder, no permission, too large)
  NoInflate,    // the bytes are no zlib stream, or it is damaged, or inflates beyond the cap
  BadXml,       // the inflated text is no well-formed XML
  ForeignRoot,  // the root element is not Kvolib
};

// One Type element as found; attributes and child elements with their presence.
struct TLibXmlType {
  bool HasId = false;
  std::string IdText;
  bool HasChildNodes = false;     // any child: element or text
  bool HasChildElements = false;
  bool HasName = false, HasDescription = false, HasGroup = false, HasImage = false;
  std::string Name, Description, Group, Image;  // element text; Image is Base64
};

// What a library file holds, before either reader applies its rules.
struct TLibXml {
  bool HasName = false, HasDescription = false, HasId = false, HasCreated = false;
  std::string Name, Description, IdText, Created;
  bool RootHasChildNodes = false;
  bool RootHasChildElements = false;
  std::vector<std::string> Groups;   // Name of each Group of each Groups element, in document order
  std::vector<TLibXmlType> Types;    // each Type of each Types element, in document order
};

// Reads, inflates and parses a whole library file. `out` is filled only on Ok.
TLibReadStatus ReadLibraryFile(const std::string& path, TLibXml& out);
// The same from the file's bytes; the XML text may inflate to at most `maxXml` bytes.
TLibReadStatus ParseLibraryBytes(const uint8_t* data, size_t size, TLibXml& out,
                                 size_t maxXml = MaxLibraryXmlBytes);

// A decimal identifier as stored: blanks around it allowed, digits only. False for anything else,
// including values above 65535 (never cut to 16 bits).
bool ParseLibraryId(const std::string& text, uint16_t& id);

// Decodes a picture's Base64 text, whatever its line breaks and blanks. True only when the bytes are
// a PNG file whose header gives a size within the caps; `png` is left empty otherwise.
bool DecodeLibraryPicture(const std::string& text, std::vector<uint8_t>& png);
// Width and height from a PNG's header; false when the bytes do not begin like a PNG file.
bool PngSize(const std::vector<uint8_t>& png, uint32_t& width, uint32_t& height);

// A library as the editor writes it.
struct TLibWriteType {
  std::string IdText, Name, Description, Group;
  std::vector<uint8_t> Png;  // empty: written as an empty Image
};
struct TLibWriteDoc {
  std::string Created, Modified;  // ISO 8601 text
  std::string Name, Description, IdText;
  std::vector<std::string> Groups;
  std::vector<TLibWriteType> Types;
};

// The XML text: declaration, CR LF, the root and everything below it on one line, CR LF. Pictures in
// Base64 lines of 76 characters, each ended by CR LF; empty elements as a start and an end tag.
std::string LibraryXmlText(const TLibWriteDoc& doc);
// The file's bytes: the XML text deflated into one zlib stream.
std::vector<uint8_t> LibraryFileBytes(const TLibWriteDoc& doc);
// Replaces `path` atomically with the library; on failure the old file is untouched and `error`
// says why.
bool WriteLibraryFile(const std::string& path, const TLibWriteDoc& doc, std::string& error);
