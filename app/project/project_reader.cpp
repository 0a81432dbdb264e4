// The project reader: file, inflate, XML, values. The element and attribute names, defaults and
// value forms are those the writer uses (project_writer.cpp); files of the other program follow
// the same layout. Sections are handled by name in a fixed order (camera, parameters, floors,
// objects, wires, links, route) whatever their order in the file, so that wires and links always
// find the objects they name.
#include "app/project/project_reader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string_view>

#include "app/project/project_text.h"
#include "app/project/project_writer.h"  // ProjectGeneralFloat: numbers in messages as a file holds them
#include "base/input_file.h"
#include "base/iso8601.h"
#include "base/text_utils.h"
#include "base/zstream.h"
#include "engine/model/work.h"           // MaxFloorSide
#include "engine/route/route_file.h"     // ParseRouteDelay

namespace {

// A value that cannot be converted ends the reading; the text says which and where.
struct TConvertError {
  std::string Text;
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

std::string Quoted(const char* raw) { return "\"" + Shown(raw ? raw : "") + "\""; }

// A record in messages: its kind, its name and the identifier the file gives it ("Device "D11"
// (identifier 11)"), never its place in the file.
std::string Label(const char* what, const std::string& name, std::optional<int64_t> id) {
  std::string s = what;
  if (!name.empty()) s += " \"" + Shown(name) + "\"";
  if (id) s += " (identifier " + std::to_string(*id) + ")";
  if (name.empty() && !id) s += " without identifier";
  return s;
}

std::string_view Trimmed(const char* s) {
  std::string_view v(s);
  while (!v.empty() && static_cast<unsigned char>(v.front()) <= ' ') v.remove_prefix(1);
  while (!v.empty() && static_cast<unsigned char>(v.back()) <= ' ') v.remove_suffix(1);
  return v;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A number text that lies beyond a double's range: an infinity when it is too large, a zero when
// it is too small, with its sign. Only the order of magnitude counts, so a rough one will do.
double BeyondRange(std::string_view v) {
  const bool negative = !v.empty() && v.front() == '-';
  if (!v.empty() && (v.front() == '-' || v.front() == '+')) v.remove_prefix(1);
  int64_t magnitude = 0;  // the decimal exponent of the first significant digit, plus one
  size_t i = 0;
  bool significant = false;
  for (; i < v.size() && IsDigit(v[i]); ++i) {
    significant = significant || v[i] != '0';
    if (significant) ++magnitude;
  }
  if (i < v.size() && v[i] == '.') {
    for (++i; i < v.size() && IsDigit(v[i]); ++i) {
      if (!significant && v[i] == '0') --magnitude;
      else significant = true;
    }
  }
  if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
    ++i;
    const bool down = i < v.size() && v[i] == '-';
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) ++i;
    int64_t e = 0;
    for (; i < v.size() && IsDigit(v[i]) && e < 100000; ++i) e = e * 10 + (v[i] - '0');
    magnitude += down ? -e : e;
  }
  const double r = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -r : r;
}

// A number with '.' as the decimal separator: optional sign, digits, exponent. "inf", "nan" and
// numbers beyond a double's range are numbers too; each field decides what a value that is not
// finite gives.
bool ParseFloat(std::string_view v, double& out) {
  if (!v.empty() && v.front() == '+') v.remove_prefix(1);
  if (v.empty() || v.front() == '+') return false;
  double d = 0.0;
  const char* end = v.data() + v.size();
  const auto [ptr, ec] = std::from_chars(v.data(), end, d, std::chars_format::general);
  if (ptr != end) return false;
  if (ec == std::errc::result_out_of_range) d = BeyondRange(v);
  else if (ec != std::errc()) return false;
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

bool Finite(const TVertex& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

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

// Values of one record: attributes and the texts of its child elements, each with a default for
// when it is absent. A value that is present must convert; messages name the record by its label.
class TValues {
 public:
  TValues(pugi::xml_node node, std::string label, TWarnings& warn)
      : FNode(node), FLabel(std::move(label)), FWarn(warn) {}

  void SetLabel(std::string label) { FLabel = std::move(label); }
  const std::string& Label() const { return FLabel; }
  void Warn(const std::string& text) const { FWarn.Add(FLabel + ": " + text); }
  TWarnings& Warnings() const { return FWarn; }

  // nullptr when absent.
  const char* Attr(const char* name) const {
    const pugi::xml_attribute a = FNode.attribute(name);
    return a ? a.value() : nullptr;
  }
  const char* Child(const char* name) const {
    const pugi::xml_node c = FNode.child(name);
    return c ? c.text().get() : nullptr;
  }

  [[noreturn]] void Fail(std::string_view value, const char* what, const char* field) const {
    throw TConvertError{"\"" + Shown(value) + "\" is not " + what + " (" + FLabel + ", " + field + ")"};
  }

  // The user is told what cleaning took out of `whose` ("its name").
  void Told(const TXmlTextFix& fix, const std::string& whose) const {
    if (fix.Dropped) Warn("control characters removed from " + whose);
    if (fix.Replaced) Warn("bytes that are not UTF-8 replaced in " + whose);
  }
  // A text as the file can hold it (project_text.h).
  std::string Text(const char* raw, const char* whose) const {
    std::string s = raw ? raw : "";
    Told(MakeXmlText(s), whose);
    return s;
  }

  // Absent: `def`; no number: the reading ends; not finite: nullopt.
  std::optional<double> Number(const char* raw, const char* field, double def) const {
    if (!raw) return def;
    double d = 0.0;
    if (!ParseFloat(Trimmed(raw), d)) Fail(raw, "a number", field);
    if (!std::isfinite(d)) return std::nullopt;
    return d;
  }
  // A value that is not finite gives `def`, and the user is told.
  double FiniteOr(const char* raw, const char* field, const char* whose, double def) const {
    if (const std::optional<double> d = Number(raw, field, def)) return *d;
    NotFinite(raw, whose, ProjectGeneralFloat(def) + " is used");
    return def;
  }
  void NotFinite(const char* raw, const char* whose, const std::string& then) const {
    Warn(std::string(whose) + " " + Quoted(raw) + " is not a finite number; " + then);
  }
  int64_t Int(const char* raw, const char* field, int64_t def) const {
    if (!raw) return def;
    int64_t i = 0;
    if (!ParseInt(Trimmed(raw), i)) Fail(raw, "an integer", field);
    return i;
  }
  std::optional<int64_t> Id() const {
    const char* raw = Attr("Id");
    if (!raw) return std::nullopt;
    return Int(raw, "Id", 0);
  }
  // "true" and "false" in any letter case, or a number (0 is false).
  bool Bool(const char* raw, const char* field, bool def) const {
    if (!raw) return def;
    const std::string_view v = Trimmed(raw);
    if (EqualsNoCase(v, "true")) return true;
    if (EqualsNoCase(v, "false")) return false;
    double d = 0.0;
    if (!ParseFloat(v, d) || !std::isfinite(d)) Fail(raw, "true or false", field);
    return d != 0.0;
  }
  // "X,Y,Z"; absent: 0,0,0; not finite: nullopt.
  std::optional<TVertex> Vector(const char* raw, const char* field) const {
    if (!raw) return TVertex{};
    std::string_view rest = Trimmed(raw);
    double c[3];
    for (int i = 0; i < 3; ++i) {
      const size_t comma = rest.find(',');
      std::string part(rest.substr(0, comma));
      if (!ParseFloat(Trimmed(part.c_str()), c[i])) Fail(raw, "a point X,Y,Z", field);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      if (i < 2 && comma == std::string_view::npos) Fail(raw, "a point X,Y,Z", field);
    }
    const TVertex v{c[0], c[1], c[2]};
    if (!Finite(v)) return std::nullopt;
    return v;
  }

 private:
  pugi::xml_node FNode;
  std::string FLabel;
  TWarnings& FWarn;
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

uint8_t ColorOf(int64_t v, const TValues& rec) {
  if (v >= 0 && v <= MaxColorId) return static_cast<uint8_t>(v);
  rec.Warn("colour " + std::to_string(v) + " is not one of the presets; White is used");
  return MaxColorId;
}

// Styles above 4 are drawn as style 1, so they are read as it.
uint8_t StyleOf(int64_t v, const TValues& rec) {
  if (v >= 0 && v <= MaxLineStyle) return static_cast<uint8_t>(v);
  rec.Warn("line style " + std::to_string(v) + " is not one of the styles; style 1 is used");
  return 1;
}

// ---- Sections

bool HasChildElement(pugi::xml_node n) {
  for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
    if (c.type() == pugi::node_element) return true;
  return false;
}

void ReadRoot(pugi::xml_node root, TProjectModel& m, TWarnings& warn) {
  const TValues v(root, "Project", warn);
  if (const char* c = v.Attr("Created")) IsoToDateTimeZ(c, m.Info.Created);
  if (const char* c = v.Attr("Modified")) IsoToDateTimeZ(c, m.Info.Modified);
  m.Info.Author = v.Text(v.Attr("Author"), "its author");
  m.Info.Company = v.Text(v.Attr("Company"), "its company");
  m.Info.Title = v.Text(v.Attr("Title"), "its title");
  m.Info.Description = v.Text(v.Attr("Description"), "its description");
  m.Info.Comments = v.Text(v.Attr("Comments"), "its comments");
  m.Info.LogoFile = v.Text(v.Attr("LogoFile"), "its logo file");
}

void ReadCamera(pugi::xml_node n, TProjectModel& m, TWarnings& warn) {
  const TValues v(n, "Camera", warn);
  const char* pos = v.Attr("Position");
  if (const std::optional<TVertex> p = v.Vector(pos, "Position")) {
    m.Camera.Position = *p;
  } else {
    m.Camera.Position = {};
    v.NotFinite(pos, "its position", "0,0,0 is used");
  }
  m.Camera.Yaw = v.FiniteOr(v.Attr("Yaw"), "Yaw", "its yaw", 0.0);
  m.Camera.Pitch = v.FiniteOr(v.Attr("Pitch"), "Pitch", "its pitch", 0.0);
  m.Camera.Light = v.Bool(v.Attr("Light"), "Light", true);
  m.HasCamera = true;
}

void ReadParameters(pugi::xml_node n, TProjectModel& m, TWarnings& warn) {
  const TValues v(n, "Parameters", warn);
  m.ShowNodes = v.Bool(v.Attr("ShowNodes"), "ShowNodes", true);
}

// Values as the file holds them, for the checks across records and their messages.
struct TRawEnd {
  bool Present = false;  // the wire has this end
  bool HasObj = false;   // the end names an object
  int64_t Obj = 0, Face = 0, Pos = 0;
};
struct TRawRecord {
  std::optional<int64_t> Id;
  TRawEnd End[2];  // wires and links
};
struct TRawRecords {
  std::vector<TRawRecord> Floors, Objects, Wires, Links;
};

// A record's name, with its label before the identifier is read (for a failing identifier) and
// after it; the user is told what cleaning took out of the name.
template <typename TRec>
std::optional<int64_t> ReadNameAndId(TValues& v, const char* what, const char* rawName, TRec& rec) {
  rec.Name = rawName ? rawName : "";
  const TXmlTextFix fix = MakeXmlText(rec.Name);
  v.SetLabel(Label(what, rec.Name, std::nullopt));
  const std::optional<int64_t> id = v.Id();
  v.SetLabel(Label(what, rec.Name, id));
  v.Told(fix, "its name");
  return id;
}

void ReadFloors(pugi::xml_node section, TProjectModel& m, TRawRecords& raw, TWarnings& warn) {
  for (pugi::xml_node n = section.child("Floor"); n; n = n.next_sibling("Floor")) {
    if (!HasChildElement(n)) continue;
    TValues v(n, "Floor", warn);
    TPrjFloor f;
    const std::optional<int64_t> id = ReadNameAndId(v, "Floor", v.Child("Name"), f);
    f.Description = v.Text(v.Child("Description"), "its description");
    const char* pos = v.Child("Position");
    const std::optional<TVertex> at = v.Vector(pos, "Position");
    if (const char* size = v.Child("Size")) {
      // Two integers split at the first ",".
      const std::string text(size);
      const size_t comma = text.find(',');
      if (comma == std::string::npos) v.Fail(size, "a size W,H", "Size");
      const std::string w = text.substr(0, comma), h = text.substr(comma + 1);
      int64_t side[2] = {v.Int(w.c_str(), "Size", 0), v.Int(h.c_str(), "Size", 0)};
      for (int k = 0; k < 2; ++k) {
        int64_t& s = side[k];
        if (s < 0 || s > MaxFloorSide) {
          v.Warn(std::string(k == 0 ? "width " : "height ") + std::to_string(s) + " is limited to 0.." +
                 std::to_string(MaxFloorSide));
          s = s < 0 ? 0 : MaxFloorSide;
        }
      }
      f.Width = static_cast<int32_t>(side[0]);
      f.Height = static_cast<int32_t>(side[1]);
    }
    const int64_t tex = v.Int(v.Child("TextureId"), "TextureId", 0);
    if (tex < 0 || tex >= FloorTexCount) {
      v.Warn("texture " + std::to_string(tex) + " does not exist; texture 0 is used");
      f.TextureId = 0;
    } else {
      f.TextureId = static_cast<uint8_t>(tex);
    }
    f.ColorId = ColorOf(v.Int(v.Child("ColorId"), "ColorId", 0), v);
    // A slab at no place cannot be built: the scene would refuse it.
    if (!at) {
      warn.Add(v.Label() + " is skipped: its position " + Quoted(pos) + " is not a finite number");
      continue;
    }
    f.Position = *at;
    m.Floors.push_back(std::move(f));
    raw.Floors.push_back({id, {}});
  }
}

void ReadPorts(pugi::xml_node ports, TPrjObject& o, const TValues& rec) {
  const int socks = o.Kind == KndDevice ? DeviceSocksPerFace : NodeSocksPerFace;
  std::array<bool, FaceCount * MaxSocksPerFace> taken{};
  size_t count = 0;
  for (pugi::xml_node n = ports.child("Port"); n && count <= FaceCount * MaxSocksPerFace; n = n.next_sibling("Port"))
    ++count;
  o.Ports.reserve(count);
  for (pugi::xml_node n = ports.child("Port"); n; n = n.next_sibling("Port")) {
    // One walk over the port's attributes (there are hundreds of thousands of ports); the first
    // of a name counts, as a look-up by name would find it. `Connected` is not read: a port is
    // connected when a wire reaches it.
    const char *name = nullptr, *arrow = nullptr, *faceText = nullptr, *posText = nullptr;
    for (pugi::xml_attribute a = n.first_attribute(); a; a = a.next_attribute()) {
      const char* an = a.name();
      const char** slot = nullptr;
      switch (an[0]) {
        case 'N': slot = std::strcmp(an, "Name") == 0 ? &name : nullptr; break;
        case 'S': slot = std::strcmp(an, "ShowArrow") == 0 ? &arrow : nullptr; break;
        case 'F': slot = std::strcmp(an, "FaceId") == 0 ? &faceText : nullptr; break;
        case 'P': slot = std::strcmp(an, "PosId") == 0 ? &posText : nullptr; break;
        default: break;
      }
      if (slot && !*slot) *slot = a.value();
    }
    TPrjPort p;
    p.ShowArrow = rec.Bool(arrow, "Port ShowArrow", false);
    const int64_t face = rec.Int(faceText, "Port FaceId", 0);
    const int64_t pos = rec.Int(posText, "Port PosId", 0);
    auto at = [&] { return "face " + std::to_string(face) + ", socket " + std::to_string(pos); };
    if (face < 0 || face >= FaceCount || pos < 0 || pos >= socks) {
      rec.Warn("the port on " + at() + " is skipped: there is no such socket");
      continue;
    }
    bool& used = taken[static_cast<size_t>(face * MaxSocksPerFace + pos)];
    if (used) {
      rec.Warn("a second port on " + at() + " is skipped");
      continue;
    }
    used = true;
    if (name) {
      p.Name = name;
      rec.Told(MakeXmlText(p.Name), "the name of the port on " + at());
    }
    p.FaceId = static_cast<uint8_t>(face);
    p.PosId = static_cast<uint8_t>(pos);
    o.Ports.push_back(std::move(p));
  }
}

void ReadObjects(pugi::xml_node section, TProjectModel& m, TRawRecords& raw, TWarnings& warn) {
  for (pugi::xml_node n = section.child("Object"); n; n = n.next_sibling("Object")) {
    if (!HasChildElement(n)) continue;
    TValues v(n, "Object", warn);
    const char* rawName = v.Child("Name");
    const std::string fileName = rawName ? rawName : "";
    v.SetLabel(Label("Object", fileName, std::nullopt));
    const std::optional<int64_t> fileId = v.Id();
    v.SetLabel(Label("Object", fileName, fileId));
    const int64_t kind = v.Int(v.Attr("Kind"), "Kind", 0);
    TPrjObject o;
    switch (kind) {
      case KndDevice: o.Kind = KndDevice; break;
      case KndNode: o.Kind = KndNode; break;
      case KndLight: o.Kind = KndLight; break;
      case KndDisplay: o.Kind = KndDisplay; break;
      default:
        warn.Add(v.Label() + " of kind " + std::to_string(kind) + " is skipped: no such kind");
        continue;
    }
    // What the scene's create operation of the kind takes; the other values are the kind's own
    // (a light's size and empty names, a display's size and white colour), as the scene would hold them.
    const bool ported = o.Kind == KndDevice || o.Kind == KndNode;
    const std::optional<int64_t> id = ReadNameAndId(v, KindName(o.Kind), o.Kind != KndLight ? rawName : nullptr, o);
    const char* pos = v.Child("Position");
    const std::optional<TVertex> at = v.Vector(pos, "Position");
    if (o.Kind == KndDevice || o.Kind == KndDisplay) o.Description = v.Text(v.Child("Description"), "its description");
    o.Radius = o.Kind == KndLight ? LightSize : DisplaySize;
    if (ported) {
      const double defRadius = o.Kind == KndDevice ? DeviceSize : NodeSize;
      const char* rr = v.Child("Radius");
      const std::optional<double> r = v.Number(rr, "Radius", defRadius);
      o.Radius = r.value_or(defRadius);
      if (!r) {
        v.NotFinite(rr, "its radius", ProjectGeneralFloat(defRadius) + " is used");
      } else if (o.Radius <= 0.0 || o.Radius > MaxObjectRadius) {
        o.Radius = o.Radius <= 0.0 ? defRadius : MaxObjectRadius;
        v.Warn("its radius " + Quoted(rr) + " is out of range; " + ProjectGeneralFloat(o.Radius) + " is used");
      }
    }
    if (o.Kind == KndDevice) {
      // The low 32 bits of a 64-bit value.
      o.UID = static_cast<uint32_t>(static_cast<uint64_t>(v.Int(v.Child("UID"), "UID", 0)));
      const int64_t rot = v.Int(v.Child("Rotation"), "Rotation", 0);
      o.Rotation = static_cast<uint8_t>(((rot % 4) + 4) % 4);
      if (rot < 0 || rot > 3)
        v.Warn("texture turn " + std::to_string(rot) + " is taken as " + std::to_string(o.Rotation));
    }
    const int64_t floor = v.Int(v.Child("FloorId"), "FloorId", 0);
    if (floor < 0 || floor > MaxId) {
      v.Warn("floor identifier " + std::to_string(floor) + " is out of range; none is used");
      o.FloorId = 0;
    } else {
      o.FloorId = static_cast<uint16_t>(floor);
    }
    o.ColorId = o.Kind == KndDisplay ? MaxColorId : ColorOf(v.Int(v.Child("ColorId"), "ColorId", 0), v);
    if (o.Kind == KndNode) o.Concealable = v.Bool(v.Child("Concealable"), "Concealable", true);
    if (ported) {
      if (pugi::xml_node ports = n.child("Ports")) {
        o.HasPorts = true;
        ReadPorts(ports, o, v);
      }
    }
    if (o.Kind == KndDisplay) {
      const char* k = v.Child("Kind");
      const std::string_view kt = k ? std::string_view(k) : std::string_view("Blank");
      o.DisKind = kt == "Picture" ? DisKndPicture : kt == "Video" ? DisKndVideo : DisKndBlank;
      o.Angle = v.FiniteOr(v.Child("Angle"), "Angle", "its angle", 180.0);
      o.SelfIlluminated = v.Bool(v.Child("SelfIlluminated"), "SelfIlluminated", false);
      o.VideoFile = v.Text(v.Child("VideoFile"), "its video file");
      o.StillFile = v.Text(v.Child("StillFile"), "its picture file");
      o.AutoPlay = v.Bool(v.Child("AutoPlay"), "AutoPlay", false);
      o.LoopedPlay = v.Bool(v.Child("LoopedPlay"), "LoopedPlay", false);
    }
    if (o.Kind == KndLight) {
      o.Active = v.Bool(v.Child("Active"), "Active", false);
      // Any level the file holds: OpenGL limits the colours it gives. Only a 32-bit value can be
      // held (one that rounds to the largest is taken as it).
      const char* level = v.Child("Intensity");
      const std::optional<double> intensity = v.Number(level, "Intensity", 0.6);
      constexpr double FloatLimit = 0x1.ffffffp127;  // halfway between the largest float and the next power of 2
      if (intensity && std::fabs(*intensity) < FloatLimit) {
        o.Intensity = static_cast<float>(std::clamp(*intensity, -double(FLT_MAX), double(FLT_MAX)));
      } else {
        o.Intensity = 0.6f;
        v.NotFinite(level, "its intensity", "0.6 is used");
      }
      o.Height = v.FiniteOr(v.Child("Height"), "Height", "its height", 250.0);
      // A post within the world.
      if (o.Height < 0.0 || o.Height > MaxLightHeight) {
        o.Height = std::clamp(o.Height, 0.0, MaxLightHeight);
        v.Warn("height limited to 0.." + FloatToText3(MaxLightHeight));
      }
    }
    // An object at no place cannot be built: the scene would refuse it.
    if (!at) {
      warn.Add(v.Label() + " is skipped: its position " + Quoted(pos) + " is not a finite number");
      continue;
    }
    o.Position = *at;
    m.Objects.push_back(std::move(o));
    raw.Objects.push_back({id, {}});
  }
}

// An end of a wire: the model keeps the values that can name a socket (others stay unresolvable:
// 0, or 255 beyond every socket), `raw` the file's own for the checks and their messages.
TPrjWireEnd ReadEnd(pugi::xml_node n, const TValues& wire, const char* field, TRawEnd& raw) {
  TPrjWireEnd e;
  if (!n) return e;
  const TValues v(n, wire.Label(), wire.Warnings());
  e.Present = raw.Present = true;
  const char* objText = v.Attr("ObjId");
  raw.HasObj = objText != nullptr;
  raw.Obj = v.Int(objText, field, 0);
  raw.Face = v.Int(v.Attr("FaceId"), field, 0);
  raw.Pos = v.Int(v.Attr("PosId"), field, 0);
  e.ObjId = IsValidId(raw.Obj) ? static_cast<uint16_t>(raw.Obj) : 0;
  e.FaceId = raw.Face >= 0 && raw.Face < FaceCount ? static_cast<uint8_t>(raw.Face) : 255;
  e.PosId = raw.Pos >= 0 && raw.Pos < MaxSocksPerFace ? static_cast<uint8_t>(raw.Pos) : 255;
  return e;
}

void ReadWires(pugi::xml_node section, TProjectModel& m, TRawRecords& raw, TWarnings& warn) {
  for (pugi::xml_node n = section.child("Wire"); n; n = n.next_sibling("Wire")) {
    if (!HasChildElement(n)) continue;
    TValues v(n, "Wire", warn);
    TRawRecord r;
    r.Id = v.Id();
    v.SetLabel(Label("Wire", "", r.Id));
    TPrjWire w;
    w.ColorId = ColorOf(v.Int(v.Child("ColorId"), "ColorId", 0), v);
    w.TypeId = StyleOf(v.Int(v.Child("TypeId"), "TypeId", 0), v);
    w.ReversePath = v.Bool(v.Child("ReversePath"), "ReversePath", false);
    w.Port1 = ReadEnd(n.child("Port1"), v, "Port1", r.End[0]);
    w.Port2 = ReadEnd(n.child("Port2"), v, "Port2", r.End[1]);
    m.Wires.push_back(w);
    raw.Wires.push_back(r);
  }
}

void ReadLinks(pugi::xml_node section, TProjectModel& m, TRawRecords& raw, TWarnings& warn) {
  for (pugi::xml_node n = section.child("Link"); n; n = n.next_sibling("Link")) {
    if (!HasChildElement(n)) continue;
    TValues v(n, "Link", warn);
    TRawRecord r;
    r.Id = v.Id();
    v.SetLabel(Label("Link", "", r.Id));
    TPrjLink l;
    l.ColorId = ColorOf(v.Int(v.Child("ColorId"), "ColorId", 0), v);
    l.TypeId = StyleOf(v.Int(v.Child("TypeId"), "TypeId", 0), v);
    const char* ends[2] = {v.Child("ObjId1"), v.Child("ObjId2")};
    for (int k = 0; k < 2; ++k) {
      r.End[k].Present = true;
      r.End[k].HasObj = ends[k] != nullptr;
      r.End[k].Obj = v.Int(ends[k], k == 0 ? "ObjId1" : "ObjId2", 0);
    }
    l.ObjId1 = IsValidId(r.End[0].Obj) ? static_cast<uint16_t>(r.End[0].Obj) : 0;
    l.ObjId2 = IsValidId(r.End[1].Obj) ? static_cast<uint16_t>(r.End[1].Obj) : 0;
    m.Links.push_back(l);
    raw.Links.push_back(r);
  }
}

// Way points have no identifier: they are named by their place in the route, as the route list
// and the points' `Name` attribute count them.
void ReadRoute(pugi::xml_node section, TProjectModel& m, TWarnings& warn, size_t& index) {
  for (pugi::xml_node n = section.child("Point"); n; n = n.next_sibling("Point")) {
    ++index;
    const TValues v(n, "Route point " + std::to_string(index), warn);
    TPrjPoint p;
    const char* src = v.Attr("Position");
    const char* dst = v.Attr("Destination");
    const std::optional<TVertex> s = v.Vector(src, "Position");
    const std::optional<TVertex> d = v.Vector(dst, "Destination");
    p.AngH = v.FiniteOr(v.Attr("Yaw"), "Yaw", "its yaw", 0.0);
    p.AngV = v.FiniteOr(v.Attr("Pitch"), "Pitch", "its pitch", 0.0);
    // As a route file reads it: text that is no delay gives none.
    const char* delay = v.Attr("Delay");
    p.Delay = delay ? ParseRouteDelay(delay) : 0;
    p.Script = v.Text(v.Attr("Script"), "its script");
    if (!s || !d) {
      warn.Add(v.Label() + " is skipped: its " + (s ? "destination " + Quoted(dst) : "position " + Quoted(src)) +
               " is not a finite number");
      continue;
    }
    p.Src = *s;
    p.Dst = *d;
    m.Route.push_back(std::move(p));
  }
}

// ---- Checks across records

using TIdSet = std::vector<uint8_t>;  // indexed by identifier

// Identifiers 1..65534, unique within their list: 0 gets a fresh one (as the scene would draw it);
// one out of range or used before gets a fresh one and a warning. A fresh identifier is none that
// the file uses or refers to (`referenced`), so that no dangling reference comes to name it.
// `raw` runs beside `recs` and loses the same records.
template <typename TRec, typename TName>
void CheckIds(std::vector<TRec>& recs, std::vector<TRawRecord>& raw, TIdSet referenced, TName label,
              TWarnings& warn, std::mt19937& rng) {
  TIdSet& inFile = referenced;
  TIdSet given(size_t{MaxId} + 1, 0);
  for (const TRawRecord& r : raw)
    if (r.Id && IsValidId(*r.Id)) inFile[static_cast<size_t>(*r.Id)] = 1;
  auto fresh = [&] {
    const uint16_t id = DrawFreeId([&](uint16_t c) { return inFile[c] != 0 || given[c] != 0; }, rng);
    return id;
  };
  for (size_t i = 0; i < recs.size(); ++i) {
    const int64_t id = raw[i].Id.value_or(0);
    uint16_t use = 0;
    if (IsValidId(id) && !given[static_cast<size_t>(id)]) {
      use = static_cast<uint16_t>(id);
    } else {
      use = fresh();
      if (id != 0) {
        const char* why = IsValidId(id) ? "is used twice" : "is out of range";
        warn.Add(label(recs[i], raw[i]) + ": the identifier " + why + "; identifier " + std::to_string(use) +
                 " is used");
      }
    }
    if (use == 0) {  // all 65534 taken: the record cannot be kept
      warn.Add(label(recs[i], raw[i]) + " is skipped: no free identifier");
    }
    given[use] = 1;
    recs[i].Id = use;
  }
  // Records left without an identifier go.
  size_t out = 0;
  for (size_t i = 0; i < recs.size(); ++i) {
    if (recs[i].Id == 0) continue;
    if (out != i) {
      recs[out] = std::move(recs[i]);
      raw[out] = raw[i];
    }
    ++out;
  }
  recs.resize(out);
  raw.resize(out);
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

void CheckAll(TProjectModel& m, TRawRecords& raw, TWarnings& warn) {
  std::mt19937 rng(0x5EEDu);  // fresh identifiers need not differ from one reading to the next
  TIdSet floorRefs(size_t{MaxId} + 1, 0), objRefs(size_t{MaxId} + 1, 0);
  for (const TPrjObject& o : m.Objects) floorRefs[o.FloorId] = 1;
  for (const TPrjWire& w : m.Wires) objRefs[w.Port1.ObjId] = objRefs[w.Port2.ObjId] = 1;
  for (const TPrjLink& l : m.Links) objRefs[l.ObjId1] = objRefs[l.ObjId2] = 1;
  for (const TPrjPoint& p : m.Route) ScriptIds(p.Script, objRefs);
  floorRefs[0] = objRefs[0] = 0;
  const TIdSet none(size_t{MaxId} + 1, 0);
  CheckIds(m.Floors, raw.Floors, floorRefs,
           [](const TPrjFloor& f, const TRawRecord& r) { return Label("Floor", f.Name, r.Id); }, warn, rng);
  CheckIds(m.Objects, raw.Objects, objRefs,
           [](const TPrjObject& o, const TRawRecord& r) { return Label(KindName(o.Kind), o.Name, r.Id); }, warn, rng);
  CheckIds(m.Wires, raw.Wires, none, [](const TPrjWire&, const TRawRecord& r) { return Label("Wire", "", r.Id); },
           warn, rng);
  CheckIds(m.Links, raw.Links, none, [](const TPrjLink&, const TRawRecord& r) { return Label("Link", "", r.Id); },
           warn, rng);
}

const char* Nth(int k) { return k == 0 ? "first" : "second"; }

void CheckReferences(TProjectModel& m, const TRawRecords& raw, TWarnings& warn) {
  // Object index by identifier (identifiers are unique now).
  std::vector<int32_t> objAt(size_t{MaxId} + 1, -1);
  for (size_t i = 0; i < m.Objects.size(); ++i) objAt[m.Objects[i].Id] = static_cast<int32_t>(i);
  auto object = [&](const TRawEnd& e) { return IsValidId(e.Obj) ? objAt[static_cast<size_t>(e.Obj)] : -1; };
  // Per device or node: 0 no port, 1 a free port, 2 a port with a wire.
  constexpr size_t Slots = FaceCount * MaxSocksPerFace;
  std::vector<int32_t> slotBase(m.Objects.size(), -1);
  size_t withPorts = 0;
  for (size_t i = 0; i < m.Objects.size(); ++i)
    if (m.Objects[i].Kind == KndDevice || m.Objects[i].Kind == KndNode) slotBase[i] = static_cast<int32_t>(withPorts++);
  std::vector<uint8_t> slot(withPorts * Slots, 0);
  auto slotOf = [&](size_t obj, int64_t face, int64_t pos) -> uint8_t* {
    return &slot[static_cast<size_t>(slotBase[obj]) * Slots + static_cast<size_t>(face * MaxSocksPerFace + pos)];
  };
  for (size_t i = 0; i < m.Objects.size(); ++i) {
    if (slotBase[i] < 0) continue;
    for (const TPrjPort& p : m.Objects[i].Ports) *slotOf(i, p.FaceId, p.PosId) = 1;
  }

  size_t kept = 0;
  for (size_t i = 0; i < m.Wires.size(); ++i) {
    const TRawRecord& r = raw.Wires[i];
    uint8_t* ends[2] = {nullptr, nullptr};
    int32_t objs[2] = {-1, -1};
    std::string why;
    for (int k = 0; k < 2 && why.empty(); ++k) {
      const TRawEnd& e = r.End[k];
      const std::string obj = "object " + std::to_string(e.Obj);
      objs[k] = object(e);
      if (!e.Present) {
        why = std::string("it has no ") + Nth(k) + " end";
      } else if (!e.HasObj) {
        why = std::string("its ") + Nth(k) + " end names no object";
      } else if (objs[k] < 0) {
        why = obj + " does not exist";
      } else if (slotBase[static_cast<size_t>(objs[k])] < 0 || e.Face < 0 || e.Face >= FaceCount || e.Pos < 0 ||
                 e.Pos >= MaxSocksPerFace || *slotOf(static_cast<size_t>(objs[k]), e.Face, e.Pos) == 0) {
        why = obj + " has no port on face " + std::to_string(e.Face) + ", socket " + std::to_string(e.Pos);
      } else {
        ends[k] = slotOf(static_cast<size_t>(objs[k]), e.Face, e.Pos);
        if (*ends[k] == 2) why = "a port of " + obj + " has a wire already";
      }
    }
    if (why.empty() && objs[0] == objs[1]) why = "both ends are on one object";
    if (!why.empty()) {
      warn.Add(Label("Wire", "", r.Id) + " is skipped: " + why);
      continue;
    }
    *ends[0] = *ends[1] = 2;
    if (kept != i) m.Wires[kept] = m.Wires[i];
    ++kept;
  }
  m.Wires.resize(kept);
  // A port is connected when a wire reaches it.
  for (size_t i = 0; i < m.Objects.size(); ++i) {
    if (slotBase[i] < 0) continue;
    for (TPrjPort& p : m.Objects[i].Ports) p.Connected = *slotOf(i, p.FaceId, p.PosId) == 2;
  }

  kept = 0;
  for (size_t i = 0; i < m.Links.size(); ++i) {
    const TRawRecord& r = raw.Links[i];
    std::string why;
    for (int k = 0; k < 2 && why.empty(); ++k) {
      if (!r.End[k].HasObj) why = std::string("its ") + Nth(k) + " end names no object";
      else if (object(r.End[k]) < 0) why = "object " + std::to_string(r.End[k].Obj) + " does not exist";
    }
    if (why.empty() && r.End[0].Obj == r.End[1].Obj) why = "both ends name one object";
    if (!why.empty()) {
      warn.Add(Label("Link", "", r.Id) + " is skipped: " + why);
      continue;
    }
    if (kept != i) m.Links[kept] = m.Links[i];
    ++kept;
  }
  m.Links.resize(kept);
}

}  // namespace

std::string ProjectObjectLabel(const TPrjObject& o) { return Label(KindName(o.Kind), o.Name, o.Id); }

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
    ReadRoot(root, m, warn);
    // The sections by name, each kind in document order, the kinds in this order.
    static const char* const Order[] = {"Camera", "Parameters", "Floors", "Objects", "Wires", "Links", "CameraRoute"};
    std::vector<pugi::xml_node> sections[7];
    for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      for (int k = 0; k < 7; ++k)
        if (std::strcmp(c.name(), Order[k]) == 0) sections[k].push_back(c);
    }
    TRawRecords raw;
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
    raw.Floors.reserve(m.Floors.capacity());
    raw.Objects.reserve(m.Objects.capacity());
    raw.Wires.reserve(m.Wires.capacity());
    raw.Links.reserve(m.Links.capacity());
    size_t points = 0;
    for (pugi::xml_node n : sections[0]) ReadCamera(n, m, warn);
    for (pugi::xml_node n : sections[1]) ReadParameters(n, m, warn);
    for (pugi::xml_node n : sections[2]) ReadFloors(n, m, raw, warn);
    for (pugi::xml_node n : sections[3]) ReadObjects(n, m, raw, warn);
    for (pugi::xml_node n : sections[4]) ReadWires(n, m, raw, warn);
    for (pugi::xml_node n : sections[5]) ReadLinks(n, m, raw, warn);
    for (pugi::xml_node n : sections[6]) ReadRoute(n, m, warn, points);
    CheckAll(m, raw, warn);
    CheckReferences(m, raw, warn);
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
