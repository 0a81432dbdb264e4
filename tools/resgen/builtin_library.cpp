// The built-in device-type library "Computing": a complete library file (one zlib stream around
// the XML text), written with fixed dates so that every build gives the same bytes.
#include <algorithm>
#include <string>

#include "device_pictures.h"
#include "resgen.h"

namespace {

constexpr const char* Stamp = "2024-01-15T12:00:00Z";

std::string Base64Lines(const Bytes& data) {
  static const char* a = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t pos = 0; pos < data.size(); pos += 57) {
    const size_t end = std::min(data.size(), pos + 57);
    for (size_t i = pos; i < end; i += 3) {
      const size_t n = std::min<size_t>(3, end - i);
      uint32_t v = uint32_t(data[i]) << 16;
      if (n > 1) v |= uint32_t(data[i + 1]) << 8;
      if (n > 2) v |= data[i + 2];
      out += a[v >> 18];
      out += a[(v >> 12) & 63];
      out += n > 1 ? a[(v >> 6) & 63] : '=';
      out += n > 2 ? a[v & 63] : '=';
    }
    out += "\r\n";
  }
  return out;
}

Bytes Library() {
  const std::vector<BuiltinGroup> groups = BuiltinGroups();
  size_t typeCount = 0;
  for (const BuiltinGroup& g : groups) typeCount += g.types.size();
  // Names here are plain ASCII without characters XML would escape.
  std::string x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
  x += "<Kvolib Version=\"1.0\" Created=\"" + std::string(Stamp) + "\" Modified=\"" + Stamp +
       "\" Name=\"Computing\" Description=\"\" Id=\"34942\">";
  x += "<Groups Number=\"" + std::to_string(groups.size()) + "\">";
  for (const BuiltinGroup& g : groups) x += "<Group Name=\"" + g.name + "\"></Group>";
  x += "</Groups><Types Number=\"" + std::to_string(typeCount) + "\">";
  for (const BuiltinGroup& g : groups)
    for (const BuiltinType& t : g.types)
      x += "<Type Id=\"" + std::to_string(t.id) + "\"><Name>" + t.name + "</Name><Description></Description><Group>" +
           g.name + "</Group><Image>" + Base64Lines(t.png) + "</Image></Type>";
  x += "</Types></Kvolib>\r\n";
  return DeflateZ(Bytes(x.begin(), x.end()));
}

RegisterResource r("LibComputing.kvl", Library);

}  // namespace
