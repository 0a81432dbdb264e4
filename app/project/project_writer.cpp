/*
 * Turns a project model into the XML of a Kvoprj document and writes it to disk as one zlib
 * stream. TXml appends everything to one string. Escape applies the text rules shared with the
 * reader, and Section writes a counted container with one child per record. WriteProjectModel
 * reads its own XML back with ReadProjectXml and compares the record counts, then compresses the
 * text and writes the file atomically. A failure at any step returns false with a message and
 * leaves the file untouched.
 */
#include "app/project/project_writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "app/project/project_reader.h"
#include "app/project/project_text.h"
#include "base/folders.h"
#include "base/text_utils.h"
#include "base/zstream.h"

namespace {

// Appends text escaped for XML, as a project file holds it (project_text.h). In attributes, tab,
// line feed and carriage return are written as character references so that reading gives them
// back; in element text only the carriage return is.
void Escape(std::string& out, const std::string& s, bool attr) {
  // Multi-byte units that can be kept are copied as they are, bytes that are not UTF-8 become
  // U+FFFD, and dropped characters are written as nothing. For example, the attribute text "a\tb"
  // becomes "a&#9;b".
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const size_t n = s.size();
  size_t len = 0;
  for (size_t i = 0; i < n; i += len) {
    switch (NextXmlUnit(p, n, i, len)) {
      case TXmlUnit::Drop: break;
      case TXmlUnit::Replace: out += "\xEF\xBF\xBD"; break;
      case TXmlUnit::Keep:
        if (len > 1) {
          out.append(s, i, len);
          break;
        }
        switch (p[i]) {
          case '&': out += "&amp;"; break;
          case '<': out += "&lt;"; break;
          case '>': out += "&gt;"; break;
          // A quote needs a reference only inside the double-quoted attribute values.
          case '"': if (attr) out += "&quot;"; else out += '"'; break;
          case '\t': if (attr) out += "&#9;"; else out += '\t'; break;
          case '\n': if (attr) out += "&#10;"; else out += '\n'; break;
          // A literal carriage return would be turned into a line feed by XML line-end handling,
          // so it is always written as a reference.
          case '\r': out += "&#13;"; break;
          default: out += static_cast<char>(p[i]); break;
        }
        break;
    }
  }
}

class TXml {
 public:
  // The reserve is only a size estimate; the string still grows beyond it.
  explicit TXml(size_t reserve) { FOut.reserve(reserve); }
  void Open(const char* name) {
    FOut += '<';
    FOut += name;
  }
  void Attr(const char* name, const std::string& value) {
    FOut += ' ';
    FOut += name;
    FOut += "=\"";
    Escape(FOut, value, true);
    FOut += '"';
  }
  // The value is appended without escaping, so callers pass only numbers and fixed words.
  void AttrRaw(const char* name, std::string_view value) {  // numbers: nothing to escape
    FOut += ' ';
    FOut += name;
    FOut += "=\"";
    FOut += value;
    FOut += '"';
  }
  void EndOpen() { FOut += '>'; }
  void EndEmpty() { FOut += "/>"; }
  void Close(const char* name) {
    FOut += "</";
    FOut += name;
    FOut += '>';
  }
  // An empty text gives a self-closing element such as "<Name/>".
  void Child(const char* name, const std::string& text) {
    if (text.empty()) {
      Open(name);
      EndEmpty();
      return;
    }
    Open(name);
    EndOpen();
    Escape(FOut, text, false);
    Close(name);
  }
  void ChildRaw(const char* name, std::string_view text) {
    Open(name);
    EndOpen();
    FOut += text;
    Close(name);
  }
  std::string& Out() { return FOut; }

 private:
  std::string FOut;
};

std::string Int(int64_t v) {
  // 24 characters hold any int64_t (at most 20 with the sign), so to_chars cannot run out of room.
  char buf[24];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}
const char* Bool(bool v) { return v ? "true" : "false"; }
// For example, the point (1, 2, 3) becomes the three ProjectN3 texts joined by commas.
std::string Vec(const TVertex& v) { return ProjectN3(v.X) + "," + ProjectN3(v.Y) + "," + ProjectN3(v.Z); }

const char* DisKindText(TDisKnd k) {
  switch (k) {
    case DisKndPicture: return "Picture";
    case DisKndVideo: return "Video";
    // Any kind other than picture or video is written as Blank.
    default: return "Blank";
  }
}

void WriteObject(TXml& x, const TPrjObject& o) {
  x.Open("Object");
  // The children follow a fixed order, and the fields of one kind appear only for objects of that
  // kind.
  x.AttrRaw("Kind", Int(o.Kind));
  x.AttrRaw("Id", Int(o.Id));
  x.EndOpen();
  x.ChildRaw("Position", Vec(o.Position));
  x.ChildRaw("Radius", ProjectGeneralFloat(o.Radius));
  x.ChildRaw("UID", Int(o.UID));
  x.ChildRaw("Rotation", Int(o.Rotation));
  x.Child("Name", o.Name);
  x.Child("Description", o.Description);
  x.ChildRaw("FloorId", Int(o.FloorId));
  x.ChildRaw("ColorId", Int(o.ColorId));
  if (o.Kind == KndNode) x.ChildRaw("Concealable", Bool(o.Concealable));
  if ((o.Kind == KndDevice || o.Kind == KndNode) && o.HasPorts) {
    // An empty port list still writes "<Ports/>" when HasPorts is set, so a save keeps the
    // difference from having no Ports element.
    if (o.Ports.empty()) {
      x.Open("Ports");
      x.EndEmpty();
    } else {
      x.Open("Ports");
      x.EndOpen();
      for (const TPrjPort& p : o.Ports) {
        x.Open("Port");
        x.Attr("Name", p.Name);
        x.AttrRaw("Connected", Bool(p.Connected));
        x.AttrRaw("ShowArrow", Bool(p.ShowArrow));
        x.AttrRaw("FaceId", Int(p.FaceId));
        x.AttrRaw("PosId", Int(p.PosId));
        x.EndEmpty();
      }
      x.Close("Ports");
    }
  }
  if (o.Kind == KndDisplay) {
    x.ChildRaw("Kind", DisKindText(o.DisKind));
    x.ChildRaw("Angle", ProjectN3(o.Angle));
    x.ChildRaw("SelfIlluminated", Bool(o.SelfIlluminated));
    x.Child("VideoFile", o.VideoFile);
    x.Child("StillFile", o.StillFile);
    x.ChildRaw("AutoPlay", Bool(o.AutoPlay));
    x.ChildRaw("LoopedPlay", Bool(o.LoopedPlay));
  }
  if (o.Kind == KndLight) {
    x.ChildRaw("Active", Bool(o.Active));
    x.ChildRaw("Intensity", ProjectN3(o.Intensity));
    x.ChildRaw("Height", ProjectN3(o.Height));
  }
  x.Close("Object");
}

void WriteEnd(TXml& x, const char* name, const TPrjWireEnd& e) {
  // An absent end writes no element at all.
  if (!e.Present) return;
  x.Open(name);
  x.AttrRaw("ObjId", Int(e.ObjId));
  x.AttrRaw("FaceId", Int(e.FaceId));
  x.AttrRaw("PosId", Int(e.PosId));
  x.EndEmpty();
}

template <typename T>
void Section(TXml& x, const char* name, const std::vector<T>& items, void (*write)(TXml&, const T&)) {
  x.Open(name);
  // The Number attribute always carries the count. An empty section becomes, for example, "<Links
  // Number="0"/>".
  x.AttrRaw("Number", Int(static_cast<int64_t>(items.size())));
  if (items.empty()) {
    x.EndEmpty();
    return;
  }
  x.EndOpen();
  for (const T& item : items) write(x, item);
  x.Close(name);
}

void WriteFloor(TXml& x, const TPrjFloor& f) {
  x.Open("Floor");
  x.AttrRaw("Id", Int(f.Id));
  x.EndOpen();
  x.Child("Name", f.Name);
  x.Child("Description", f.Description);
  x.ChildRaw("Position", Vec(f.Position));
  // Width and height are written as integers joined by a comma, for example "20,10".
  x.ChildRaw("Size", Int(f.Width) + "," + Int(f.Height));
  x.ChildRaw("TextureId", Int(f.TextureId));
  x.ChildRaw("ColorId", Int(f.ColorId));
  x.Close("Floor");
}

void WriteWire(TXml& x, const TPrjWire& w) {
  x.Open("Wire");
  x.AttrRaw("Id", Int(w.Id));
  x.EndOpen();
  x.ChildRaw("ColorId", Int(w.ColorId));
  x.ChildRaw("TypeId", Int(w.TypeId));
  x.ChildRaw("ReversePath", Bool(w.ReversePath));
  WriteEnd(x, "Port1", w.Port1);
  WriteEnd(x, "Port2", w.Port2);
  x.Close("Wire");
}

void WriteLink(TXml& x, const TPrjLink& l) {
  x.Open("Link");
  x.AttrRaw("Id", Int(l.Id));
  x.EndOpen();
  x.ChildRaw("ColorId", Int(l.ColorId));
  x.ChildRaw("TypeId", Int(l.TypeId));
  x.ChildRaw("ObjId1", Int(l.ObjId1));
  x.ChildRaw("ObjId2", Int(l.ObjId2));
  x.Close("Link");
}

// Counted only for the size estimate in ProjectToXml.
size_t CountPorts(const TProjectModel& m) {
  size_t n = 0;
  for (const TPrjObject& o : m.Objects) n += o.Ports.size();
  return n;
}

}  // namespace

std::string ProjectN3(double v) {
  // Non-finite values are written as "0.0", so the file never holds inf or nan.
  if (!std::isfinite(v)) return "0.0";
  return FloatToText3(v);
}

std::string ProjectGeneralFloat(double v) {
  if (!std::isfinite(v)) return "0";
  char buf[64];
  // The general format with 15 significant digits. The exponent is then rewritten: "1e+20" becomes
  // "1E20", and "1e-05" goes through sign "-" and digits "05" to "1E-5".
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  std::string s(buf, res.ptr);
  // The exponent as the other program writes it: "1E20", "1E-5".
  const size_t e = s.find('e');
  if (e == std::string::npos) return s;
  std::string mant = s.substr(0, e), exp = s.substr(e + 1);
  bool neg = false;
  if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
    neg = exp[0] == '-';
    exp.erase(0, 1);
  }
  while (exp.size() > 1 && exp[0] == '0') exp.erase(0, 1);
  return mant + "E" + (neg ? "-" : "") + exp;
}

std::string ProjectToXml(const TProjectModel& m) {
  // An estimate of bytes per record for each kind, plus 4096 for the header and root.
  TXml x(4096 + m.Floors.size() * 260 + m.Objects.size() * 420 + CountPorts(m) * 90 + m.Wires.size() * 230 +
         m.Links.size() * 160 + m.Route.size() * 200);
  // The declaration ends in CR LF, written raw because it is not element text.
  x.Out() += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  x.Open("Kvoprj");
  x.Attr("Version", "1.0");
  x.Attr("Created", DateTimeZToIso(m.Info.Created));
  x.Attr("Modified", DateTimeZToIso(m.Info.Modified));
  x.Attr("Author", m.Info.Author);
  x.Attr("Company", m.Info.Company);
  x.Attr("Title", m.Info.Title);
  x.Attr("Description", m.Info.Description);
  x.Attr("Comments", m.Info.Comments);
  x.Attr("LogoFile", m.Info.LogoFile);
  x.EndOpen();

  x.Open("Camera");
  x.AttrRaw("Position", Vec(m.Camera.Position));
  x.AttrRaw("Yaw", ProjectN3(m.Camera.Yaw));
  x.AttrRaw("Pitch", ProjectN3(m.Camera.Pitch));
  x.AttrRaw("Light", Bool(m.Camera.Light));
  x.EndEmpty();
  x.Open("Parameters");
  x.AttrRaw("ShowNodes", Bool(m.ShowNodes));
  x.EndEmpty();

  Section(x, "Floors", m.Floors, &WriteFloor);
  Section(x, "Objects", m.Objects, &WriteObject);
  Section(x, "Wires", m.Wires, &WriteWire);
  Section(x, "Links", m.Links, &WriteLink);

  x.Open("CameraRoute");
  x.AttrRaw("Number", Int(static_cast<int64_t>(m.Route.size())));
  if (m.Route.empty()) {
    x.EndEmpty();
  } else {
    x.EndOpen();
    int64_t i = 0;
    for (const TPrjPoint& p : m.Route) {
      x.Open("Point");
      // The point's Name is its position from 1 and is not taken from the model.
      x.AttrRaw("Name", Int(++i));
      x.AttrRaw("Position", Vec(p.Src));
      x.AttrRaw("Destination", Vec(p.Dst));
      x.AttrRaw("Yaw", ProjectN3(p.AngH));
      x.AttrRaw("Pitch", ProjectN3(p.AngV));
      x.AttrRaw("Delay", Int(p.Delay));
      x.Attr("Script", p.Script);
      x.EndEmpty();
    }
    x.Close("CameraRoute");
  }
  x.Close("Kvoprj");
  return std::move(x.Out());
}

bool WriteProjectModel(const std::string& path, const TProjectModel& m, std::string& error) {
  error.clear();
  const std::string xml = ProjectToXml(m);
  // Our own output must read back whole, with every record, before it may replace a file.
  TProjectModel back;
  // Only the result and the counts of the five record lists are compared; ports and the values
  // themselves are not checked.
  const TProjectReadResult r = ReadProjectXml(xml.data(), xml.size(), back);
  if (r.Code != PrjLoaded || back.Floors.size() != m.Floors.size() || back.Objects.size() != m.Objects.size() ||
      back.Wires.size() != m.Wires.size() || back.Links.size() != m.Links.size() ||
      back.Route.size() != m.Route.size()) {
    error = "The project was not saved: its data could not be read back (" +
            (r.Code == PrjLoaded ? std::string("records differ") : ProjectResultMessage(r.Code, r.Error)) + ").";
    return false;
  }
  const std::vector<uint8_t> plain(xml.begin(), xml.end());
  std::vector<uint8_t> packed;
  // A non-zero result from the compressor is treated as failure, and nothing is written.
  if (CompressStreamZ(&plain, &packed) != 0) {
    error = "The project was not saved: its data could not be compressed.";
    return false;
  }
  std::string why;
  // The path and the reason from WriteFileAtomic form the message; on this failure the file is
  // left as it was.
  if (!WriteFileAtomic(path, packed, &why)) {
    error = "Cannot create file \"" + path + "\". " + why + ".";
    return false;
  }
  return true;
}
