#pragma once
// Textures from BMP, JPEG and Targa images, read from files or from the embedded resources.
// Decoding is kept apart from the upload, so the decoders run (and are fuzzed) without OpenGL.
// The loaders report their failures in plain message boxes and return false.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gl/gl.h"

// Limits for pictures from outside: anything larger is refused before memory is taken for it.
constexpr int MaxImageSide = 16384;
constexpr uint64_t MaxImagePixels = 40'000'000;
constexpr uint64_t MaxImageFileBytes = 256ull << 20;

// A decoded picture: rows bottom first (as OpenGL counts), packed without padding,
// Channels bytes per pixel: 3 red, green, blue or 4 red, green, blue, alpha.
struct TImage {
  int Width = 0;
  int Height = 0;
  int Channels = 0;
  std::vector<uint8_t> Pixels;
};

enum class TImageFault {
  None,
  Truncated,     // the data end before the header, palette or pixels they announce
  PaletteShort,  // BMP: fewer palette bytes than the colours-used field asks for
  BadType,       // Targa: image type other than 2 (raw) or 10 (run-length encoded)
  ColorMapped,   // Targa: colour-map type other than 0
  BadDepth,      // Targa: not 24 or 32 bits per pixel
  Unsupported,   // BMP other than 24-bit uncompressed, empty sizes, a JPEG the decoder refuses
  TooLarge,      // beyond MaxImageSide or MaxImagePixels
};

// Pure decoders: bytes in, picture or fault out (Out is left empty on a fault).
TImageFault DecodeBmp(const uint8_t* Data, size_t Size, TImage& Out);   // RGB
TImageFault DecodeTga(const uint8_t* Data, size_t Size, TImage& Out);   // RGB for 24 bits, RGBA for 32
TImageFault DecodeJpeg(const uint8_t* Data, size_t Size, TImage& Out);  // RGBA, alpha 255

// Whether a JPEG of Size bytes can hold the Width x Height pixels its header declares; checked
// before memory is taken for them. Huffman-coded data spend at least one bit on each 8 x 8 block of
// a component they code, and a component has at least one block per 32 x 32 pixels (sampling
// factors reach 4): a file shorter than that is cut off or forged. Arithmetic coding has no such
// floor (the decoder reads zeros past the data, so a flat picture of any size fits in 100 bytes).
bool JpegCanHoldPixels(const uint8_t* Data, size_t Size, int Width, int Height);

// Exchanges the first and third byte of each of Count 3-byte pixels in place.
void SwapRB(uint8_t* Pixels, size_t Count);
// Copies one 4-byte pixel with its first and third byte exchanged.
void SwapRB32(const uint8_t* Src, uint8_t* Dst);

// The resource a texture file name stands for: the name up to its first '.'.
std::string TextureResourceName(const std::string& FileName);

// Reads a picture file whole, refusing one larger than MaxImageFileBytes (Failed) before reading it.
enum class TImageRead { Ok, Missing, CannotOpen, Failed };
TImageRead ReadImageFile(const std::string& FileName, std::vector<uint8_t>& Bytes);

// A new texture (left bound) with mipmaps, linear filtering, environment mode GL_MODULATE.
// Format GL_RGBA takes 4 bytes per pixel, anything else 3; rows bottom first, packed.
GLuint CreateTexture(int Width, int Height, GLenum Format, const void* Pixels);

// All loaders: true when Texture holds a new texture; on false Texture is unchanged and the user
// has been told why (except LoadTexture with a name it does not know).
bool LoadTexture(const std::string& FileName, GLuint& Texture, bool LoadFromResource);  // by extension
bool LoadBMPTexture(const std::string& FileName, GLuint& Texture, bool LoadFromResource);
bool LoadJPGTexture(const std::string& FileName, GLuint& Texture, bool LoadFromResource);
bool LoadTGATexture(const std::string& FileName, GLuint& Texture, bool LoadFromResource);
// LoadTexture of a file whose messages name it as Name: a file the project names relative to its
// folder is read from its full path but named as the project gives it.
bool LoadTextureFile(const std::string& FileName, const std::string& Name, GLuint& Texture);
// The JPEG loader that builds with TextureFromBuffer (repeating, mipmapped): the floor textures.
bool JpgResourceTexture(const std::string& FileName, GLuint& Texture, bool LoadFromResource);
