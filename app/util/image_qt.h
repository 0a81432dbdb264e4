#pragma once
// Picture files and Base64-embedded pictures of the library editor, through QImage.
#include <QImage>
#include <string>

// Loads a ".bmp", ".png", ".jpg", ".jpeg" or ".gif" file (by its lower-cased extension) into a 24-bit
// image; transparent parts end up on white. False, with `bmp` unchanged, when the file is missing, the
// extension is another one or the file is no readable picture of that kind.
bool LoadImageFile(const std::string& fileName, QImage& bmp);

// Decodes Base64 lines (CR LF, LF or CR separated) and loads the picture they hold. False, with
// `graphic` unchanged, for empty text or bytes that are no picture.
bool LoadGraphicFromBase64(const std::string& text, QImage& graphic);

// The picture as PNG in Base64 lines of 76 characters, each followed by CR LF. False, with `text`
// unchanged, when the picture cannot be encoded (a null image).
bool SaveGraphicToBase64(const QImage& graphic, std::string& text);
