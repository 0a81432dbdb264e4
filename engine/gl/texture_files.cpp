/*
 * Decodes BMP, Targa and JPEG bytes into a TImage whose row 0 is the bottom row, with pixels in
 * RGB or RGBA order. It then turns each image into a mipmapped OpenGL texture. The bytes come
 * either from a named resource, looked up by the file's base name with the format's extension, or
 * from a file read through ReadInputFile, capped at MaxImageFileBytes. Every decoder resets Out
 * first, and on failure it empties Out again and returns a TImageFault. The loaders translate
 * these faults into message boxes and return false. Load picks the loader from the file name's
 * last four characters, ignoring case. Uploading needs a current context.
 */
#include "engine/gl/texture_files.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/input_file.h"
#include "engine/gl/textures.h"
#include "platform/message_box.h"
#include "resources/resources.h"

namespace {

// Both formats store their header fields little-endian; these assemble them byte by byte, so host
// byte order and alignment do not matter.
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24); }

bool SizeAllowed(uint64_t w, uint64_t h) {
  // w * h is evaluated only after both sides have passed MaxImageSide, in 64 bits.
  return w <= uint64_t(MaxImageSide) && h <= uint64_t(MaxImageSide) && w * h <= MaxImagePixels;
}

void FlipRows(TImage& img) {
  // Each pass swaps one row from the top with one from the bottom through a buffer of one row; an
  // odd middle row stays in place.
  const size_t row = size_t(img.Width) * size_t(img.Channels);
  std::vector<uint8_t> tmp(row);
  for (int top = 0, bottom = img.Height - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = img.Pixels.data() + size_t(top) * row;
    uint8_t* b = img.Pixels.data() + size_t(bottom) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

TImageFault Fail(TImage& out, TImageFault f) {
  // Resetting the image means a caller never sees a partly decoded picture next to a fault.
  out = TImage{};
  return f;
}

}  // namespace

void SwapRB(uint8_t* Pixels, size_t Count) {
  // Count is in 3-byte pixels, not bytes; this swaps BGR and RGB in place.
  for (size_t i = 0; i < Count; ++i, Pixels += 3) std::swap(Pixels[0], Pixels[2]);
}

void SwapRB32(const uint8_t* Src, uint8_t* Dst) {
  // All four bytes are read before any is written, so Src and Dst may be the same pixel.
  const uint8_t s0 = Src[0], s1 = Src[1], s2 = Src[2], s3 = Src[3];
  Dst[0] = s2;
  Dst[1] = s1;
  Dst[2] = s0;
  Dst[3] = s3;
}

// ---- BMP: 24-bit uncompressed, rows padded to 4 bytes, bottom-up (or top-down for a negative height).
TImageFault DecodeBmp(const uint8_t* Data, size_t Size, TImage& Out) {
  Out = TImage{};
  // The 14-byte file header plus the 40-byte information header must be present before any field
  // is read.
  if (!Data || Size < 14 + 40) return Fail(Out, TImageFault::Truncated);
  const uint32_t dataOffset = Get32(Data + 10);
  const uint32_t infoSize = Get32(Data + 14);
  const int32_t width = int32_t(Get32(Data + 18));
  const int32_t height = int32_t(Get32(Data + 22));
  const uint16_t bits = Get16(Data + 28);
  const uint32_t compression = Get32(Data + 30);
  const uint32_t colorsUsed = Get32(Data + 46);
  if (infoSize < 40 || bits != 24 || compression != 0) return Fail(Out, TImageFault::Unsupported);
  if (width <= 0 || height == 0 || height == INT32_MIN) return Fail(Out, TImageFault::Unsupported);
  const bool topDown = height < 0;
  // Both sides go to 64 bits before SizeAllowed; a negative height only marks row order.
  const uint64_t w = uint64_t(width), h = uint64_t(topDown ? -int64_t(height) : int64_t(height));
  if (!SizeAllowed(w, h)) return Fail(Out, TImageFault::TooLarge);

  // The palette follows the information header; a 24-bit picture does not use it.
  const uint64_t paletteEnd = 14 + uint64_t(infoSize) + uint64_t(colorsUsed) * 4;
  // A header running past the data is reported as Truncated before the palette test, so it is
  // never taken for a short palette.
  if (14 + uint64_t(infoSize) > Size) return Fail(Out, TImageFault::Truncated);
  if (paletteEnd > Size) return Fail(Out, TImageFault::PaletteShort);

  // Pixels start at the header's data offset when it is plausible, else right after the palette.
  uint64_t start = dataOffset >= paletteEnd && dataOffset < Size ? dataOffset : paletteEnd;
  // Each row is padded to a multiple of 4 bytes: a width of 5 needs 15 bytes per row, so the
  // stride is 16.
  const uint64_t stride = (w * 3 + 3) & ~uint64_t(3);
  // With w = 5 and h = 3, this needs 16·2 + 15 = 47 bytes. h is at least 1 here, so h - 1 never
  // wraps.
  const uint64_t need = stride * (h - 1) + w * 3;  // the last row may lack its padding
  if (start + need > Size) return Fail(Out, TImageFault::Truncated);

  Out.Width = int(w);
  Out.Height = int(h);
  Out.Channels = 3;
  Out.Pixels.resize(size_t(w * h * 3));
  for (uint64_t y = 0; y < h; ++y) {
    // A bottom-up file already has the order of the output; a top-down file is read from its last
    // row backwards.
    const uint64_t fileRow = topDown ? h - 1 - y : y;  // output row 0 is the bottom row
    const uint8_t* in = Data + start + fileRow * stride;
    uint8_t* dst = Out.Pixels.data() + y * w * 3;
    std::memcpy(dst, in, size_t(w * 3));
    // BMP stores each pixel as B, G, R.
    SwapRB(dst, size_t(w));
  }
  return TImageFault::None;
}

// ---- Targa: raw (2) or run-length encoded (10), 24 or 32 bits, ID field skipped, origin bit honoured.
TImageFault DecodeTga(const uint8_t* Data, size_t Size, TImage& Out) {
  Out = TImage{};
  if (!Data || Size < 18) return Fail(Out, TImageFault::Truncated);
  const uint8_t idLength = Data[0], mapType = Data[1], imageType = Data[2];
  // Width and height are 16-bit fields, so SizeAllowed only has to enforce the engine's limits.
  const uint64_t w = Get16(Data + 12), h = Get16(Data + 14);
  const uint8_t bits = Data[16], descriptor = Data[17];
  if (imageType != 2 && imageType != 10) return Fail(Out, TImageFault::BadType);
  if (mapType != 0) return Fail(Out, TImageFault::ColorMapped);
  if (bits != 24 && bits != 32) return Fail(Out, TImageFault::BadDepth);
  if (w == 0 || h == 0) return Fail(Out, TImageFault::Unsupported);
  if (!SizeAllowed(w, h)) return Fail(Out, TImageFault::TooLarge);

  const size_t bpp = bits / 8;
  const uint64_t pixels = w * h;
  // With no colour map, the pixels start right after the 18-byte header and the ID field.
  const uint64_t start = 18 + uint64_t(idLength);
  if (start > Size) return Fail(Out, TImageFault::Truncated);
  const uint8_t* in = Data + start;
  const uint64_t avail = Size - start;

  if (imageType == 2) {
    // Raw data must hold every pixel; anything shorter is refused before any output is allocated.
    if (pixels * bpp > avail) return Fail(Out, TImageFault::Truncated);
  } else if (pixels > avail * 128) {
    // A packet of at least one byte yields at most 128 pixels: the data cannot fill the picture.
    return Fail(Out, TImageFault::Truncated);
  }

  Out.Width = int(w);
  Out.Height = int(h);
  Out.Channels = int(bpp);
  Out.Pixels.resize(size_t(pixels * bpp));
  uint8_t* dst = Out.Pixels.data();
  // Targa pixels are B, G, R (, A); this writes R, G, B (, A).
  auto put = [bpp](const uint8_t* src, uint8_t* d) {
    d[0] = src[2];
    d[1] = src[1];
    d[2] = src[0];
    if (bpp == 4) d[3] = src[3];
  };

  if (imageType == 2) {
    for (uint64_t i = 0; i < pixels; ++i) put(in + i * bpp, dst + i * bpp);
  } else {
    uint64_t pos = 0, n = 0;
    while (n < pixels) {
      if (pos >= avail) return Fail(Out, TImageFault::Truncated);
      const uint8_t packet = in[pos++];
      // A run that reaches past the picture is cut at its end.
      if (packet < 128) {
        // A raw packet's low seven bits plus 1 give its number of literal pixels. Only the pixels
        // still needed are copied and checked against the data, but pos skips the whole packet.
        const uint64_t count = std::min<uint64_t>(packet + 1u, pixels - n);
        if (pos + count * bpp > avail) return Fail(Out, TImageFault::Truncated);
        for (uint64_t k = 0; k < count; ++k, ++n) put(in + pos + k * bpp, dst + n * bpp);
        pos += (packet + 1u) * bpp;
      } else {
        // A run packet repeats one pixel (packet - 127) times, so 0x83 gives 4 copies. Only the
        // pixel value itself has to lie inside the data.
        const uint64_t count = std::min<uint64_t>(packet - 127u, pixels - n);
        if (pos + bpp > avail) return Fail(Out, TImageFault::Truncated);
        for (uint64_t k = 0; k < count; ++k, ++n) put(in + pos, dst + n * bpp);
        pos += bpp;
      }
    }
  }
  // Bit 5 of the descriptor: the first row in the file is the top row.
  if (descriptor & 0x20) FlipRows(Out);
  return TImageFault::None;
}

// ---- JPEG through TurboJPEG, whose errors come back as return codes (the process never exits).
namespace {
// The frame marker (SOF0..SOF15) met walking the marker segments from SOI as libjpeg does; 0 when
// the walk meets a scan, the end or anything it does not know first.
uint8_t JpegFrameMarker(const uint8_t* Data, size_t Size) {
  // Anything not starting with the SOI marker FF D8 has no frame marker.
  if (Size < 4 || Data[0] != 0xFF || Data[1] != 0xD8) return 0;
  size_t p = 2;
  while (p + 2 <= Size && Data[p] == 0xFF) {
    const uint8_t m = Data[p + 1];
    if (m == 0xFF) {  // fill byte
      ++p;
      continue;
    }
    p += 2;
    // C4, C8 and CC fall in the SOF range but are the DHT, JPG and DAC markers, so they are
    // skipped as ordinary segments.
    if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) return m;
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) continue;  // no segment follows
    // A stuffed zero, a second SOI, EOI or the start of a scan ends the walk; so does a length
    // field cut off by the end of the data.
    if (m == 0x00 || m == 0xD8 || m == 0xD9 || m == 0xDA || p + 2 > Size) return 0;
    const size_t length = size_t(Data[p]) << 8 | Data[p + 1];
    if (length < 2) return 0;
    // The length counts its own two bytes, and p sits on the length field, so this lands on the
    // next marker.
    p += length;
  }
  return 0;
}
}  // namespace

bool JpegCanHoldPixels(const uint8_t* Data, size_t Size, int Width, int Height) {
  if (!Data || Width <= 0 || Height <= 0) return false;
  const uint8_t frame = JpegFrameMarker(Data, Size);
  // The bound below is only applied to Huffman frames. A walk that found no frame (0) is still
  // checked.
  if (frame >= 0xC9) return true;  // SOF9 and up: arithmetic coding
  // At least one bit is demanded per 32×32 pixel area. A 640×480 picture has 20·15 = 300 areas, so
  // it needs at least 38 bytes.
  const uint64_t blocks = (uint64_t(Width) + 31) / 32 * ((uint64_t(Height) + 31) / 32);
  return uint64_t(Size) * 8 >= blocks;
}

TImageFault DecodeJpeg(const uint8_t* Data, size_t Size, TImage& Out) {
  Out = TImage{};
  if (!Data || Size == 0) return Fail(Out, TImageFault::Truncated);
  // A handle is made per call, and tjDestroy below releases it on every path that follows.
  tjhandle tj = tjInitDecompress();
  if (!tj) return Fail(Out, TImageFault::Unsupported);
  int w = 0, h = 0, subsamp = 0, colorspace = 0;
  TImageFault fault = TImageFault::None;
  // Only the header is parsed here, so the size and data checks run before any pixel buffer is
  // allocated.
  if (tjDecompressHeader3(tj, Data, static_cast<unsigned long>(Size), &w, &h, &subsamp, &colorspace) != 0 ||
      w <= 0 || h <= 0) {
    fault = TImageFault::Unsupported;
  } else if (!SizeAllowed(uint64_t(w), uint64_t(h))) {
    fault = TImageFault::TooLarge;
  } else if (!JpegCanHoldPixels(Data, Size, w, h)) {
    fault = TImageFault::Truncated;
  } else {
    Out.Width = w;
    Out.Height = h;
    Out.Channels = 4;
    Out.Pixels.resize(size_t(w) * size_t(h) * 4);
    // Bottom row first; warnings (a cut-off file, corrupt data) count as failures.
    if (tjDecompress2(tj, Data, static_cast<unsigned long>(Size), Out.Pixels.data(), w, 0, h, TJPF_RGBA,
                      TJFLAG_BOTTOMUP | TJFLAG_STOPONWARNING | TJFLAG_LIMITSCANS) != 0)
      fault = TImageFault::Unsupported;
  }
  tjDestroy(tj);
  if (fault != TImageFault::None) return Fail(Out, fault);
  return TImageFault::None;
}

// Everything from the first dot is dropped: "wood.old.bmp" gives "wood".
std::string TextureResourceName(const std::string& FileName) { return FileName.substr(0, FileName.find('.')); }

// Generates a texture name and leaves it bound, with linear filtering and modulate mode. Null
// pixels or a non-positive size yield a name with no image.
GLuint CreateTexture(int Width, int Height, GLenum Format, const void* Pixels) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  if (Pixels && Width > 0 && Height > 0) {
    GLint oldAlign = 4;
    // Rows of 3-byte pixels are tightly packed, so alignment 1 is set for the upload. The previous
    // value (4 from SetFixedGlState) is restored afterwards.
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &oldAlign);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);  // packed rows
    if (Format == GL_RGBA)
      gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Pixels);
    else
      gluBuild2DMipmaps(GL_TEXTURE_2D, 3, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, Pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, oldAlign);
  }
  return tex;
}

// Folds the input-file faults into three outcomes; any fault not listed here becomes Failed.
TImageRead ReadImageFile(const std::string& name, std::vector<uint8_t>& bytes) {
  bytes.clear();
  TInputFault fault;
  if (ReadInputFile(name, MaxImageFileBytes, bytes, &fault)) return TImageRead::Ok;
  switch (fault.Kind) {
    case TInputFault::Missing: return TImageRead::Missing;
    case TInputFault::Folder:
    case TInputFault::NotRegular:
    case TInputFault::CannotOpen: return TImageRead::CannotOpen;
    default: return TImageRead::Failed;
  }
}

namespace {

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Resources are typed by their extension: the BMP loader finds NAME.bmp, the JPEG loaders NAME.jpg.
TResource FindTyped(const std::string& fileName, const char* ext) {
  // For example, "Wall.BMP" with ".bmp" looks up the resource "Wall.bmp".
  return FindResource(TextureResourceName(fileName) + ext);
}

bool Upload(const TImage& img, GLuint& Texture) {
  // Texture is overwritten on every call; this returns true whatever OpenGL did.
  Texture = CreateTexture(img.Width, img.Height, img.Channels == 4 ? GL_RGBA : GL_RGB, img.Pixels.data());
  return true;
}

// JPEG source shared by both JPEG loaders; on failure the message is shown and false returned.
bool DecodeJpegSource(const std::string& FileName, bool LoadFromResource, TImage& img, const std::string& Name) {
  if (LoadFromResource) {
    TResource r = FindTyped(FileName, ".jpg");
    if (!r) {
      ShowMessageBox("File not found in resource - " + Name, "JPG Texture");
      return false;
    }
    if (DecodeJpeg(r.Data, r.Size, img) != TImageFault::None) {
      ShowMessageBox("Couldn't load JPG Resource - " + Quoted(Name), "BMP Unit");
      return false;
    }
    return true;
  }
  // From a file, a read failure and a decode failure give the same message.
  std::vector<uint8_t> bytes;
  if (ReadImageFile(FileName, bytes) != TImageRead::Ok ||
      DecodeJpeg(bytes.data(), bytes.size(), img) != TImageFault::None) {
    ShowMessageBox("Couldn't load JPG - " + Quoted(Name), "BMP Unit");
    return false;
  }
  return true;
}

// The loaders below name the file as Name gives it in their messages.
bool LoadBmp(const std::string& FileName, const std::string& Name, GLuint& Texture, bool LoadFromResource) {
  TImage img;
  if (LoadFromResource) {
    TResource r = FindTyped(FileName, ".bmp");
    if (!r) {
      ShowMessageBox("File not found in resource - " + Name, "BMP Texture");
      return false;
    }
    if (DecodeBmp(r.Data, r.Size, img) != TImageFault::None) {
      ShowMessageBox("Unable to read from resource - " + Name, "BMP Unit");
      return false;
    }
    return Upload(img, Texture);
  }
  std::vector<uint8_t> bytes;
  const TImageRead read = ReadImageFile(FileName, bytes);
  // A file that exists but could not be read becomes Truncated, and so reports "Error reading
  // bitmap data".
  if (read == TImageRead::Missing || read == TImageRead::CannotOpen) {
    ShowMessageBox("Error opening " + Name, "BMP Unit");
    return false;
  }
  const TImageFault fault = read == TImageRead::Ok ? DecodeBmp(bytes.data(), bytes.size(), img) : TImageFault::Truncated;
  if (fault == TImageFault::PaletteShort) {
    ShowMessageBox("Error reading palette", "BMP Unit");
    return false;
  }
  if (fault != TImageFault::None) {
    ShowMessageBox("Error reading bitmap data", "BMP Unit");
    return false;
  }
  return Upload(img, Texture);
}

bool LoadJpg(const std::string& FileName, const std::string& Name, GLuint& Texture, bool LoadFromResource) {
  TImage img;
  if (!DecodeJpegSource(FileName, LoadFromResource, img, Name)) return false;
  return Upload(img, Texture);
}

bool LoadTga(const std::string& FileName, const std::string& Name, GLuint& Texture, bool LoadFromResource) {
  TImage img;
  // The bytes are declared outside the branch because data points into them until DecodeTga has
  // finished.
  std::vector<uint8_t> bytes;
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (LoadFromResource) {
    TResource r = FindTyped(FileName, ".tga");
    if (!r) {
      ShowMessageBox("File not found in resource - " + Name, "TGA Texture");
      return false;
    }
    data = r.Data;
    size = r.Size;
  } else {
    const TImageRead read = ReadImageFile(FileName, bytes);
    if (read == TImageRead::Missing) {
      ShowMessageBox("File not found  - " + Name, "TGA Texture");
      return false;
    }
    if (read != TImageRead::Ok) {
      ShowMessageBox("Couldn't read file " + Quoted(Name) + ".", "TGA File Error");
      return false;
    }
    data = bytes.data();
    size = bytes.size();
  }
  // Type, colour map and depth faults get their own messages; every other fault gets the generic
  // read message for its source.
  switch (DecodeTga(data, size, img)) {
    case TImageFault::None:
      return Upload(img, Texture);
    case TImageFault::BadType:
      ShowMessageBox("Couldn't load " + Quoted(Name) + ". Only 24 and 32bit TGA supported.", "TGA File Error");
      return false;
    case TImageFault::ColorMapped:
      ShowMessageBox("Couldn't load " + Quoted(Name) + ". Colormapped TGA files not supported.", "TGA File Error");
      return false;
    case TImageFault::BadDepth:
      ShowMessageBox("Couldn't load " + Quoted(Name) + ". Only 24 and 32 bit TGA files supported.", "TGA File Error");
      return false;
    default:
      if (LoadFromResource)
        ShowMessageBox("Unable to read from resource - " + Name, "BMP Unit");
      else
        ShowMessageBox("Couldn't read file " + Quoted(Name) + ".", "TGA File Error");
      return false;
  }
}

bool Load(const std::string& FileName, const std::string& Name, GLuint& Texture, bool LoadFromResource) {
  // A name shorter than four characters, or with an extension other than .bmp, .jpg or .tga,
  // returns false without any message.
  if (FileName.size() < 4) return false;
  std::string ext = FileName.substr(FileName.size() - 4);
  // Upper-casing the extension makes "photo.Jpg" load the same as "photo.JPG".
  for (char& c : ext) c = char(std::toupper(static_cast<unsigned char>(c)));
  if (ext == ".BMP") return LoadBmp(FileName, Name, Texture, LoadFromResource);
  if (ext == ".JPG") return LoadJpg(FileName, Name, Texture, LoadFromResource);
  if (ext == ".TGA") return LoadTga(FileName, Name, Texture, LoadFromResource);
  return false;
}

}  // namespace

bool LoadTexture(const std::string& FileName, GLuint& Texture, bool LoadFromResource) {
  // Messages name the file by FileName itself.
  return Load(FileName, FileName, Texture, LoadFromResource);
}

bool LoadTextureFile(const std::string& FileName, const std::string& Name, GLuint& Texture) {
  // This always reads from the file system, and messages use the separate Name.
  return Load(FileName, Name, Texture, false);
}

bool LoadBMPTexture(const std::string& FileName, GLuint& Texture, bool LoadFromResource) {
  return LoadBmp(FileName, FileName, Texture, LoadFromResource);
}

bool LoadJPGTexture(const std::string& FileName, GLuint& Texture, bool LoadFromResource) {
  return LoadJpg(FileName, FileName, Texture, LoadFromResource);
}

bool JpgResourceTexture(const std::string& FileName, GLuint& Texture, bool LoadFromResource) {
  TImage img;
  if (!DecodeJpegSource(FileName, LoadFromResource, img, FileName)) return false;
  // This upload goes through TextureFromBuffer instead of CreateTexture; the format is GL_RGBA
  // because DecodeJpeg always gives 4 channels.
  Texture = TextureFromBuffer(img.Width, img.Height, GL_RGBA, img.Pixels.data());
  return true;
}

// The extension of FileName is not checked; the bytes are always decoded as Targa.
bool LoadTGATexture(const std::string& FileName, GLuint& Texture, bool LoadFromResource) {
  return LoadTga(FileName, FileName, Texture, LoadFromResource);
}
