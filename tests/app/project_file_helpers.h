#pragma once
// Small project files made by the tests: XML texts of the format's sections, and a temporary
// folder to write them into (plain or compressed).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/zstream.h"

namespace prjtest {

inline const char* const Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
inline const char* const Root =
    "<Kvoprj Version=\"1.0\" Created=\"2014-03-07T09:05:03+01:00\" Modified=\"2014-03-08T10:00:00Z\" "
    "Author=\"Ann\" Company=\"Co\" Title=\"T\" Description=\"\" Comments=\"\" LogoFile=\"\">";

inline std::string Doc(const std::vector<std::string>& sections, const std::string& root = Root) {
  std::string s = std::string(Head) + root;
  for (const std::string& part : sections) s += part;
  return s + "</" + root.substr(1, root.find_first_of(" >") - 1) + ">";
}

inline std::string Floor(int id, const std::string& name = "F", const std::string& extra = "") {
  return "<Floor Id=\"" + std::to_string(id) + "\"><Name>" + name +
         "</Name><Description/><Position>0.0,0.0,0.0</Position><Size>1800,1200</Size><TextureId>0</TextureId>"
         "<ColorId>0</ColorId>" + extra + "</Floor>";
}
inline std::string Floors(const std::string& items) { return "<Floors Number=\"0\">" + items + "</Floors>"; }

inline std::string Port(int face, int pos, const std::string& name = "p") {
  return "<Port Name=\"" + name + "\" Connected=\"false\" ShowArrow=\"true\" FaceId=\"" + std::to_string(face) +
         "\" PosId=\"" + std::to_string(pos) + "\"/>";
}
inline std::string Device(int id, const std::string& ports, const std::string& pos = "100.0,0.0,0.0",
                          const std::string& extra = "") {
  return "<Object Kind=\"2\" Id=\"" + std::to_string(id) + "\"><Position>" + pos +
         "</Position><Radius>50</Radius><UID>0</UID><Rotation>0</Rotation><Name>D" + std::to_string(id) +
         "</Name><Description/><FloorId>1</FloorId><ColorId>2</ColorId>" + extra + "<Ports>" + ports +
         "</Ports></Object>";
}
inline std::string Node(int id, const std::string& ports, const std::string& pos = "400.0,0.0,60.0") {
  return "<Object Kind=\"3\" Id=\"" + std::to_string(id) + "\"><Position>" + pos +
         "</Position><Radius>10</Radius><Name>N" + std::to_string(id) +
         "</Name><FloorId>1</FloorId><ColorId>1</ColorId><Concealable>false</Concealable><Ports>" + ports +
         "</Ports></Object>";
}
inline std::string Objects(const std::string& items) { return "<Objects Number=\"0\">" + items + "</Objects>"; }
inline std::string Wire(int id, int obj1, int face1, int pos1, int obj2, int face2, int pos2, int colour = 1,
                        int type = 0) {
  auto end = [](const char* n, int o, int f, int p) {
    return std::string("<") + n + " ObjId=\"" + std::to_string(o) + "\" FaceId=\"" + std::to_string(f) +
           "\" PosId=\"" + std::to_string(p) + "\"/>";
  };
  return "<Wire Id=\"" + std::to_string(id) + "\"><ColorId>" + std::to_string(colour) + "</ColorId><TypeId>" +
         std::to_string(type) + "</TypeId><ReversePath>false</ReversePath>" + end("Port1", obj1, face1, pos1) +
         end("Port2", obj2, face2, pos2) + "</Wire>";
}
inline std::string Wires(const std::string& items) { return "<Wires Number=\"0\">" + items + "</Wires>"; }
inline std::string Link(int id, int a, int b) {
  return "<Link Id=\"" + std::to_string(id) + "\"><ColorId>4</ColorId><TypeId>1</TypeId><ObjId1>" +
         std::to_string(a) + "</ObjId1><ObjId2>" + std::to_string(b) + "</ObjId2></Link>";
}
inline std::string Links(const std::string& items) { return "<Links Number=\"0\">" + items + "</Links>"; }

class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vx_prj_XXXXXX").string();
    FPath = mkdtemp(tmpl.data());
  }
  ~TempFolder() { std::filesystem::remove_all(FPath); }
  const std::string& Path() const { return FPath; }
  std::string File(const std::string& name) const { return FPath + "/" + name; }
  std::string WriteRaw(const std::string& name, const std::string& bytes) const {
    std::ofstream(File(name), std::ios::binary) << bytes;
    return File(name);
  }
  std::string WriteZ(const std::string& name, const std::string& xml) const {
    const std::vector<uint8_t> plain(xml.begin(), xml.end());
    std::vector<uint8_t> z;
    CompressStreamZ(&plain, &z);
    return WriteRaw(name, std::string(z.begin(), z.end()));
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The XML inside a compressed file.
  static std::string Inflated(const std::string& path) {
    const std::string z = Read(path);
    const std::vector<uint8_t> in(z.begin(), z.end());
    std::vector<uint8_t> out;
    DecompressStreamZ(&in, &out);
    return std::string(out.begin(), out.end());
  }

 private:
  std::string FPath;
};

}  // namespace prjtest
