#pragma once
// The plain model of a project file: every record of a ".kvp" file as plain values, checked and
// corrected, before anything of it reaches the scene. The reader fills it from the XML, the writer
// turns it into XML, and the scene bridge (project_scene.h) moves it into and out of the scene.
// Nothing here needs OpenGL or Qt.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/gl/types.h"
#include "engine/model/project_info.h"
#include "engine/model/records.h"

struct TPrjCamera {
  TVertex Position;    // the camera's eye
  double Yaw = 0.0;    // heading, degrees
  double Pitch = 0.0;  // degrees
  bool Light = true;   // the camera light is on
};

struct TPrjFloor {
  uint16_t Id = 0;
  std::string Name, Description;
  TVertex Position;
  int32_t Width = 0, Height = 0;
  uint8_t TextureId = 0;
  uint8_t ColorId = 0;
};

struct TPrjPort {
  std::string Name;
  bool Connected = false;  // written for the other program; recomputed from the wires
  bool ShowArrow = false;
  uint8_t FaceId = 0;
  uint8_t PosId = 0;
};

// A device, node, light or display. Only the fields of its kind are meaningful.
struct TPrjObject {
  TKnd Kind = KndNone;  // KndDevice, KndNode, KndLight or KndDisplay
  uint16_t Id = 0;
  TVertex Position;
  double Radius = 0.0;
  uint32_t UID = 0;
  uint8_t Rotation = 0;  // device texture quarter turns 0..3
  std::string Name, Description;
  uint16_t FloorId = 0;
  uint8_t ColorId = 0;
  // Node
  bool Concealable = true;
  // Device and node: ports in port-list order (a Ports element was present when HasPorts).
  bool HasPorts = false;
  std::vector<TPrjPort> Ports;
  // Display
  TDisKnd DisKind = DisKndBlank;
  double Angle = 180.0;
  bool SelfIlluminated = false;
  std::string VideoFile, StillFile;
  bool AutoPlay = false, LoopedPlay = false;
  // Light
  bool Active = false;
  float Intensity = 0.6f;
  double Height = 250.0;
};

struct TPrjWireEnd {
  bool Present = false;  // the wire has this end
  uint16_t ObjId = 0;
  uint8_t FaceId = 0;
  uint8_t PosId = 0;
};

struct TPrjWire {
  uint16_t Id = 0;
  uint8_t ColorId = 0;
  uint8_t TypeId = 0;
  bool ReversePath = false;
  TPrjWireEnd Port1, Port2;
};

struct TPrjLink {
  uint16_t Id = 0;
  uint8_t ColorId = 0;
  uint8_t TypeId = 0;
  uint16_t ObjId1 = 0, ObjId2 = 0;
};

// A way point of the camera route.
struct TPrjPoint {
  TVertex Src, Dst;
  double AngH = 0.0, AngV = 0.0;
  uint32_t Delay = 0;  // milliseconds
  std::string Script;
};

struct TProjectModel {
  // Metadata: dates and the six texts.
  TProjectInfo Info;
  TPrjCamera Camera;
  bool HasCamera = false;  // a Camera element was read (else the camera keeps the default set-up)
  bool ShowNodes = true;
  std::vector<TPrjFloor> Floors;
  std::vector<TPrjObject> Objects;  // in object-list order, all four kinds
  std::vector<TPrjWire> Wires;
  std::vector<TPrjLink> Links;
  std::vector<TPrjPoint> Route;
};

// Checked ranges of the scene.
inline constexpr int MaxColorId = 6;          // colour presets 0..6
inline constexpr int MaxLineStyle = 4;        // wire and link styles 0..4
inline constexpr double MaxObjectRadius = WorldLimit;
