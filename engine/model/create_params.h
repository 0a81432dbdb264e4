#pragma once
// TCreateParams: the values of the create panels that the scene reads at the moment a click on a
// floor creates a device, node, light or display. The shell fills one from its panels when the
// scene asks (cWork::Shell.CreateParams); the defaults are what the panels show on entering their
// create modes, and the fallbacks of the two number fields whose text is no number.
#include <cstdint>
#include <string>

#include "engine/model/records.h"  // TDisKnd

struct TCreateParams {
  std::string DevName;
  std::string DevDesc;
  uint32_t DevUID = 0;          // library id * 65536 + type id; 0 when no type is chosen
  uint8_t DevColorId = 0;       // colour preset
  uint8_t DevTexRot = 0;        // quarter turns of the texture
  uint8_t NodeColorId = 0;
  std::string NodeLabel;
  bool NodeConcealable = true;
  uint8_t LightColorId = 6;     // White
  bool LightActive = true;
  float LightIntensity = 0.6f;  // level position / level maximum
  double LightHeight = 250.0;   // also when the panel's text is no number
  TDisKnd DisKind = DisKndBlank;
  std::string DisPictureFile;
  std::string DisVideoFile;
  double DisAngle = 0.0;        // degrees; also when the panel's text is no number
  bool DisSelfIllum = false;
  std::string DisName;
  std::string DisDesc;
  bool DisAutoPlay = false;
  bool DisLoopedPlay = false;
};
