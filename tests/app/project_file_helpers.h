/*
 * Builds the inputs and checks that the project-file tests share. Each string builder returns one
 * complete XML element with fixed, valid defaults. A test nests them (Floor inside Floors, Port
 * inside Device, all inside Doc) and then uses Replaced to spoil exactly one value. EveryKind
 * gives a model holding every record kind with awkward texts, and ExpectSameModel compares two
 * models field by field, so a model that was written and read back can be checked against the
 * original. TempFolder owns a fresh directory for the object's lifetime, writes files plain or
 * through CompressStreamZ, and reads them back raw or inflated.
 */
#pragma once
// Small project files made by the tests: XML texts of the format's sections, and a temporary
// folder to write them into (plain or compressed).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/project/project_model.h"
#include "base/iso8601.h"
#include "base/zstream.h"

namespace prjtest {

// The declaration ends in CR LF, and Doc puts it before the root element.
inline const char* const Head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
// The default root for Doc; it opens but does not close, because Doc adds the closing tag. Tests
// that check project info rely on Author "Ann" and Title "T" from here, and Replaced edits these
// attributes to spoil one of them.
inline const char* const Root =
    "<Kvoprj Version=\"1.0\" Created=\"2014-03-07T09:05:03+01:00\" Modified=\"2014-03-08T10:00:00Z\" "
    "Author=\"Ann\" Company=\"Co\" Title=\"T\" Description=\"\" Comments=\"\" LogoFile=\"\">";

// Joins the declaration, the root and the sections, then closes with the root's own name: the text
// after '<' up to the first space or '>'. For Root, find_first_of gives 7, so substr(1, 6) is
// "Kvoprj" and the end tag is "</Kvoprj>"; a root "<Kvolib Version=...>" closes as "</Kvolib>". An
// empty sections vector yields a root with no children.
inline std::string Doc(const std::vector<std::string>& sections, const std::string& root = Root) {
  std::string s = std::string(Head) + root;
  for (const std::string& part : sections) s += part;
  return s + "</" + root.substr(1, root.find_first_of(" >") - 1) + ">";
}

// A complete floor record with identifier id; extra is inserted just before the closing tag. Tests
// spoil it by replacing the literal texts "1800,1200", "0.0,0.0,0.0", "<TextureId>0" or "
// Id=\"N\"", so those defaults must stay exactly as written.
inline std::string Floor(int id, const std::string& name = "F", const std::string& extra = "") {
  return "<Floor Id=\"" + std::to_string(id) + "\"><Name>" + name +
         "</Name><Description/><Position>0.0,0.0,0.0</Position><Size>1800,1200</Size><TextureId>0</TextureId>"
         "<ColorId>0</ColorId>" + extra + "</Floor>";
}
// The Number attribute is always "0", whatever items holds; tests built on these wrappers still
// expect every item to be read, so this count is never what they exercise.
inline std::string Floors(const std::string& items) { return "<Floors Number=\"0\">" + items + "</Floors>"; }

// A port on socket pos of face face, always with Connected="false" and ShowArrow="true"; these
// attribute texts are the substrings tests replace.
inline std::string Port(int face, int pos, const std::string& name = "p") {
  return "<Port Name=\"" + name + "\" Connected=\"false\" ShowArrow=\"true\" FaceId=\"" + std::to_string(face) +
         "\" PosId=\"" + std::to_string(pos) + "\"/>";
}
// A device record (Kind 2) named "D" plus id, on floor 1, with radius 50 and colour 2; extra goes
// after ColorId and before the Ports list. Tests depend on the exact texts ">50<", "<ColorId>2"
// and "<Rotation>0" to alter one value.
inline std::string Device(int id, const std::string& ports, const std::string& pos = "100.0,0.0,0.0",
                          const std::string& extra = "") {
  return "<Object Kind=\"2\" Id=\"" + std::to_string(id) + "\"><Position>" + pos +
         "</Position><Radius>50</Radius><UID>0</UID><Rotation>0</Rotation><Name>D" + std::to_string(id) +
         "</Name><Description/><FloorId>1</FloorId><ColorId>2</ColorId>" + extra + "<Ports>" + ports +
         "</Ports></Object>";
}
// A node record (Kind 3) named "N" plus id, with radius 10 and Concealable false; unlike Device it
// has no UID, Rotation, Description or extra parameter.
inline std::string Node(int id, const std::string& ports, const std::string& pos = "400.0,0.0,60.0") {
  return "<Object Kind=\"3\" Id=\"" + std::to_string(id) + "\"><Position>" + pos +
         "</Position><Radius>10</Radius><Name>N" + std::to_string(id) +
         "</Name><FloorId>1</FloorId><ColorId>1</ColorId><Concealable>false</Concealable><Ports>" + ports +
         "</Ports></Object>";
}
inline std::string Objects(const std::string& items) { return "<Objects Number=\"0\">" + items + "</Objects>"; }
// A wire from port (face1, pos1) of object obj1 to port (face2, pos2) of object obj2, with the
// colour and type ids as given and ReversePath false. Wire(40, 10, 3, 12, 11, 4, 0) joins face 3
// socket 12 of object 10 to face 4 socket 0 of object 11.
inline std::string Wire(int id, int obj1, int face1, int pos1, int obj2, int face2, int pos2, int colour = 1,
                        int type = 0) {
  // Builds one self-closing end element named n, so both ends share one attribute order that tests
  // match with ObjId="..." substrings.
  auto end = [](const char* n, int o, int f, int p) {
    return std::string("<") + n + " ObjId=\"" + std::to_string(o) + "\" FaceId=\"" + std::to_string(f) +
           "\" PosId=\"" + std::to_string(p) + "\"/>";
  };
  return "<Wire Id=\"" + std::to_string(id) + "\"><ColorId>" + std::to_string(colour) + "</ColorId><TypeId>" +
         std::to_string(type) + "</TypeId><ReversePath>false</ReversePath>" + end("Port1", obj1, face1, pos1) +
         end("Port2", obj2, face2, pos2) + "</Wire>";
}
inline std::string Wires(const std::string& items) { return "<Wires Number=\"0\">" + items + "</Wires>"; }
// A link between objects a and b, always with ColorId 4 and TypeId 1.
inline std::string Link(int id, int a, int b) {
  return "<Link Id=\"" + std::to_string(id) + "\"><ColorId>4</ColorId><TypeId>1</TypeId><ObjId1>" +
         std::to_string(a) + "</ObjId1><ObjId2>" + std::to_string(b) + "</ObjId2></Link>";
}
inline std::string Links(const std::string& items) { return "<Links Number=\"0\">" + items + "</Links>"; }

// An exact comparison of all three coordinates with no tolerance; callers pass values that survive
// the written form exactly, such as 12.5,-1500.125,500.0.
inline bool Same(const TVertex& a, const TVertex& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }

// `text` with the first `from` replaced by `to`.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  // A pattern that is not found is a non-fatal failure that names the pattern and the text, and
  // the text comes back unchanged; without this check a stale pattern would silently test the
  // unspoilt record.
  EXPECT_NE(at, std::string::npos) << from << " in " << text;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// A model with every kind of record and the awkward values a user may type.
inline TProjectModel EveryKind() {
  // The strings below mix what a writer must escape or keep: non-ASCII letters, &, <, > and
  // quotes, newline and tab, spaces at both ends, and a backslash. The two timestamps carry
  // different UTC offsets.
  TProjectModel m;
  IsoToDateTimeZ("2014-03-07T09:05:03+01:00", m.Info.Created);
  IsoToDateTimeZ("2020-12-31T23:59:59-05:30", m.Info.Modified);
  m.Info.Author = "Zoë Ærøskøbing";
  m.Info.Company = "A & B <C> \"D\"";
  m.Info.Title = "Halle 7 — Verteiler";
  m.Info.Description = "line one\nline two\ttab";
  m.Info.Comments = "  spaces kept  ";
  m.Info.LogoFile = "media\\logo.tga";
  m.HasCamera = true;
  // The camera position values have at most three decimals, so ExpectSameModel can compare them
  // exactly after a round trip.
  m.Camera = {TVertex{12.5, -1500.125, 500.0}, 33.25, -15.5, false};
  m.ShowNodes = false;
  // The second floor has empty texts and a size of 10 by 40000; EveryKindRoundTripsThroughAFile
  // looks for "<Size>10,40000</Size>".
  m.Floors.push_back({7, "Erdgeschoß", "Ground ☃", TVertex{0, 0, 0}, 1800, 1200, 19, 6});
  m.Floors.push_back({8, "", "", TVertex{100.5, -200.25, 300.125}, 10, 40000, 0, 0});
  TPrjObject dev;
  // The radius carries far more digits than the three-decimal positions, so the round trip checks
  // the general number form; its written text "50.123456789012" is matched exactly.
  dev.Kind = KndDevice, dev.Id = 100, dev.Position = {1.001, 2.002, 3.003}, dev.Radius = 50.123456789012;
  // 4294967295 is the largest 32-bit unsigned value, and the round trip expects it written out in
  // full.
  dev.UID = 4294967295u, dev.Rotation = 3, dev.Name = "Server ä", dev.Description = "<rack>", dev.FloorId = 7;
  dev.ColorId = 2, dev.HasPorts = true;
  // eth0 and the node's only port are marked connected because wire 200 joins exactly these two:
  // face 3 socket 12 of device 100 and face 4 socket 0 of node 101. eth1, which no wire reaches,
  // is not connected.
  dev.Ports = {{"eth0", true, false, 3, 12}, {"eth1", false, true, 0, 24}};
  TPrjObject node;
  node.Kind = KndNode, node.Id = 101, node.Position = {400, 0, 60}, node.Radius = 10, node.Name = "N1";
  node.FloorId = 7, node.ColorId = 1, node.Concealable = false, node.HasPorts = true;
  node.Ports = {{"", true, true, 4, 0}};
  TPrjObject light;
  light.Kind = KndLight, light.Id = 102, light.Position = {0, 0, 0}, light.Radius = LightSize, light.ColorId = 6;
  light.Active = true, light.Intensity = 0.6f, light.Height = 250, light.FloorId = 7;
  TPrjObject disp;
  disp.Kind = KndDisplay, disp.Id = 103, disp.Position = {-300, 0, 0}, disp.Radius = DisplaySize;
  disp.Name = "Screen", disp.Description = "d", disp.ColorId = 6, disp.DisKind = DisKndVideo, disp.Angle = 90.5;
  disp.SelfIlluminated = true, disp.VideoFile = "v\\clip.vid", disp.StillFile = "still.jpg", disp.AutoPlay = true;
  disp.LoopedPlay = true, disp.FloorId = 7;
  m.Objects = {dev, node, light, disp};
  TPrjWire w;
  w.Id = 200, w.ColorId = 5, w.TypeId = 4, w.ReversePath = true;
  w.Port1 = {true, 100, 3, 12};
  w.Port2 = {true, 101, 4, 0};
  m.Wires = {w};
  // The only link joins device 100 and display 103, and both are present in Objects.
  m.Links = {{300, 3, 2, 100, 103}};
  // There are two way points: the first has a delay of 2000 and a script naming objects 102 and
  // 103, the second has zero delay and an empty script, so both forms must survive.
  m.Route = {{TVertex{0, -1000, 300}, TVertex{5.5, -6.25, 7.125}, 359.999, -10.5, 2000, "102:ON;+103:PLAY;"},
             {TVertex{10, 10, 10}, TVertex{1, 1, 1}, 12.5, 45.25, 0, ""}};
  return m;
}

// With sameModified false, b was saved again (it carries a new modification time).
inline void ExpectSameModel(const TProjectModel& a, const TProjectModel& b, bool sameModified = true) {
  EXPECT_EQ(DateTimeZToIso(a.Info.Created), DateTimeZToIso(b.Info.Created));
  if (sameModified) {
    EXPECT_EQ(DateTimeZToIso(a.Info.Modified), DateTimeZToIso(b.Info.Modified));
  }
  EXPECT_EQ(a.Info.Author, b.Info.Author);
  EXPECT_EQ(a.Info.Company, b.Info.Company);
  EXPECT_EQ(a.Info.Title, b.Info.Title);
  EXPECT_EQ(a.Info.Description, b.Info.Description);
  EXPECT_EQ(a.Info.Comments, b.Info.Comments);
  EXPECT_EQ(a.Info.LogoFile, b.Info.LogoFile);
  EXPECT_TRUE(Same(a.Camera.Position, b.Camera.Position));
  EXPECT_EQ(a.Camera.Yaw, b.Camera.Yaw);
  EXPECT_EQ(a.Camera.Pitch, b.Camera.Pitch);
  EXPECT_EQ(a.Camera.Light, b.Camera.Light);
  EXPECT_EQ(a.ShowNodes, b.ShowNodes);
  // ASSERT_EQ inside this void helper ends only the helper when a count differs, so the indexed
  // loop below never reads past the shorter vector; the calling test goes on.
  ASSERT_EQ(a.Floors.size(), b.Floors.size());
  for (size_t i = 0; i < a.Floors.size(); ++i) {
    EXPECT_EQ(a.Floors[i].Id, b.Floors[i].Id);
    EXPECT_EQ(a.Floors[i].Name, b.Floors[i].Name);
    EXPECT_EQ(a.Floors[i].Description, b.Floors[i].Description);
    EXPECT_TRUE(Same(a.Floors[i].Position, b.Floors[i].Position));
    EXPECT_EQ(a.Floors[i].Width, b.Floors[i].Width);
    EXPECT_EQ(a.Floors[i].Height, b.Floors[i].Height);
    EXPECT_EQ(a.Floors[i].TextureId, b.Floors[i].TextureId);
    EXPECT_EQ(a.Floors[i].ColorId, b.Floors[i].ColorId);
  }
  ASSERT_EQ(a.Objects.size(), b.Objects.size());
  for (size_t i = 0; i < a.Objects.size(); ++i) {
    const TPrjObject &x = a.Objects[i], &y = b.Objects[i];
    EXPECT_EQ(x.Kind, y.Kind);
    EXPECT_EQ(x.Id, y.Id);
    // Positions are written with three decimals, so they come back within half a thousandth: 1.001
    // stays 1.001, while 2.0005 would come back as 2.001.
    EXPECT_NEAR(x.Position.X, y.Position.X, 5e-4);
    EXPECT_NEAR(x.Position.Y, y.Position.Y, 5e-4);
    EXPECT_NEAR(x.Position.Z, y.Position.Z, 5e-4);
    EXPECT_EQ(x.Radius, y.Radius) << "a radius keeps 15 significant digits";
    EXPECT_EQ(x.UID, y.UID);
    EXPECT_EQ(x.Rotation, y.Rotation);
    EXPECT_EQ(x.Name, y.Name);
    EXPECT_EQ(x.Description, y.Description);
    EXPECT_EQ(x.FloorId, y.FloorId);
    EXPECT_EQ(x.ColorId, y.ColorId);
    EXPECT_EQ(x.Concealable, y.Concealable);
    EXPECT_EQ(x.HasPorts, y.HasPorts);
    ASSERT_EQ(x.Ports.size(), y.Ports.size());
    for (size_t k = 0; k < x.Ports.size(); ++k) {
      EXPECT_EQ(x.Ports[k].Name, y.Ports[k].Name);
      EXPECT_EQ(x.Ports[k].Connected, y.Ports[k].Connected) << "connected by a wire";
      EXPECT_EQ(x.Ports[k].ShowArrow, y.Ports[k].ShowArrow);
      EXPECT_EQ(x.Ports[k].FaceId, y.Ports[k].FaceId);
      EXPECT_EQ(x.Ports[k].PosId, y.Ports[k].PosId);
    }
    EXPECT_EQ(x.DisKind, y.DisKind);
    EXPECT_EQ(x.Angle, y.Angle);
    EXPECT_EQ(x.SelfIlluminated, y.SelfIlluminated);
    EXPECT_EQ(x.VideoFile, y.VideoFile);
    EXPECT_EQ(x.StillFile, y.StillFile);
    EXPECT_EQ(x.AutoPlay, y.AutoPlay);
    EXPECT_EQ(x.LoopedPlay, y.LoopedPlay);
    EXPECT_EQ(x.Active, y.Active);
    // EXPECT_FLOAT_EQ allows a difference of a few units in the last place of a float.
    EXPECT_FLOAT_EQ(x.Intensity, y.Intensity);
    EXPECT_EQ(x.Height, y.Height);
  }
  ASSERT_EQ(a.Wires.size(), b.Wires.size());
  for (size_t i = 0; i < a.Wires.size(); ++i) {
    EXPECT_EQ(a.Wires[i].Id, b.Wires[i].Id);
    EXPECT_EQ(a.Wires[i].ColorId, b.Wires[i].ColorId);
    EXPECT_EQ(a.Wires[i].TypeId, b.Wires[i].TypeId);
    EXPECT_EQ(a.Wires[i].ReversePath, b.Wires[i].ReversePath);
    const TPrjWireEnd* x[2] = {&a.Wires[i].Port1, &a.Wires[i].Port2};
    const TPrjWireEnd* y[2] = {&b.Wires[i].Port1, &b.Wires[i].Port2};
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(x[k]->Present, y[k]->Present) << "end " << k + 1;
      EXPECT_EQ(x[k]->ObjId, y[k]->ObjId) << "end " << k + 1;
      EXPECT_EQ(x[k]->FaceId, y[k]->FaceId) << "end " << k + 1;
      EXPECT_EQ(x[k]->PosId, y[k]->PosId) << "end " << k + 1;
    }
  }
  ASSERT_EQ(a.Links.size(), b.Links.size());
  for (size_t i = 0; i < a.Links.size(); ++i) {
    EXPECT_EQ(a.Links[i].Id, b.Links[i].Id);
    EXPECT_EQ(a.Links[i].ObjId1, b.Links[i].ObjId1);
    EXPECT_EQ(a.Links[i].ObjId2, b.Links[i].ObjId2);
    EXPECT_EQ(a.Links[i].ColorId, b.Links[i].ColorId);
    EXPECT_EQ(a.Links[i].TypeId, b.Links[i].TypeId);
  }
  ASSERT_EQ(a.Route.size(), b.Route.size());
  for (size_t i = 0; i < a.Route.size(); ++i) {
    EXPECT_TRUE(Same(a.Route[i].Src, b.Route[i].Src));
    EXPECT_TRUE(Same(a.Route[i].Dst, b.Route[i].Dst));
    EXPECT_EQ(a.Route[i].AngH, b.Route[i].AngH);
    EXPECT_EQ(a.Route[i].AngV, b.Route[i].AngV);
    EXPECT_EQ(a.Route[i].Delay, b.Route[i].Delay);
    EXPECT_EQ(a.Route[i].Script, b.Route[i].Script);
  }
}

// Owns a fresh directory under the system temporary path for as long as the object lives. Each
// writing helper returns the full path it wrote, so a test can pass it straight to the reader.
class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vx_prj_XXXXXX").string();
    // mkdtemp replaces the six X characters in the buffer with a unique suffix and creates the
    // directory, so each TempFolder gets its own folder.
    FPath = mkdtemp(tmpl.data());
  }
  // Removes the folder and everything written into it, the localedef output in the locale test
  // included.
  ~TempFolder() { std::filesystem::remove_all(FPath); }
  const std::string& Path() const { return FPath; }
  // Joins the name with '/' without checking that it exists; a name with a missing subfolder gives
  // a path that cannot be written, which AFailedSaveLeavesTheOldFile relies on.
  std::string File(const std::string& name) const { return FPath + "/" + name; }
  std::string WriteRaw(const std::string& name, const std::string& bytes) const {
    // The ofstream is a temporary destroyed at the end of this statement, so the bytes are flushed
    // and the file closed before its path is returned and read.
    std::ofstream(File(name), std::ios::binary) << bytes;
    return File(name);
  }
  std::string WriteZ(const std::string& name, const std::string& xml) const {
    const std::vector<uint8_t> plain(xml.begin(), xml.end());
    std::vector<uint8_t> z;
    // The XML bytes go through CompressStreamZ, so the file holds the compressed form
    // ReadProjectFile is given; WriteRaw, by contrast, stores the text as it is.
    CompressStreamZ(&plain, &z);
    return WriteRaw(name, std::string(z.begin(), z.end()));
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file in binary; the extra parentheses stop the first argument from being
    // parsed as a function declaration. A file that cannot be opened gives an empty string.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The XML inside a compressed file.
  static std::string Inflated(const std::string& path) {
    const std::string z = Read(path);
    const std::vector<uint8_t> in(z.begin(), z.end());
    std::vector<uint8_t> out;
    // DecompressStreamZ reverses both WriteZ and the writer's own compression, so tests can
    // inspect the XML a save produced.
    DecompressStreamZ(&in, &out);
    return std::string(out.begin(), out.end());
  }

 private:
  std::string FPath;
};

}  // namespace prjtest
