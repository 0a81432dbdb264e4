#pragma once
// Picture files and Base64-embedded pictures of the library editor, through QImage.
#include <QImage>
#include <cstdint>
#include <string>
#include <vector>

#include "base/bitmap.h"

// Loads a ".bmp", ".png", ".jpg", ".jpeg" or ".gif" file (by its lower-cased extension) into a 24-bit
// image; transparent parts end up on white. False, with `bmp` unchanged, when the file is missing, the
// extension is another one or the file is no readable picture of that kind, or is far too short for
// the size its header declares (refused before memory is taken for the pixels).
bool LoadImageFile(const std::string& fileName, QImage& bmp);

// Decodes Base64 lines (CR LF, LF or CR separated) and loads the picture they hold. False, with
// `graphic` unchanged, for empty text or bytes that are no picture.
bool LoadGraphicFromBase64(const std::string& text, QImage& graphic);

// The picture as PNG in Base64 lines of 76 characters, each followed by CR LF. False, with `text`
// unchanged, when the picture cannot be encoded (a null image).
bool SaveGraphicToBase64(const QImage& graphic, std::string& text);

// A 24-bit copy of a picture; transparent parts end up on white, as on a fresh bitmap.
QImage ToRgb24(const QImage& img);
// Between pictures and plain bitmaps (blue, green, red bytes, top row first).
TBitmap24 ToBitmap24(const QImage& img);
QImage FromBitmap24(const TBitmap24& bmp);

// A picture's PNG file bytes; empty when it cannot be encoded.
std::vector<uint8_t> EncodePng(const QImage& img);
// Decodes PNG file bytes; a null image when they are no readable PNG, or are too short for the size
// their header declares (refused before memory is taken for the pixels).
QImage DecodePng(const std::vector<uint8_t>& png);
