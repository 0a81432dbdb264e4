/*
 * Reads and writes device type library files, which are compressed XML documents with a Kvolib
 * root. Reading goes from ReadLibraryFile, which reads the bytes under a size cap, to
 * ParseCompressed, which inflates them under a cap from LibraryXmlLimit, to ParseXml, which fills
 * a TLibXml whose Has flags tell a missing attribute or element from an empty one. Pictures stay
 * as base64 text until DecodeLibraryPicture checks their PNG header. Writing builds the XML by
 * hand with escaping in LibraryXmlText, compresses it in LibraryFileBytes and replaces the file
 * through WriteFileAtomic.
 */
#include "app/library/library_file.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

#include "base/base64.h"
#include "base/folders.h"
#include "base/input_file.h"
#include "base/zstream.h"

namespace {

// Every text below the node, as the document's text of an element is understood.
void AppendText(const pugi::xml_node& n, std::string& out) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
    // Text and CDATA are joined in document order, and nested elements are entered, so
    // <Name>a<b>c</b></Name> reads as "ac"; comments and processing instructions add nothing.
    if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
    else if (c.type() == pugi::node_element) AppendText(c, out);
  }
}

std::string TextOf(const pugi::xml_node& n) {
  std::string s;
  AppendText(n, s);
  return s;
}

bool HasChildElement(const pugi::xml_node& n) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return true;
  return false;
}

void ReadType(const pugi::xml_node& t, TLibXmlType& out) {
  if (pugi::xml_attribute id = t.attribute("Id")) {
    out.HasId = true;
    out.IdText = id.value();
  }
  out.HasChildNodes = static_cast<bool>(t.first_child());
  out.HasChildElements = HasChildElement(t);
  // Only the first child of each name is read; when an element is absent its flag and string in
  // out are left as they were.
  if (pugi::xml_node n = t.child("Name")) { out.HasName = true; out.Name = TextOf(n); }
  if (pugi::xml_node n = t.child("Description")) { out.HasDescription = true; out.Description = TextOf(n); }
  if (pugi::xml_node n = t.child("Group")) { out.HasGroup = true; out.Group = TextOf(n); }
  if (pugi::xml_node n = t.child("Image")) { out.HasImage = true; out.Image = TextOf(n); }
}

TLibReadStatus ParseXml(const std::vector<uint8_t>& xml, TLibXml& out) {
  pugi::xml_document doc;
  // Default parsing: no DTD processing, only the predefined and character entities.
  const pugi::xml_parse_result r =
      doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_declaration, pugi::encoding_utf8);
  if (!r) return TLibReadStatus::BadXml;
  const pugi::xml_node root = doc.document_element();
  if (!root) return TLibReadStatus::BadXml;
  // The root name must match exactly and case-sensitively.
  if (std::strcmp(root.name(), "Kvolib") != 0) return TLibReadStatus::ForeignRoot;
  TLibXml lib;
  // An attribute that is present but empty still sets its flag, so the caller can tell empty from
  // absent.
  auto attr = [&root](const char* name, bool& has, std::string& value) {
    if (pugi::xml_attribute a = root.attribute(name)) {
      has = true;
      value = a.value();
    }
  };
  attr("Name", lib.HasName, lib.Name);
  attr("Description", lib.HasDescription, lib.Description);
  attr("Id", lib.HasId, lib.IdText);
  attr("Created", lib.HasCreated, lib.Created);
  lib.RootHasChildNodes = static_cast<bool>(root.first_child());
  lib.RootHasChildElements = HasChildElement(root);
  // Other children are ignored; several Groups or Types elements all append to the same lists.
  for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (std::strcmp(c.name(), "Groups") == 0) {
      for (pugi::xml_node g = c.child("Group"); g; g = g.next_sibling("Group"))
        lib.Groups.emplace_back(g.attribute("Name").value());
    } else if (std::strcmp(c.name(), "Types") == 0) {
      for (pugi::xml_node t = c.child("Type"); t; t = t.next_sibling("Type")) {
        lib.Types.emplace_back();
        ReadType(t, lib.Types.back());
      }
    }
  }
  // out changes only on success; each failure above leaves it untouched.
  out = std::move(lib);
  return TLibReadStatus::Ok;
}

// PNG stores chunk lengths and IHDR fields big-endian; callers must supply four readable bytes.
uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// Base64 over the whole text: characters outside the alphabet are skipped, and '=' closes the group
// it ends, so pictures wrapped at any width (or padded line by line) decode alike.
std::vector<uint8_t> DecodeBase64Text(const std::string& text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int n = 0;
  for (unsigned char ch : text) {
    int v;
    if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
    else if (ch == '+') v = 62;
    else if (ch == '/') v = 63;
    else if (ch == '=') {
      // Two symbols hold 12 bits, which is one byte: for "QQ==", acc = 16*64+16 = 1040 and 1040>>4
      // = 65.
      if (n == 2) out.push_back(uint8_t(acc >> 4));
      else if (n == 3) {
        // Three symbols hold 18 bits, which is two bytes; the uint8_t cast drops the higher bits
        // of acc>>2.
        out.push_back(uint8_t(acc >> 10));
        out.push_back(uint8_t(acc >> 2));
      }
      // A second '=' finds n at 0 and adds nothing.
      acc = 0;
      n = 0;
      continue;
    } else {
      // Spaces, line breaks and other characters outside the alphabet are skipped.
      continue;
    }
    acc = (acc << 6) | uint32_t(v);
    if (++n == 4) {
      out.push_back(uint8_t(acc >> 16));
      out.push_back(uint8_t(acc >> 8));
      out.push_back(uint8_t(acc));
      acc = 0;
      n = 0;
    }
  }
  // A final group without padding decodes as if it were padded; a lone leftover symbol carries
  // fewer than 8 bits and is dropped.
  if (n == 2) out.push_back(uint8_t(acc >> 4));
  else if (n == 3) {
    out.push_back(uint8_t(acc >> 10));
    out.push_back(uint8_t(acc >> 2));
  }
  return out;
}

// XML 1.0 cannot carry most control characters; the writer drops them so its output always parses.
bool Forbidden(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

void AppendEscapedText(std::string& x, const std::string& s) {
  for (unsigned char c : s) {
    // Dropped characters vanish silently; bytes from 0x80 up pass through, so UTF-8 text survives.
    if (Forbidden(c)) continue;
    switch (c) {
      case '&': x += "&amp;"; break;
      case '<': x += "&lt;"; break;
      case '>': x += "&gt;"; break;
      // An XML reader turns a literal CR or CRLF into LF, so only a character reference keeps the
      // CR.
      case '\r': x += "&#13;"; break;  // kept through the reader's line-end normalisation
      default: x += char(c);
    }
  }
}

void AppendEscapedAttr(std::string& x, const std::string& s) {
  for (unsigned char c : s) {
    if (Forbidden(c)) continue;
    switch (c) {
      case '&': x += "&amp;"; break;
      case '<': x += "&lt;"; break;
      case '>': x += "&gt;"; break;
      // The quote is escaped because Attr wraps values in double quotes; tab, LF and CR become
      // references because attribute normalisation would turn them into spaces.
      case '"': x += "&quot;"; break;
      case '\t': x += "&#9;"; break;
      case '\n': x += "&#10;"; break;
      case '\r': x += "&#13;"; break;
      default: x += char(c);
    }
  }
}

void Attr(std::string& x, const char* name, const std::string& value) {
  x += ' ';
  x += name;
  x += "=\"";
  AppendEscapedAttr(x, value);
  x += '"';
}

void TextElement(std::string& x, const char* name, const std::string& text) {
  x += '<';
  x += name;
  x += '>';
  AppendEscapedText(x, text);
  x += "</";
  x += name;
  x += '>';
}

}  // namespace

size_t LibraryXmlLimit(size_t fileBytes) {
  // Floor is 64 MiB. A 1 MiB file allows max(64, 16) = 64 MiB and a 10 MiB file allows 160 MiB.
  // The early return also keeps fileBytes*Ratio from overflowing.
  constexpr size_t Floor = size_t{64} << 20, Ratio = 16;
  if (fileBytes >= MaxLibraryXmlBytes / Ratio) return MaxLibraryXmlBytes;
  return std::max(Floor, fileBytes * Ratio);
}

namespace {
TLibReadStatus ParseCompressed(const std::vector<uint8_t>& src, TLibXml& out, size_t maxXml) {
  std::vector<uint8_t> xml;
  // The tighter of the caller's limit and the ratio limit applies; any nonzero result from the
  // decompressor is reported as NoInflate.
  if (DecompressStreamZ(&src, &xml, std::min(maxXml, LibraryXmlLimit(src.size()))) != 0)
    return TLibReadStatus::NoInflate;
  return ParseXml(xml, out);
}
}  // namespace

TLibReadStatus ParseLibraryBytes(const uint8_t* data, size_t size, TLibXml& out, size_t maxXml) {
  // The caller's bytes are copied into a vector before they are inflated.
  return ParseCompressed(std::vector<uint8_t>(data, data + size), out, maxXml);
}

TLibReadStatus ReadLibraryFile(const std::string& path, TLibXml& out) {
  std::vector<uint8_t> bytes;
  TInputFault fault;
  if (!ReadInputFile(path, MaxLibraryFileBytes, bytes, &fault))
    return fault.Kind == TInputFault::Missing ? TLibReadStatus::Missing : TLibReadStatus::CannotOpen;
  return ParseCompressed(bytes, out, MaxLibraryXmlBytes);
}

bool ParseLibraryId(const std::string& text, uint16_t& id) {
  // Only spaces and tabs at either end are trimmed; a sign or an inner space fails the digit
  // check.
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  if (b == e) return false;
  uint32_t v = 0;
  for (size_t i = b; i < e; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + uint32_t(text[i] - '0');
    // The check runs after each digit, so v stays small and cannot wrap: "65535" passes, "65536"
    // fails and "007" gives 7.
    if (v > 65535) return false;
  }
  id = static_cast<uint16_t>(v);
  return true;
}

bool PngSize(const std::vector<uint8_t>& png, uint32_t& width, uint32_t& height) {
  static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // The minimum length is 29 bytes: 8 for the signature, 8 for the chunk length and type, and 13
  // of IHDR data. IHDR must be the first chunk and have length 13.
  if (png.size() < 8 + 8 + 13 || std::memcmp(png.data(), sig, 8) != 0) return false;
  if (Be32(png.data() + 8) != 13 || std::memcmp(png.data() + 12, "IHDR", 4) != 0) return false;
  width = Be32(png.data() + 16);
  height = Be32(png.data() + 20);
  return true;
}

bool DecodeLibraryPicture(const std::string& text, std::vector<uint8_t>& png) {
  png.clear();
  std::vector<uint8_t> bytes = DecodeBase64Text(text);
  uint32_t w = 0, h = 0;
  if (!PngSize(bytes, w, h)) return false;
  // Only the header dimensions are checked, not the image data. The product is taken in 64 bits so
  // that two 32-bit sides cannot wrap.
  if (w == 0 || h == 0 || w > MaxPictureSide || h > MaxPictureSide || uint64_t(w) * h > MaxPicturePixels)
    return false;
  png = std::move(bytes);
  return true;
}

std::string LibraryXmlText(const TLibWriteDoc& doc) {
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Kvolib";
  Attr(x, "Version", "1.0");
  Attr(x, "Created", doc.Created);
  Attr(x, "Modified", doc.Modified);
  Attr(x, "Name", doc.Name);
  Attr(x, "Description", doc.Description);
  Attr(x, "Id", doc.IdText);
  x += "><Groups";
  // ParseXml never reads Number; on reading, the counts come from the elements themselves.
  Attr(x, "Number", std::to_string(doc.Groups.size()));
  x += '>';
  for (const std::string& g : doc.Groups) {
    x += "<Group";
    Attr(x, "Name", g);
    x += "></Group>";
  }
  x += "</Groups><Types";
  Attr(x, "Number", std::to_string(doc.Types.size()));
  x += '>';
  std::vector<std::string> lines;
  for (const TLibWriteType& t : doc.Types) {
    x += "<Type";
    Attr(x, "Id", t.IdText);
    x += '>';
    TextElement(x, "Name", t.Name);
    TextElement(x, "Description", t.Description);
    TextElement(x, "Group", t.Group);
    x += "<Image>";
    lines.clear();
    // Each base64 line ends in CRLF, which DecodeBase64Text skips on reading.
    StreamToBase64Lines(t.Png, lines);
    for (const std::string& l : lines) {
      x += l;
      x += "\r\n";
    }
    x += "</Image></Type>";
  }
  x += "</Types></Kvolib>\r\n";
  return x;
}

std::vector<uint8_t> LibraryFileBytes(const TLibWriteDoc& doc) {
  const std::string text = LibraryXmlText(doc);
  const std::vector<uint8_t> src(text.begin(), text.end());
  std::vector<uint8_t> out;
  // An empty result is how WriteLibraryFile learns that compression failed.
  if (CompressStreamZ(&src, &out) != 0) out.clear();
  return out;
}

bool WriteLibraryFile(const std::string& path, const TLibWriteDoc& doc, std::string& error) {
  const std::vector<uint8_t> bytes = LibraryFileBytes(doc);
  if (bytes.empty()) {
    error = "cannot compress the library";
    return false;
  }
  // WriteFileAtomic fills error itself when the write fails.
  if (!WriteFileAtomic(path, bytes, &error)) return false;
  return true;
}

