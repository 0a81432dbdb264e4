#pragma once
// Small video clips made by the tests themselves with the FFmpeg libraries.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TClipParams {
  int Width = 64;
  int Height = 48;
  int RateNum = 25;  // frames per second as a fraction
  int RateDen = 1;
  int Frames = 10;
  const char* Container = "avi";  // an FFmpeg muxer name
  // Paints picture `Index` top row first in red, green, blue (Width * 3 bytes a row). Grey when unset.
  std::function<void(int Index, uint8_t* Rgb)> Paint;
};

// Writes an MPEG-4 clip; false with the reason in Why when FFmpeg refuses.
bool MakeClip(const std::string& Path, const TClipParams& Params, std::string* Why = nullptr);

// A one-second 8 kHz mono WAV file: sound only.
bool MakeAudioOnlyFile(const std::string& Path);

// A raw MJPEG stream: one baseline JPEG per picture, of the given sizes, each a flat colour.
bool MakeMjpegWithSizes(const std::string& Path, const std::vector<std::pair<int, int>>& Sizes);

// Fills a picture top half red, bottom half blue (Width * 3 bytes a row).
void PaintRedOverBlue(uint8_t* Rgb, int Width, int Height);
