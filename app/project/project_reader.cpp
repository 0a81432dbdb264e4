// The project reader: file, inflate, XML, values. The element and attribute names, defaults and
// value forms are those the writer uses (project_writer.cpp); files of the other program follow
// the same layout. Sections are handled by name in a fixed order (camera, parameters, floors,
// objects, wires, links, route) whatever their order in the file, so that wires and links always
// find the objects they name.
#include "app/project/project_reader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>

#include "base/input_file.h"
#include "base/iso8601.h"
#include "base/text_utils.h"
#include "base/zstream.h"
#include "engine/model/work.h"  // MaxFloorSide

namespace {

// A value that cannot be converted ends the reading; the text says which and where.
struct TConvertError {
  std::string Text;
};

// Where a value sits, for messages: "Object 3" (counted from 1 within its section).
struct TWhere {
  const char* Record;
  size_t Index;
};

std::string Shown(std::string_view v) {
  std::string s;
  for (char c : v) {
    if (s.size() >= 40) {
      s += "...";
      break;
    }
    s += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
  }
  return s;
}

[[noreturn]] void Fail(std::string_view value, const char* what, const char* field, const TWhere& w) {
  std::string where = w.Record;
  if (w.Index > 0) where += " " + std::to_string(w.Index);
  throw TConvertError{"\"" + Shown(value) + "\" is not " + what + " (" + where + ", " + field + ")"};
}

std::string_view Trimmed(const char* s) {
  std::string_view v(s);
  while (!v.empty() && static_cast<unsigned char>(v.front()) <= ' ') v.remove_prefix(1);
  while (!v.empty() && static_cast<unsigned char>(v.back()) <= ' ') v.remove_suffix(1);
  return v;
}

// A finite number with '.' as the decimal separator: optional sign, digits, exponent.
bool ParseFloat(std::string_view v, double& out) {
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty() || v.front() == '+') return false;
  double d = 0.0;
  const char* end = v.data() + v.size();
  const auto [ptr, ec] = std::from_chars(v.data(), end, d, std::chars_format::general);
  if (ec != std::errc() || ptr != end || !std::isfinite(d)) return false;
  out = d;
  return true;
}

bool ParseInt(std::string_view v, int64_t& out) {
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty() || v.front() == '+') return false;
  int64_t i = 0;
  const char* end = v.data() + v.size();
  const auto [ptr, ec] = std::from_chars(v.data(), end, i);
  if (ec != std::errc() || ptr != end) return false;
  out = i;
  return true;
}

bool EqualsNoCase(std::string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    char c = a[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != b[i]) return false;
  }
  return i == a.size() && b[i] == 0;
}

// Values of one element: attributes and the texts of its child elements, each with a default for
// when it is absent. A value that is present must convert.
class TValues {
 public:
  TValues(pugi::xml_node node, TWhere where) : FNode(node), FWhere(where) {}

  // nullptr when absent.
  const char* Attr(const char* name) const {
    const pugi::xml_attribute a = FNode.attribute(name);
    return a ? a.value() : nullptr;
  }
  const char* Child(const char* name) const {
    const pugi::xml_node c = FNode.child(name);
    return c ? c.text().get() : nullptr;
  }

  std::string Text(const char* raw, const std::string& def = {}) const { return raw ? std::string(raw) : def; }

  double Float(const char* raw, const char* field, double def) const {
    if (!raw) return def;
    double d = 0.0;
    if (!ParseFloat(Trimmed(raw), d)) Fail(raw, "a number", field, FWhere);
    return d;
  }
  int64_t Int(const char* raw, const char* field, int64_t def) const {
    if (!raw) return def;
    int64_t i = 0;
    if (!ParseInt(Trimmed(raw), i)) Fail(raw, "an integer", field, FWhere);
    return i;
  }
  // "true" and "false" in any letter case, or a number (0 is false).
  bool Bool(const char* raw, const char* field, bool def) const {
    if (!raw) return def;
    const std::string_view v = Trimmed(raw);
    if (EqualsNoCase(v, "true")) return true;
    if (EqualsNoCase(v, "false")) return false;
    double d = 0.0;
    if (!ParseFloat(v, d)) Fail(raw, "true or false", field, FWhere);
    return d != 0.0;
  }
  // "X,Y,Z".
  TVertex Vector(const char* raw, const char* field) const {
    if (!raw) return {};
    std::string_view rest = Trimmed(raw);
    double c[3];
    for (int i = 0; i < 3; ++i) {
      const size_t comma = rest.find(',');
      std::string part(rest.substr(0, comma));
      if (!ParseFloat(Trimmed(part.c_str()), c[i])) Fail(raw, "a point X,Y,Z", field, FWhere);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      if (i < 2 && comma == std::string_view::npos) Fail(raw, "a point X,Y,Z", field, FWhere);
    }
    return {c[0], c[1], c[2]};
  }

  const TWhere& Where() const { return FWhere; }

 private:
  pugi::xml_node FNode;
  TWhere FWhere;
};

// Collects corrections; keeps the first MaxWarnings.
class TWarnings {
 public:
  explicit TWarnings(TProjectReadResult& r) : FR(r) {}
  void Add(std::string text) {
    ++FR.WarningCount;
    if (FR.Warnings.size() < MaxWarnings) FR.Warnings.push_back(std::move(text));
  }

 private:
  TProjectReadResult& FR;
};

const char* KindName(TKnd k) {
  switch (k) {
    case KndDevice: return "Device";
    case KndNode: return "Node";
    case KndLight: return "Light";
    case KndDisplay: return "Display";
    default: return "Object";
  }
}

std::string Label(const char* what, const std::string& name, int64_t id) {
  std::string s = what;
  if (!name.empty()) s += " \"" + Shown(name) + "\"";
  s += " (identifier " + std::to_string(id) + ")";
  return s;
}

uint8_t ColorOf(int64_t v, const std::string& label, TWarnings& warn) {
  if (v >= 0 && v <= MaxColorId) return static_cast<uint8_t>(v);
  warn.Add(label + ": colour " + std::to_string(v) + " is not one of the presets; White is used");
  return MaxColorId;
}

// Styles above 4 are drawn as style 1, so they are read as it.
uint8_t StyleOf(int64_t v, const std::string& label, TWarnings& warn) {
  if (v >= 0 && v <= MaxLineStyle) return static_cast<uint8_t>(v);
  warn.Add(label + ": line style " + std::to_string(v) + " is not one of the styles; style 1 is used");
  return 1;
}

// ---- Sections

bool HasChildElement(pugi::xml_node n) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return true;
  return false;
}

void ReadRoot(pugi::xml_node root, TProjectModel& m) {
  const TValues v(root, {"Kvoprj", 0});
  if (const char* c = v.Attr("Created")) IsoToDateTimeZ(c, m.Info.Created);
  if (const char* c = v.Attr("Modified")) IsoToDateTimeZ(c, m.Info.Modified);
  m.Info.Author = v.Text(v.Attr("Author"));
  m.Info.Company = v.Text(v.Attr("Company"));
  m.Info.Title = v.Text(v.Attr("Title"));
  m.Info.Description = v.Text(v.Attr("Description"));
  m.Info.Comments = v.Text(v.Attr("Comments"));
  m.Info.LogoFile = v.Text(v.Attr("LogoFile"));
}

void ReadCamera(pugi::xml_node n, TProjectModel& m) {
  const TValues v(n, {"Camera", 0});
  m.Camera.Position = v.Vector(v.Attr("Position"), "Position");
  m.Camera.Yaw = v.Float(v.Attr("Yaw"), "Yaw", 0.0);
  m.Camera.Pitch = v.Float(v.Attr("Pitch"), "Pitch", 0.0);
  m.Camera.Light = v.Bool(v.Attr("Light"), "Light", true);
  m.HasCamera = true;
}

void ReadParameters(pugi::xml_node n, TProjectModel& m) {
  const TValues v(n, {"Parameters", 0});
  m.ShowNodes = v.Bool(v.Attr("ShowNodes"), "ShowNodes", true);
}

// Identifiers are read wide and checked once all records are in (CheckIds).
struct TRawIds {
  std::vector<int64_t> Floors, Objects, Wires, Links;
};

void ReadFloors(pugi::xml_node section, TProjectModel& m, TRawIds& ids, TWarnings& warn, size_t& index) {
  for (pugi::xml_node n = section.child("Floor"); n; n = n.next_sibling("Floor")) {
    ++index;
    if (!HasChildElement(n)) continue;
    const TValues v(n, {"Floor", index});
    TPrjFloor f;
    const int64_t id = v.Int(v.Attr("Id"), "Id", 0);
    f.Name = v.Text(v.Child("Name"));
    f.Description = v.Text(v.Child("Description"));
    f.Position = v.Vector(v.Child("Position"), "Position");
    const std::string label = Label("Floor", f.Name, id);
    if (const char* size = v.Child("Size")) {
      // Two integers split at the first ",".
      const std::string text(size);
      const size_t comma = text.find(',');
      if (comma == std::string::npos) Fail(size, "a size W,H", "Size", v.Where());
      const std::string w = text.substr(0, comma), h = text.substr(comma + 1);
      int64_t side[2] = {v.Int(w.c_str(), "Size", 0), v.Int(h.c_str(), "Size", 0)};
      for (int64_t& s : side) {
        if (s < 0 || s > MaxFloorSide) {
          warn.Add(label + ": size " + std::to_string(s) + " is limited to 0.." + std::to_string(MaxFloorSide));
          s = s < 0 ? 0 : MaxFloorSide;
        }
      }
      f.Width = static_cast<int32_t>(side[0]);
      f.Height = static_cast<int32_t>(side[1]);
    }
    const int64_t tex = v.Int(v.Child("TextureId"), "TextureId", 0);
    if (tex < 0 || tex >= FloorTexCount) {
      warn.Add(label + ": texture " + std::to_string(tex) + " does not exist; texture 0 is used");
      f.TextureId = 0;
    } else {
      f.TextureId = static_cast<uint8_t>(tex);
    }
    f.ColorId = ColorOf(v.Int(v.Child("ColorId"), "ColorId", 0), label, warn);
    m.Floors.push_back(std::move(f));
    ids.Floors.push_back(id);
  }
}

void ReadPorts(pugi::xml_node ports, TPrjObject& o, const std::string& label, const TWhere& where, TWarnings& warn) {
  const int socks = o.Kind == KndDevice ? DeviceSocksPerFace : NodeSocksPerFace;
  std::array<bool, FaceCount * MaxSocksPerFace> taken{};
  size_t count = 0;
  for (pugi::xml_node n = ports.child("Port"); n && count <= FaceCount * MaxSocksPerFace; n = n.next_sibling("Port"))
    ++count;
  o.Ports.reserve(count);
  for (pugi::xml_node n = ports.child("Port"); n; n = n.next_sibling("Port")) {
    const TValues v(n, where);
    // One walk over the port's attributes (there are hundreds of thousands of ports); the first
    // of a name counts, as a look-up by name would find it.
    const char *name = nullptr, *connected = nullptr, *arrow = nullptr, *faceText = nullptr, *posText = nullptr;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      const char* an = a.name();
      const char** slot = nullptr;
      switch (an[0]) {
        case 'N': slot = std::strcmp(an, "Name") == 0 ? &name : nullptr; break;
        case 'C': slot = std::strcmp(an, "Connected") == 0 ? &connected : nullptr; break;
        case 'S': slot = std::strcmp(an, "ShowArrow") == 0 ? &arrow : nullptr; break;
        case 'F': slot = std::strcmp(an, "FaceId") == 0 ? &faceText : nullptr; break;
        case 'P': slot = std::strcmp(an, "PosId") == 0 ? &posText : nullptr; break;
        default: break;
      }
      if (slot && !*slot) *slot = a.value();
    }
    TPrjPort p;
    p.Name = v.Text(name);
    p.Connected = v.Bool(connected, "Port Connected", false);
    p.ShowArrow = v.Bool(arrow, "Port ShowArrow", false);
    const int64_t face = v.Int(faceText, "Port FaceId", 0);
    const int64_t pos = v.Int(posText, "Port PosId", 0);
    auto at = [&] { return "face " + std::to_string(face) + ", socket " + std::to_string(pos); };
    if (face < 0 || face >= FaceCount || pos < 0 || pos >= socks) {
      warn.Add(label + ": the port on " + at() + " is skipped: there is no such socket");
      continue;
    }
    bool& used = taken[static_cast<size_t>(face * MaxSocksPerFace + pos)];
    if (used) {
      warn.Add(label + ": a second port on " + at() + " is skipped");
      continue;
    }
    used = true;
    p.FaceId = static_cast<uint8_t>(face);
    p.PosId = static_cast<uint8_t>(pos);
    o.Ports.push_back(std::move(p));
  }
}

void ReadObjects(pugi::xml_node section, TProjectModel& m, TRawIds& ids, TWarnings& warn, size_t& index) {
  for (pugi::xml_node n = section.child("Object"); n; n = n.next_sibling("Object")) {
    ++index;
    if (!HasChildElement(n)) continue;
    const TWhere where{"Object", index};
    const TValues v(n, where);
    const int64_t kind = v.Int(v.Attr("Kind"), "Kind", 0);
    const int64_t id = v.Int(v.Attr("Id"), "Id", 0);
    TPrjObject o;
    switch (kind) {
      case KndDevice: o.Kind = KndDevice; break;
      case KndNode: o.Kind = KndNode; break;
      case KndLight: o.Kind = KndLight; break;
      case KndDisplay: o.Kind = KndDisplay; break;
      default:
        warn.Add("Object " + std::to_string(index) + " (identifier " + std::to_string(id) + ") of kind " +
                 std::to_string(kind) + " is skipped: no such kind");
        continue;
    }
    o.Position = v.Vector(v.Child("Position"), "Position");
    // What the scene's create operation of the kind takes; the other values are the kind's own
    // (a light's size and empty names, a display's size and white colour), as the scene would hold them.
    const bool ported = o.Kind == KndDevice || o.Kind == KndNode;
    if (o.Kind != KndLight) o.Name = v.Text(v.Child("Name"));
    if (o.Kind == KndDevice || o.Kind == KndDisplay) o.Description = v.Text(v.Child("Description"));
    const std::string label = Label(KindName(o.Kind), o.Name, id);
    o.Radius = o.Kind == KndLight ? LightSize : DisplaySize;
    if (ported) {
      const double defRadius = o.Kind == KndDevice ? DeviceSize : NodeSize;
      o.Radius = v.Float(v.Child("Radius"), "Radius", defRadius);
      if (o.Radius <= 0.0 || o.Radius > MaxObjectRadius) {
        const double r = o.Radius <= 0.0 ? defRadius : MaxObjectRadius;
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", r);
        warn.Add(label + ": its radius is out of range; " + buf + " is used");
        o.Radius = r;
      }
    }
    if (o.Kind == KndDevice) {
      // The low 32 bits of a 64-bit value.
      o.UID = static_cast<uint32_t>(static_cast<uint64_t>(v.Int(v.Child("UID"), "UID", 0)));
      const int64_t rot = v.Int(v.Child("Rotation"), "Rotation", 0);
      o.Rotation = static_cast<uint8_t>(((rot % 4) + 4) % 4);
      if (rot < 0 || rot > 3)
        warn.Add(label + ": texture turn " + std::to_string(rot) + " is taken as " + std::to_string(o.Rotation));
    }
    const int64_t floor = v.Int(v.Child("FloorId"), "FloorId", 0);
    if (floor < 0 || floor > MaxId) {
      warn.Add(label + ": floor identifier " + std::to_string(floor) + " is out of range; none is used");
      o.FloorId = 0;
    } else {
      o.FloorId = static_cast<uint16_t>(floor);
    }
    o.ColorId = o.Kind == KndDisplay ? MaxColorId : ColorOf(v.Int(v.Child("ColorId"), "ColorId", 0), label, warn);
    if (o.Kind == KndNode) o.Concealable = v.Bool(v.Child("Concealable"), "Concealable", true);
    if (ported) {
      if (pugi::xml_node ports = n.child("Ports")) {
        o.HasPorts = true;
        ReadPorts(ports, o, label, where, warn);
      }
    }
    if (o.Kind == KndDisplay) {
      const char* k = v.Child("Kind");
      const std::string_view kt = k ? std::string_view(k) : std::string_view("Blank");
      o.DisKind = kt == "Picture" ? DisKndPicture : kt == "Video" ? DisKndVideo : DisKndBlank;
      o.Angle = v.Float(v.Child("Angle"), "Angle", 180.0);
      o.SelfIlluminated = v.Bool(v.Child("SelfIlluminated"), "SelfIlluminated", false);
      o.VideoFile = v.Text(v.Child("VideoFile"));
      o.StillFile = v.Text(v.Child("StillFile"));
      o.AutoPlay = v.Bool(v.Child("AutoPlay"), "AutoPlay", false);
      o.LoopedPlay = v.Bool(v.Child("LoopedPlay"), "LoopedPlay", false);
    }
    if (o.Kind == KndLight) {
      o.Active = v.Bool(v.Child("Active"), "Active", false);
      const double intensity = v.Float(v.Child("Intensity"), "Intensity", 0.6);
      // A 32-bit value: beyond its range it would not be a number any more.
      if (std::fabs(intensity) > 3.0e38) Fail(v.Child("Intensity"), "a number", "Intensity", where);
      o.Intensity = static_cast<float>(intensity);
      o.Height = v.Float(v.Child("Height"), "Height", 250.0);
      // The scene's limits: a lamp's level as the light panel gives it, a post within the world.
      if (o.Intensity < MinLightIntensity || o.Intensity > MaxLightIntensity) {
        o.Intensity = std::clamp(o.Intensity, MinLightIntensity, MaxLightIntensity);
        warn.Add(label + ": intensity limited to " + FloatToText3(MinLightIntensity) + ".." +
                 FloatToText3(MaxLightIntensity));
      }
      if (o.Height < 0.0 || o.Height > MaxLightHeight) {
        o.Height = std::clamp(o.Height, 0.0, MaxLightHeight);
        warn.Add(label + ": height limited to 0.." + FloatToText3(MaxLightHeight));
      }
    }
    m.Objects.push_back(std::move(o));
    ids.Objects.push_back(id);
  }
}

TPrjWireEnd ReadEnd(pugi::xml_node n, const TWhere& where, const char* field) {
  TPrjWireEnd e;
  if (!n) return e;
  const TValues v(n, where);
  e.Present = true;
  const int64_t obj = v.Int(v.Attr("ObjId"), field, 0);
  const int64_t face = v.Int(v.Attr("FaceId"), field, 0);
  const int64_t pos = v.Int(v.Attr("PosId"), field, 0);
  // Values that name no object or socket stay unresolvable (0, or 255 beyond every socket).
  e.ObjId = obj >= 1 && obj <= MaxId ? static_cast<uint16_t>(obj) : 0;
  e.FaceId = face >= 0 && face < FaceCount ? static_cast<uint8_t>(face) : 255;
  e.PosId = pos >= 0 && pos < MaxSocksPerFace ? static_cast<uint8_t>(pos) : 255;
  return e;
}

void ReadWires(pugi::xml_node section, TProjectModel& m, TRawIds& ids, TWarnings& warn, size_t& index) {
  for (pugi::xml_node n = section.child("Wire"); n; n = n.next_sibling("Wire")) {
    ++index;
    if (!HasChildElement(n)) continue;
    const TWhere where{"Wire", index};
    const TValues v(n, where);
    TPrjWire w;
    const int64_t id = v.Int(v.Attr("Id"), "Id", 0);
    const std::string label = "Wire " + std::to_string(id);
    w.ColorId = ColorOf(v.Int(v.Child("ColorId"), "ColorId", 0), label, warn);
    w.TypeId = StyleOf(v.Int(v.Child("TypeId"), "TypeId", 0), label, warn);
    w.ReversePath = v.Bool(v.Child("ReversePath"), "ReversePath", false);
    w.Port1 = ReadEnd(n.child("Port1"), where, "Port1");
    w.Port2 = ReadEnd(n.child("Port2"), where, "Port2");
    m.Wires.push_back(w);
    ids.Wires.push_back(id);
  }
}

void ReadLinks(pugi::xml_node section, TProjectModel& m, TRawIds& ids, TWarnings& warn, size_t& index) {
  for (pugi::xml_node n = section.child("Link"); n; n = n.next_sibling("Link")) {
    ++index;
    if (!HasChildElement(n)) continue;
    const TValues v(n, {"Link", index});
    TPrjLink l;
    const int64_t id = v.Int(v.Attr("Id"), "Id", 0);
    const std::string label = "Link " + std::to_string(id);
    l.ColorId = ColorOf(v.Int(v.Child("ColorId"), "ColorId", 0), label, warn);
    l.TypeId = StyleOf(v.Int(v.Child("TypeId"), "TypeId", 0), label, warn);
    const int64_t a = v.Int(v.Child("ObjId1"), "ObjId1", 0), b = v.Int(v.Child("ObjId2"), "ObjId2", 0);
    l.ObjId1 = a >= 1 && a <= MaxId ? static_cast<uint16_t>(a) : 0;
    l.ObjId2 = b >= 1 && b <= MaxId ? static_cast<uint16_t>(b) : 0;
    m.Links.push_back(l);
    ids.Links.push_back(id);
  }
}

void ReadRoute(pugi::xml_node section, TProjectModel& m, size_t& index) {
  for (pugi::xml_node n = section.child("Point"); n; n = n.next_sibling("Point")) {
    ++index;
    const TValues v(n, {"Point", index});
    TPrjPoint p;
    p.Src = v.Vector(v.Attr("Position"), "Position");
    p.Dst = v.Vector(v.Attr("Destination"), "Destination");
    p.AngH = v.Float(v.Attr("Yaw"), "Yaw", 0.0);
    p.AngV = v.Float(v.Attr("Pitch"), "Pitch", 0.0);
    // Text that is no integer gives no delay.
    int64_t delay = 0;
    if (const char* d = v.Attr("Delay"); !d || !ParseInt(Trimmed(d), delay)) delay = 0;
    p.Delay = static_cast<uint32_t>(delay < 0 ? 0 : delay > 0xFFFFFFFFll ? 0xFFFFFFFFll : delay);
    p.Script = v.Text(v.Attr("Script"));
    m.Route.push_back(std::move(p));
  }
}

// ---- Checks across records

using TIdSet = std::vector<uint8_t>;  // indexed by identifier

// Identifiers 1..65534, unique within their list: 0 gets a fresh one (as the scene would draw it);
// one out of range or used before gets a fresh one and a warning. A fresh identifier is none that
// the file uses or refers to (`referenced`), so that no dangling reference comes to name it.
template <typename TRec, typename TName>
void CheckIds(std::vector<TRec>& recs, const std::vector<int64_t>& raw, TIdSet referenced, const char* what,
              TName name, TWarnings& warn, std::mt19937& rng) {
  TIdSet& inFile = referenced;
  TIdSet given(size_t{MaxId} + 1, 0);
  for (int64_t id : raw)
    if (IsValidId(id)) inFile[static_cast<size_t>(id)] = 1;
  auto fresh = [&] {
    const uint16_t id = DrawFreeId([&](uint16_t c) { return inFile[c] != 0 || given[c] != 0; }, rng);
    return id;
  };
  for (size_t i = 0; i < recs.size(); ++i) {
    const int64_t id = raw[i];
    uint16_t use = 0;
    if (IsValidId(id) && !given[static_cast<size_t>(id)]) {
      use = static_cast<uint16_t>(id);
    } else {
      use = fresh();
      if (id != 0) {
        const char* why = IsValidId(id) ? "is used twice" : "is out of range";
        warn.Add(Label(name(recs[i]).first, name(recs[i]).second, id) + ": the identifier " + why +
                 "; identifier " + std::to_string(use) + " is used");
      }
    }
    if (use == 0) {  // all 65534 taken: the record cannot be kept
      warn.Add(std::string(what) + " " + std::to_string(i + 1) + " is skipped: no free identifier");
    }
    given[use] = 1;
    recs[i].Id = use;
  }
  // Records left without an identifier go.
  size_t out = 0;
  for (size_t i = 0; i < recs.size(); ++i) {
    if (recs[i].Id == 0) continue;
    if (out != i) recs[out] = std::move(recs[i]);
    ++out;
  }
  recs.resize(out);
}

// Object identifiers an action script names: items "[+]id:command" separated by ";".
void ScriptIds(const std::string& script, TIdSet& ids) {
  size_t i = 0;
  while (i < script.size()) {
    size_t end = script.find(';', i);
    if (end == std::string::npos) end = script.size();
    size_t p = i;
    while (p < end && (script[p] == ' ' || script[p] == '+')) ++p;
    int64_t id = 0;
    size_t digits = 0;
    while (p < end && script[p] >= '0' && script[p] <= '9' && digits < 6) id = id * 10 + (script[p++] - '0'), ++digits;
    if (digits > 0 && IsValidId(id)) ids[static_cast<size_t>(id)] = 1;
    i = end + 1;
  }
}

void CheckAll(TProjectModel& m, const TRawIds& ids, TWarnings& warn) {
  std::mt19937 rng(0x5EEDu);  // fresh identifiers need not differ from one reading to the next
  TIdSet floorRefs(size_t{MaxId} + 1, 0), objRefs(size_t{MaxId} + 1, 0);
  for (const TPrjObject& o : m.Objects) floorRefs[o.FloorId] = 1;
  for (const TPrjWire& w : m.Wires) objRefs[w.Port1.ObjId] = objRefs[w.Port2.ObjId] = 1;
  for (const TPrjLink& l : m.Links) objRefs[l.ObjId1] = objRefs[l.ObjId2] = 1;
  for (const TPrjPoint& p : m.Route) ScriptIds(p.Script, objRefs);
  floorRefs[0] = objRefs[0] = 0;
  const TIdSet none(size_t{MaxId} + 1, 0);
  CheckIds(m.Floors, ids.Floors, floorRefs, "Floor",
           [](const TPrjFloor& f) { return std::pair<const char*, std::string>("Floor", f.Name); }, warn, rng);
  CheckIds(m.Objects, ids.Objects, objRefs, "Object",
           [](const TPrjObject& o) { return std::pair<const char*, std::string>(KindName(o.Kind), o.Name); }, warn, rng);
  CheckIds(m.Wires, ids.Wires, none, "Wire",
           [](const TPrjWire&) { return std::pair<const char*, std::string>("Wire", ""); }, warn, rng);
  CheckIds(m.Links, ids.Links, none, "Link",
           [](const TPrjLink&) { return std::pair<const char*, std::string>("Link", ""); }, warn, rng);
}

void CheckReferences(TProjectModel& m, TWarnings& warn) {
  // Object index by identifier (identifiers are unique now).
  std::vector<int32_t> objAt(size_t{MaxId} + 1, -1);
  for (size_t i = 0; i < m.Objects.size(); ++i) objAt[m.Objects[i].Id] = static_cast<int32_t>(i);
  // Per device or node: 0 no port, 1 a free port, 2 a port with a wire.
  constexpr size_t Slots = FaceCount * MaxSocksPerFace;
  std::vector<int32_t> slotBase(m.Objects.size(), -1);
  size_t withPorts = 0;
  for (size_t i = 0; i < m.Objects.size(); ++i)
    if (m.Objects[i].Kind == KndDevice || m.Objects[i].Kind == KndNode) slotBase[i] = static_cast<int32_t>(withPorts++);
  std::vector<uint8_t> slot(withPorts * Slots, 0);
  for (size_t i = 0; i < m.Objects.size(); ++i) {
    if (slotBase[i] < 0) continue;
    for (const TPrjPort& p : m.Objects[i].Ports)
      slot[static_cast<size_t>(slotBase[i]) * Slots + p.FaceId * MaxSocksPerFace + p.PosId] = 1;
  }

  size_t kept = 0;
  for (size_t i = 0; i < m.Wires.size(); ++i) {
    TPrjWire& w = m.Wires[i];
    const std::string label = "Wire " + std::to_string(w.Id);
    uint8_t* ends[2] = {nullptr, nullptr};
    int32_t objs[2] = {-1, -1};
    std::string why;
    const TPrjWireEnd* e[2] = {&w.Port1, &w.Port2};
    for (int k = 0; k < 2 && why.empty(); ++k) {
      if (!e[k]->Present) {
        why = "it has no second end";
        if (k == 0) why = "it has no first end";
        break;
      }
      objs[k] = e[k]->ObjId ? objAt[e[k]->ObjId] : -1;
      if (objs[k] < 0) {
        why = "object " + std::to_string(e[k]->ObjId) + " does not exist";
      } else if (slotBase[static_cast<size_t>(objs[k])] < 0 || e[k]->FaceId >= FaceCount ||
                 e[k]->PosId >= MaxSocksPerFace ||
                 slot[static_cast<size_t>(slotBase[static_cast<size_t>(objs[k])]) * Slots +
                      e[k]->FaceId * MaxSocksPerFace + e[k]->PosId] == 0) {
        why = "object " + std::to_string(e[k]->ObjId) + " has no port on face " + std::to_string(int(e[k]->FaceId)) +
              ", socket " + std::to_string(int(e[k]->PosId));
      } else {
        ends[k] = &slot[static_cast<size_t>(slotBase[static_cast<size_t>(objs[k])]) * Slots +
                        e[k]->FaceId * MaxSocksPerFace + e[k]->PosId];
        if (*ends[k] == 2) why = "a port of object " + std::to_string(e[k]->ObjId) + " has a wire already";
      }
    }
    if (why.empty() && objs[0] == objs[1]) why = "both ends are on one object";
    if (!why.empty()) {
      warn.Add(label + " is skipped: " + why);
      continue;
    }
    *ends[0] = *ends[1] = 2;
    if (kept != i) m.Wires[kept] = w;
    ++kept;
  }
  m.Wires.resize(kept);

  kept = 0;
  for (size_t i = 0; i < m.Links.size(); ++i) {
    const TPrjLink& l = m.Links[i];
    std::string why;
    if (!l.ObjId1 || objAt[l.ObjId1] < 0) why = "object " + std::to_string(l.ObjId1) + " does not exist";
    else if (!l.ObjId2 || objAt[l.ObjId2] < 0) why = "object " + std::to_string(l.ObjId2) + " does not exist";
    else if (l.ObjId1 == l.ObjId2) why = "both ends name one object";
    if (!why.empty()) {
      warn.Add("Link " + std::to_string(l.Id) + " is skipped: " + why);
      continue;
    }
    if (kept != i) m.Links[kept] = l;
    ++kept;
  }
  m.Links.resize(kept);
}

}  // namespace

std::string ProjectResultMessage(int code, const std::string& error) {
  switch (code) {
    case PrjLoaded: return {};
    case PrjNoContent: return "Error, cannot load project";
    case PrjBadXml: return "Error, cannot read XML data";
    case PrjUnknownXml: return "Error, unknown XML file";
    case PrjBadData: return "Error, cannot decompress data";
    case PrjBadValue: return "Error, cannot load project: " + error;
    default: return error.empty() ? "Error, cannot load project" : error;
  }
}

namespace {

// `doc` holds the parsed document, or none when `parsed` failed.
TProjectReadResult ReadDocument(const pugi::xml_document& doc, const pugi::xml_parse_result& parsed,
                                TProjectModel& out) {
  TProjectReadResult r;
  if (!parsed) {
    r.Code = PrjBadXml;
    return r;
  }
  const pugi::xml_node root = doc.document_element();
  if (!root || std::strcmp(root.name(), "Kvoprj") != 0) {
    r.Code = PrjUnknownXml;
    return r;
  }
  if (!HasChildElement(root)) {
    r.Code = PrjNoContent;
    return r;
  }
  TProjectModel m;
  TWarnings warn(r);
  try {
    ReadRoot(root, m);
    // The sections by name, each kind in document order, the kinds in this order.
    static const char* const Order[] = {"Camera", "Parameters", "Floors", "Objects", "Wires", "Links", "CameraRoute"};
    std::vector<pugi::xml_node> sections[7];
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      for (int k = 0; k < 7; ++k)
        if (std::strcmp(c.name(), Order[k]) == 0) sections[k].push_back(c);
    }
    TRawIds ids;
    // Room for every record up front: they are moved, not copied, only once.
    auto count = [&](int section, const char* child) {
      size_t n = 0;
      for (pugi::xml_node s : sections[section])
        for (pugi::xml_node c = s.child(child); c; c = c.next_sibling(child)) ++n;
      return n;
    };
    m.Floors.reserve(count(2, "Floor"));
    m.Objects.reserve(count(3, "Object"));
    m.Wires.reserve(count(4, "Wire"));
    m.Links.reserve(count(5, "Link"));
    m.Route.reserve(count(6, "Point"));
    ids.Floors.reserve(m.Floors.capacity());
    ids.Objects.reserve(m.Objects.capacity());
    ids.Wires.reserve(m.Wires.capacity());
    ids.Links.reserve(m.Links.capacity());
    size_t floors = 0, objects = 0, wires = 0, links = 0, points = 0;
    for (pugi::xml_node n : sections[0]) ReadCamera(n, m);
    for (pugi::xml_node n : sections[1]) ReadParameters(n, m);
    for (pugi::xml_node n : sections[2]) ReadFloors(n, m, ids, warn, floors);
    for (pugi::xml_node n : sections[3]) ReadObjects(n, m, ids, warn, objects);
    for (pugi::xml_node n : sections[4]) ReadWires(n, m, ids, warn, wires);
    for (pugi::xml_node n : sections[5]) ReadLinks(n, m, ids, warn, links);
    for (pugi::xml_node n : sections[6]) ReadRoute(n, m, points);
    CheckAll(m, ids, warn);
    CheckReferences(m, warn);
  } catch (const TConvertError& e) {
    r.Code = PrjBadValue;
    r.Error = e.Text;
    r.Warnings.clear();
    r.WarningCount = 0;
    return r;
  }
  r.Code = PrjLoaded;
  out = std::move(m);
  return r;
}

}  // namespace

// No DTD is read and no entity expanded: only the five predefined ones and character references.
TProjectReadResult ReadProjectXml(const char* xml, size_t size, TProjectModel& out) {
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed = doc.load_buffer(xml, size, pugi::parse_default, pugi::encoding_auto);
  return ReadDocument(doc, parsed, out);
}

TProjectReadResult ReadProjectBytes(const std::vector<uint8_t>& bytes, TProjectModel& model) {
  std::vector<uint8_t> xml;
  if (DecompressStreamZ(&bytes, &xml, ProjectXmlLimit) != 0) {
    TProjectReadResult r;
    r.Code = PrjBadData;
    return r;
  }
  // The inflated text is ours: parsed where it lies, without a copy.
  pugi::xml_document doc;
  const pugi::xml_parse_result parsed =
      doc.load_buffer_inplace(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto);
  return ReadDocument(doc, parsed, model);
}

TProjectReadResult ReadProjectFile(const std::string& path, TProjectModel& model) {
  std::vector<uint8_t> bytes;
  TInputFault fault;
  if (!ReadInputFile(path, ProjectFileLimit, bytes, &fault)) {
    TProjectReadResult r;
    r.Code = PrjCannotOpen;
    r.Error = fault.Kind == TInputFault::TooLarge ? "The file \"" + path + "\" is too large for a project."
                                                  : "Cannot open file \"" + path + "\". " + fault.Sentence() + ".";
    return r;
  }
  return ReadProjectBytes(bytes, model);
}
