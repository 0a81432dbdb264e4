#pragma once
// Reads a video file back with the FFmpeg libraries, as a player would, for the recorder's tests.
#include <cstdint>
#include <string>
#include <vector>

struct TAviProbe {
  bool Ok = false;
  std::string Error;
  std::string Format;        // the demuxer's name ("avi")
  int Streams = 0;
  int VideoStreams = 0;
  std::string Codec;         // of the first video stream ("mpeg4")
  uint32_t Tag = 0;          // its FOURCC
  int RateNum = 0, RateDen = 0;  // frames per second as a fraction
  int Width = 0, Height = 0;
  int Packets = 0;           // frames stored
  std::vector<int> KeyFrames;  // indices of the packets marked as key frames
  int Decoded = 0;           // pictures the decoder gave back
  std::vector<uint8_t> First;  // the first picture, top row first, red, green, blue
  std::vector<double> CentreLuma;  // of each picture in order: the mean luma (Y, 16..235) around its centre
};

TAviProbe ProbeAvi(const std::string& Path);

// Mean red, green and blue of a square of side 2r+1 around (x, y) of a picture (y from the top).
struct TRgbMean {
  double R = 0, G = 0, B = 0;
};
TRgbMean MeanOf(const std::vector<uint8_t>& Rgb, int Width, int x, int y, int r);
