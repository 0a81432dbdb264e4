// The project file without the scene: reading into the plain model, its checks, and writing.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "app/project/project_reader.h"
#include "app/project/project_writer.h"
#include "engine/model/work.h"
#include "engine/route/route_file.h"
#include "tests/app/project_file_helpers.h"

using namespace prjtest;
namespace fs = std::filesystem;

namespace {

// Reads XML text straight from memory through ReadProjectXml, skipping the file and decompression
// steps, so each case tests only parsing and the checks.
TProjectReadResult ReadXml(const std::string& xml, TProjectModel& m) { return ReadProjectXml(xml.data(), xml.size(), m); }

// True when any warning contains part as a substring; tests pass a distinctive fragment rather
// than the whole warning.
bool Warned(const TProjectReadResult& r, const std::string& part) {
  for (const std::string& w : r.Warnings)
    if (w.find(part) != std::string::npos) return true;
  return false;
}

// All warnings, one per line, appended to failure messages so that a failed check shows what the
// reader reported.
std::string AllWarnings(const TProjectReadResult& r) {
  std::string s;
  for (const std::string& w : r.Warnings) s += w + "\n";
  return s;
}

// Writes EveryKind to disk, checks the compressed container and the XML text, then reads the file
// back with no warnings and compares every field, the modification time included.
TEST(ProjectFile, EveryKindRoundTripsThroughAFile) {
  TempFolder dir;
  const TProjectModel m = EveryKind();
  std::string error;
  const std::string path = dir.File("every.kvp");
  ASSERT_TRUE(WriteProjectModel(path, m, error)) << error;
  // One zlib stream at level 9 around UTF-8 XML with the declaration first.
  const std::string bytes = TempFolder::Read(path);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(uint8_t(bytes[0]), 0x78);
  EXPECT_EQ(uint8_t(bytes[1]), 0xDA);
  const std::string xml = TempFolder::Inflated(path);
  // rfind with position 0 can match only at index 0, so this is a starts-with check.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  // The sections in the format's order.
  size_t at = 0;
  for (const char* tag : {"<Kvoprj Version=\"1.0\" Created=\"2014-03-07T09:05:03+01:00\"", "<Camera Position=",
                          "<Parameters ShowNodes=\"false\"", "<Floors Number=\"2\"", "<Objects Number=\"4\"",
                          "<Wires Number=\"1\"", "<Links Number=\"1\"", "<CameraRoute Number=\"2\"",
                          "<Point Name=\"2\""}) {
    // Each search starts at the previous match, so a tag that occurs only before the one found
    // last is missed and fails. On a miss, at stays put, so the remaining tags are still checked
    // in order.
    const size_t p = xml.find(tag, at);
    EXPECT_NE(p, std::string::npos) << tag;
    if (p != std::string::npos) at = p;
  }
  // Number forms: positions to three decimals, a radius in the general form.
  EXPECT_NE(xml.find("<Position>1.001,2.002,3.003</Position><Radius>50.123456789012</Radius>"), std::string::npos);
  EXPECT_NE(xml.find("<Size>10,40000</Size>"), std::string::npos);
  EXPECT_NE(xml.find("<UID>4294967295</UID>"), std::string::npos);
  EXPECT_NE(xml.find("Position=\"12.5,-1500.125,500.0\" Yaw=\"33.25\" Pitch=\"-15.5\" Light=\"false\""),
            std::string::npos);
  // The attribute order of a written port (Name, Connected, ShowArrow, FaceId, PosId) is part of
  // the expected text.
  EXPECT_NE(xml.find("<Ports><Port Name=\"eth0\" Connected=\"true\" ShowArrow=\"false\" FaceId=\"3\" PosId=\"12\"/>"),
            std::string::npos);

  TProjectModel back;
  // ReadProjectFile takes the full path of opening, decompressing, parsing and checking.
  const TProjectReadResult r = ReadProjectFile(path, back);
  ASSERT_EQ(r.Code, PrjLoaded) << r.Error;
  EXPECT_EQ(r.WarningCount, 0u) << AllWarnings(r);
  ExpectSameModel(m, back);
}

TEST(ProjectFile, ResultCodes) {
  TempFolder dir;
  const std::string good = Doc({Floors(Floor(1))});
  // The files are written while the array is initialised, so every path exists, or is missing on
  // purpose, before the loop reads it. "zlib cut short" keeps the first 30 bytes of a complete
  // compressed document; "root in other case" shows that the root name is compared with its letter
  // case; "no child element" is Doc({}), with nothing inside the root.
  struct Case {
    const char* name;
    std::string path;
    int code;
    const char* message;
  } cases[] = {
      {"missing file", dir.File("nowhere.kvp"), PrjCannotOpen, "Cannot open file"},
      {"a folder", dir.Path(), PrjCannotOpen, "It is a folder."},
      {"empty file", dir.WriteRaw("empty.kvp", ""), PrjBadData, "Error, cannot decompress data"},
      {"plain XML", dir.WriteRaw("plain.kvp", good), PrjBadData, "Error, cannot decompress data"},
      {"zlib cut short", dir.WriteRaw("cut.kvp", TempFolder::Read(dir.WriteZ("full.kvp", good)).substr(0, 30)),
       PrjBadData, "Error, cannot decompress data"},
      {"zlib of no XML", dir.WriteZ("text.kvp", "just some text"), PrjBadXml, "Error, cannot read XML data"},
      {"zlib of broken XML", dir.WriteZ("broken.kvp", good.substr(0, good.size() - 3)), PrjBadXml,
       "Error, cannot read XML data"},
      {"a library file", dir.WriteZ("lib.kvp", Doc({"<Groups/>"}, "<Kvolib Version=\"1.0\">")), PrjUnknownXml,
       "Error, unknown XML file"},
      {"root in other case", dir.WriteZ("case.kvp", Doc({Floors("")}, "<KVOPRJ Version=\"1.0\">")), PrjUnknownXml,
       "Error, unknown XML file"},
      {"no child element", dir.WriteZ("bare.kvp", Doc({})), PrjNoContent, "Error, cannot load project"},
      {"good", dir.WriteZ("good.kvp", good), PrjLoaded, ""},
  };
  for (const Case& c : cases) {
    TProjectModel m;
    // A marker value that only a failed reading must leave as it was.
    m.Info.Title = "untouched";
    const TProjectReadResult r = ReadProjectFile(c.path, m);
    EXPECT_EQ(r.Code, c.code) << c.name;
    // For the good case the expected message is empty, and find of an empty string always returns
    // 0, so only its code is really checked.
    EXPECT_NE(ProjectResultMessage(r.Code, r.Error).find(c.message), std::string::npos)
        << c.name << ": " << ProjectResultMessage(r.Code, r.Error);
    // The model is replaced only by a project that was read whole.
    if (c.code != PrjLoaded) {
      EXPECT_EQ(m.Info.Title, "untouched") << c.name;
    }
  }
  // A file above the size limit is refused before it is read whole.
  const std::string big = dir.File("big.kvp");
  {
    FILE* f = std::fopen(big.c_str(), "wb");
    ASSERT_TRUE(f);
    // ftruncate sets the length to one byte above ProjectFileLimit without writing data, so the
    // large file costs little disk space.
    ASSERT_EQ(::ftruncate(fileno(f), static_cast<off_t>(ProjectFileLimit + 1)), 0);
    std::fclose(f);
  }
  TProjectModel m;
  const TProjectReadResult r = ReadProjectFile(big, m);
  // A file that is too large is reported with the same code as one that cannot be opened; only the
  // error text tells them apart.
  EXPECT_EQ(r.Code, PrjCannotOpen);
  EXPECT_NE(r.Error.find("too large"), std::string::npos);
}

// Such a value stops the reading; the message names the record by its name and identifier.
TEST(ProjectFile, ValuesThatDoNotConvertStopTheReading) {
  // A floor whose Id fails to convert is named without an identifier, as the third case shows. A
  // yaw of "1,5" fails because a comma is not a decimal point, and "inf" is not a boolean,
  // although numbers are accepted as booleans elsewhere.
  struct Case {
    std::string xml;
    const char* error;
  } cases[] = {
      {Doc({Floors(Replaced(Floor(1), "1800,1200", "1800;1200"))}),
       "\"1800;1200\" is not a size W,H (Floor \"F\" (identifier 1), Size)"},
      {Doc({Floors(Replaced(Floor(1), "0.0,0.0,0.0", "0.0,x,0.0"))}),
       "\"0.0,x,0.0\" is not a point X,Y,Z (Floor \"F\" (identifier 1), Position)"},
      {Doc({Floors(Replaced(Floor(1), "Id=\"1\"", "Id=\"one\""))}), "\"one\" is not an integer (Floor \"F\", Id)"},
      {Doc({Objects(Replaced(Device(5, ""), "Kind=\"2\"", "Kind=\"two\""))}),
       "\"two\" is not an integer (Object \"D5\" (identifier 5), Kind)"},
      {Doc({Objects(Device(5, Replaced(Port(1, 2), "FaceId=\"1\"", "FaceId=\"\"")))}),
       "\"\" is not an integer (Device \"D5\" (identifier 5), Port FaceId)"},
      {Doc({"<Camera Position=\"0,0,0\" Yaw=\"north\"/>"}), "\"north\" is not a number (Camera, Yaw)"},
      {Doc({"<Parameters ShowNodes=\"yes\"/>"}), "\"yes\" is not true or false (Parameters, ShowNodes)"},
      {Doc({"<Parameters ShowNodes=\"inf\"/>"}), "\"inf\" is not true or false (Parameters, ShowNodes)"},
      {Doc({"<CameraRoute><Point Position=\"0,0,0\" Yaw=\"1,5\"/></CameraRoute>"}),
       "\"1,5\" is not a number (Route point 1, Yaw)"},
      {Doc({Objects("<Object Kind=\"2\" Id=\"9\"><TexRot/><UID>99999999999999999999</UID></Object>")}),
       "\"99999999999999999999\" is not an integer (Device (identifier 9), UID)"},
      {Doc({Wires(Replaced(Wire(40, 10, 3, 12, 11, 4, 0), "ObjId=\"11\"", "ObjId=\"eleven\""))}),
       "\"eleven\" is not an integer (Wire (identifier 40), Port2)"},
  };
  for (const Case& c : cases) {
    TProjectModel m;
    const TProjectReadResult r = ReadXml(c.xml, m);
    EXPECT_EQ(r.Code, PrjBadValue) << c.error;
    EXPECT_EQ(r.Error, c.error);
    // Each error must also be reported under the "Error, cannot load project: " prefix, checked as
    // a starts-with match.
    EXPECT_EQ(ProjectResultMessage(r.Code, r.Error).rfind("Error, cannot load project: ", 0), 0u);
  }
}

// A number that is not finite (INF, NAN, beyond a double) is a bad value of its field like any
// other: the field's default, or the record skipped where it cannot be placed.
TEST(ProjectFile, NumbersThatAreNotFiniteAreCorrectedLikeOtherBadValues) {
  // Minimal light and display records whose values the cases replace: ">0.8<" and ">300.0<" for
  // intensity and height, ">90.0<" for the angle.
  const std::string light =
      "<Object Kind=\"5\" Id=\"6\"><Position>0,0,0</Position><Active>true</Active>"
      "<Intensity>0.8</Intensity><Height>300.0</Height></Object>";
  const std::string display =
      "<Object Kind=\"6\" Id=\"7\"><Position>0,0,0</Position><Name>S</Name><Angle>90.0</Angle></Object>";
  // There are two way points, so a skipped first point leaves the second as Route[0], with a Src.X
  // of 4.
  const std::string route = "<CameraRoute><Point Position=\"1,2,3\" Destination=\"0,0,0\" Yaw=\"10\"/>"
                            "<Point Position=\"4,5,6\" Destination=\"0,0,0\" Yaw=\"20\"/></CameraRoute>";
  // got picks the value to check from the model that was read; each lambda captures nothing and so
  // converts to the function pointer. want is compared exactly, so the named constants must equal
  // the values the warnings print, for example DeviceSize and 50.
  struct Case {
    std::string xml;
    const char* warning;  // nullptr: none
    double (*got)(const TProjectModel&);
    double want;
  } cases[] = {
      {Doc({Objects(Replaced(Device(5, ""), ">50<", ">INF<"))}),
       "Device \"D5\" (identifier 5): its radius \"INF\" is not a finite number; 50 is used",
       [](const TProjectModel& m) { return m.Objects[0].Radius; }, DeviceSize},
      {Doc({Objects(Replaced(Device(5, ""), ">50<", ">1e999<"))}),
       "Device \"D5\" (identifier 5): its radius \"1e999\" is not a finite number; 50 is used",
       [](const TProjectModel& m) { return m.Objects[0].Radius; }, DeviceSize},
      {Doc({Objects(Replaced(Node(4, ""), ">10<", ">-nan<"))}),
       "Node \"N4\" (identifier 4): its radius \"-nan\" is not a finite number; 10 is used",
       [](const TProjectModel& m) { return m.Objects[0].Radius; }, NodeSize},
      // Finite values out of range, for comparison.
      {Doc({Objects(Replaced(Device(5, ""), ">50<", ">-5<"))}),
       "Device \"D5\" (identifier 5): its radius \"-5\" is out of range; 50 is used",
       [](const TProjectModel& m) { return m.Objects[0].Radius; }, DeviceSize},
      {Doc({Objects(Replaced(Device(5, ""), ">50<", ">10000000<"))}),
       "Device \"D5\" (identifier 5): its radius \"10000000\" is out of range; 20000 is used",
       [](const TProjectModel& m) { return m.Objects[0].Radius; }, MaxObjectRadius},
      {Doc({Objects(Device(5, "", "NAN,0,0") + Device(8, ""))}),
       "Device \"D5\" (identifier 5) is skipped: its position \"NAN,0,0\" is not a finite number",
       [](const TProjectModel& m) { return double(m.Objects.size()); }, 1},
      {Doc({Floors(Replaced(Floor(1), "0.0,0.0,0.0", "0,inf,0") + Floor(2))}),
       "Floor \"F\" (identifier 1) is skipped: its position \"0,inf,0\" is not a finite number",
       [](const TProjectModel& m) { return double(m.Floors.size()); }, 1},
      {Doc({Objects(Replaced(light, ">0.8<", ">INF<"))}),
       "Light (identifier 6): its intensity \"INF\" is not a finite number; 0.6 is used",
       [](const TProjectModel& m) { return double(m.Objects[0].Intensity); }, double(0.6f)},
      {Doc({Objects(Replaced(light, ">0.8<", ">1e39<"))}),
       "Light (identifier 6): its intensity \"1e39\" is not a finite number; 0.6 is used",
       [](const TProjectModel& m) { return double(m.Objects[0].Intensity); }, double(0.6f)},
      {Doc({Objects(Replaced(light, ">300.0<", ">-inf<"))}),
       "Light (identifier 6): its height \"-inf\" is not a finite number; 250 is used",
       [](const TProjectModel& m) { return m.Objects[0].Height; }, 250},
      {Doc({Objects(Replaced(display, ">90.0<", ">nan<"))}),
       "Display \"S\" (identifier 7): its angle \"nan\" is not a finite number; 180 is used",
       [](const TProjectModel& m) { return m.Objects[0].Angle; }, 180},
      {Doc({"<Camera Position=\"inf,0,0\" Yaw=\"10\"/>"}),
       "Camera: its position \"inf,0,0\" is not a finite number; 0,0,0 is used",
       [](const TProjectModel& m) { return m.Camera.Position.X; }, 0},
      {Doc({"<Camera Position=\"1,2,3\" Yaw=\"10\" Pitch=\"NaN\"/>"}),
       "Camera: its pitch \"NaN\" is not a finite number; 0 is used",
       [](const TProjectModel& m) { return m.Camera.Pitch; }, 0},
      {Doc({Replaced(route, "Yaw=\"20\"", "Yaw=\"Infinity\"")}),
       "Route point 2: its yaw \"Infinity\" is not a finite number; 0 is used",
       [](const TProjectModel& m) { return m.Route[1].AngH; }, 0},
      {Doc({Replaced(route, "Destination=\"0,0,0\"", "Destination=\"0,0,1e400\"")}),
       "Route point 1 is skipped: its destination \"0,0,1e400\" is not a finite number",
       [](const TProjectModel& m) { return m.Route[0].Src.X; }, 4},
      // A number too small for a double is a zero, not a fault.
      {Doc({Objects(Device(5, "", "1e-999,-1e-400,0.0000000001e-320"))}), nullptr,
       [](const TProjectModel& m) { return std::fabs(m.Objects[0].Position.X) + m.Objects[0].Position.Y; }, 0},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE adds the XML of the case to every failure inside this loop iteration.
    SCOPED_TRACE(c.xml);
    TProjectModel m;
    const TProjectReadResult r = ReadXml(c.xml, m);
    ASSERT_EQ(r.Code, PrjLoaded) << r.Error;
    // The warnings are compared as a whole vector, so a case must produce exactly its one warning,
    // or none when warning is nullptr.
    EXPECT_EQ(r.Warnings, c.warning ? std::vector<std::string>{c.warning} : std::vector<std::string>{});
    EXPECT_EQ(c.got(m), c.want);
  }
}

// Reads a document of sparse and odd records and checks the defaults the reader fills in and the
// values it accepts.
TEST(ProjectFile, DefaultsAndLenientValues) {
  // The display record carries a child Kind of "video" and a ColorId of "junk". The device has a
  // position with spaces, an unrelated ReversePath child, and a port with FaceId "+2" and no
  // ShowArrow. The route points have delays of "soon" and "-5".
  const std::string xml = Doc({
      "<Parameters/>",
      Floors("<Floor><Name>only a name</Name></Floor><Floor Id=\"3\"/>"),
      Objects("<Object Kind=\"3\" Id=\"4\"><Name>n</Name></Object>"
              "<Object Kind=\"6\" Id=\"5\"><Kind>video</Kind><Name>d</Name><ColorId>junk</ColorId></Object>"
              "<Object Kind=\"5\" Id=\"6\"><Name>lamp</Name></Object>"
              "<Object Kind=\"2\" Id=\"7\"><Position> 1 , 2 , 3 </Position><ReversePath/>"
              "<Ports><Port FaceId=\"+2\" PosId=\"4\"/></Ports></Object>"),
      "<CameraRoute><Point Delay=\"soon\"/><Point Delay=\"-5\" Script=\"1:ON\"/></CameraRoute>",
  });
  TProjectModel m;
  const TProjectReadResult r = ReadXml(xml, m);
  ASSERT_EQ(r.Code, PrjLoaded) << r.Error;
  // Without a Camera element HasCamera stays false, and an empty Parameters element leaves
  // ShowNodes true.
  EXPECT_FALSE(m.HasCamera);
  EXPECT_TRUE(m.ShowNodes);
  // A floor without child elements is skipped; one without Id draws a fresh identifier.
  ASSERT_EQ(m.Floors.size(), 1u);
  EXPECT_TRUE(IsValidId(m.Floors[0].Id));
  // The kept floor has no Size element and reads as width 0.
  EXPECT_EQ(m.Floors[0].Width, 0);
  ASSERT_EQ(m.Objects.size(), 4u);
  // A node without Radius gets NodeSize and, without Concealable, reads as concealable.
  EXPECT_EQ(m.Objects[0].Radius, NodeSize);
  EXPECT_TRUE(m.Objects[0].Concealable);
  // A display kind in another letter case is a blank display; its colour is never read.
  EXPECT_EQ(m.Objects[1].DisKind, DisKndBlank);
  EXPECT_EQ(m.Objects[1].Angle, 180.0);
  EXPECT_EQ(m.Objects[1].ColorId, 6);
  // A light keeps no name and has the light defaults.
  EXPECT_EQ(m.Objects[2].Name, "");
  EXPECT_FALSE(m.Objects[2].Active);
  EXPECT_FLOAT_EQ(m.Objects[2].Intensity, 0.6f);
  EXPECT_EQ(m.Objects[2].Height, 250.0);
  EXPECT_EQ(m.Objects[3].Radius, DeviceSize);
  // Spaces around each coordinate are accepted.
  EXPECT_TRUE(Same(m.Objects[3].Position, (TVertex{1, 2, 3})));
  ASSERT_EQ(m.Objects[3].Ports.size(), 1u);
  // The device's port reads FaceId 2 from "+2", and its missing ShowArrow reads as false.
  EXPECT_EQ(m.Objects[3].Ports[0].FaceId, 2);
  EXPECT_FALSE(m.Objects[3].Ports[0].ShowArrow);
  ASSERT_EQ(m.Route.size(), 2u);
  // Neither "soon" nor "-5" is a delay, so both points read as 0.
  EXPECT_EQ(m.Route[0].Delay, 0u);
  EXPECT_EQ(m.Route[1].Delay, 0u);
  // Project info comes from the root's attributes, here the Author of Root.
  EXPECT_EQ(m.Info.Author, "Ann");
  // Booleans in any letter case or as numbers.
  for (const char* t : {"TRUE", "True", "1", "-2.5"}) {
    TProjectModel b;
    // A negative fraction such as -2.5 still reads as true; only "0", below, reads as false.
    ASSERT_EQ(ReadXml(Doc({std::string("<Parameters ShowNodes=\"") + t + "\"/>"}), b).Code, PrjLoaded);
    EXPECT_TRUE(b.ShowNodes) << t;
  }
  TProjectModel f;
  ASSERT_EQ(ReadXml(Doc({"<Parameters ShowNodes=\"0\"/>"}), f).Code, PrjLoaded);
  EXPECT_FALSE(f.ShowNodes);
}

// Links and wires come before the objects they name, and floors come last, yet the test expects
// both kept with no warning, so they must be resolved against objects that follow them.
TEST(ProjectFile, SectionsOutOfOrderStillConnect) {
  const std::string xml = Doc({Links(Link(50, 10, 11)), Wires(Wire(40, 10, 3, 12, 11, 4, 0)),
                               Objects(Device(10, Port(3, 12)) + Node(11, Port(4, 0))), Floors(Floor(1)),
                               "<Camera Position=\"1,2,3\" Yaw=\"10\" Pitch=\"-5\" Light=\"false\"/>"});
  TProjectModel m;
  const TProjectReadResult r = ReadXml(xml, m);
  ASSERT_EQ(r.Code, PrjLoaded) << r.Error;
  EXPECT_EQ(r.WarningCount, 0u) << AllWarnings(r);
  EXPECT_EQ(m.Wires.size(), 1u);
  EXPECT_EQ(m.Links.size(), 1u);
  EXPECT_TRUE(m.HasCamera);
  // The Light attribute of Camera is read as well.
  EXPECT_FALSE(m.Camera.Light);
}

// After the first record of each group, every floor, object, wire and link breaks one rule; the
// checks below name the warning each must raise and what survives.
TEST(ProjectFile, DuplicatesAndOutOfRangeValuesAreCorrected) {
  // Floor 4 has its Id attribute removed. Devices 14 and 15 get colour 9 and rotation 6 by
  // replacing the ten-character "<ColorId>2" and the eleven-character "<Rotation>0". Wire 48 loses
  // the ObjId of its second end, and wire 49 loses its Id.
  const std::string xml = Doc({
      Floors(Floor(1, "A") + Floor(1, "B") + Floor(70000, "C") +
             Replaced(Floor(2, "D"), "<TextureId>0", "<TextureId>25") +
             Replaced(Floor(3, "E"), "1800,1200", "-5,90000") +
             Replaced(Replaced(Floor(4, "G"), "1800,1200", "90000,50000"), " Id=\"4\"", "")),
      Objects(Device(10, Port(3, 12) + Port(3, 12, "again") + Port(6, 0) + Port(1, 25)) +
              Device(10, Port(0, 0)) +                       // the same identifier again
              Node(11, Port(4, 0) + Port(4, 1)) +            // a node has one socket per face
              Device(12, Port(1, 1), "0,0,0", "") +
              "<Object Kind=\"4\" Id=\"13\"><Name>port?</Name></Object>" +
              Device(14, "").replace(Device(14, "").find("<ColorId>2"), 10, "<ColorId>9") +
              Device(15, "").replace(Device(15, "").find("<Rotation>0"), 11, "<Rotation>6")),
      Wires(Wire(40, 10, 3, 12, 11, 4, 0) +   // good
            Wire(40, 12, 1, 1, 14, 0, 0) +    // identifier again; 14 has no such port
            Wire(41, 10, 3, 12, 12, 1, 1) +   // port 10/3/12 carries a wire already
            Wire(42, 99, 1, 1, 12, 1, 1) +    // object 99 does not exist
            Wire(43, 12, 1, 1, 12, 1, 1) +    // both ends on one object
            Wire(44, 11, 4, 0, 12, 1, 1, 3, 9) +  // second wire on the node's port
            Wire(45, 70000, 1, 1, 12, 1, 1) +     // numbers no record can have, shown as the file has them
            Wire(46, 12, 9, 1, 10, 3, 12) + Wire(47, 12, 1, 99, 10, 3, 12) +
            Replaced(Wire(48, 12, 1, 1, 10, 3, 12), "ObjId=\"10\" ", "") +
            Replaced(Wire(49, 99, 3, 12, 12, 1, 1), " Id=\"49\"", "")),
      Links(Link(50, 10, 11) + Link(50, 11, 12) + Link(51, 10, 99) + Link(52, 12, 12) + Link(53, 70000, 10) +
            Replaced(Link(54, 10, 11), "<ObjId2>11</ObjId2>", "")),
  });
  TProjectModel m;
  const TProjectReadResult r = ReadXml(xml, m);
  ASSERT_EQ(r.Code, PrjLoaded) << r.Error;
  const std::string all = AllWarnings(r);
  // Identifiers: unique and in range afterwards; the first holder keeps its identifier.
  ASSERT_EQ(m.Floors.size(), 6u);
  // All six floors survive; A keeps identifier 1, while B and C are kept with new identifiers.
  EXPECT_EQ(m.Floors[0].Id, 1);
  for (size_t i = 1; i < m.Floors.size(); ++i)
    for (size_t k = 0; k < i; ++k) EXPECT_NE(m.Floors[i].Id, m.Floors[k].Id);
  EXPECT_TRUE(Warned(r, "Floor \"B\" (identifier 1): the identifier is used twice")) << all;
  EXPECT_TRUE(Warned(r, "Floor \"C\" (identifier 70000): the identifier is out of range")) << all;
  // Floor D, at index 3, had texture 25, which does not exist, so it reads as 0.
  EXPECT_EQ(m.Floors[3].TextureId, 0);
  EXPECT_TRUE(Warned(r, "texture 25 does not exist")) << all;
  // Floor E's sides are clamped into 0..40000: -5 becomes 0 and 90000 becomes MaxFloorSide.
  EXPECT_EQ(m.Floors[4].Width, 0);
  EXPECT_EQ(m.Floors[4].Height, MaxFloorSide);
  // Each side by its name; a floor without identifier by its name.
  EXPECT_TRUE(Warned(r, "Floor \"E\" (identifier 3): width -5 is limited to 0..40000")) << all;
  EXPECT_TRUE(Warned(r, "Floor \"E\" (identifier 3): height 90000 is limited to 0..40000")) << all;
  EXPECT_TRUE(Warned(r, "Floor \"G\": width 90000 is limited to 0..40000")) << all;
  EXPECT_TRUE(Warned(r, "Floor \"G\": height 50000 is limited to 0..40000")) << all;
  // Objects: the kind-4 record is skipped; the duplicate device gets a fresh identifier.
  ASSERT_EQ(m.Objects.size(), 6u);
  EXPECT_TRUE(Warned(r, "Object \"port?\" (identifier 13) of kind 4 is skipped: no such kind")) << all;
  // The objects are in this order: 10, the renumbered second 10, node 11, then 12, 14 and 15;
  // record 13 of kind 4 leaves no slot.
  EXPECT_EQ(m.Objects[0].Id, 10);
  EXPECT_NE(m.Objects[1].Id, 10);
  EXPECT_TRUE(Warned(r, "Device \"D10\" (identifier 10): the identifier is used twice")) << all;
  // Ports: a second port on a socket and sockets that do not exist are skipped.
  ASSERT_EQ(m.Objects[0].Ports.size(), 1u);
  EXPECT_TRUE(Warned(r, "a second port on face 3, socket 12 is skipped")) << all;
  EXPECT_TRUE(Warned(r, "the port on face 6, socket 0 is skipped")) << all;
  EXPECT_TRUE(Warned(r, "the port on face 1, socket 25 is skipped")) << all;
  // Node 11 keeps its port on face 4 socket 0 and drops socket 1.
  EXPECT_EQ(m.Objects[2].Ports.size(), 1u);
  EXPECT_TRUE(Warned(r, "the port on face 4, socket 1 is skipped")) << all;
  // Device 14, at index 4, falls back to colour 6; device 15, at index 5, reads rotation 6 as 2.
  EXPECT_EQ(m.Objects[4].ColorId, 6);
  EXPECT_TRUE(Warned(r, "colour 9 is not one of the presets")) << all;
  EXPECT_EQ(m.Objects[5].Rotation, 2);
  // Wires: only the good one stays; the duplicate identifier would have been renumbered.
  ASSERT_EQ(m.Wires.size(), 1u) << all;
  EXPECT_EQ(m.Wires[0].Id, 40);
  EXPECT_TRUE(Warned(r, "Wire (identifier 40) is skipped: object 14 has no port on face 0, socket 0")) << all;
  EXPECT_TRUE(Warned(r, "Wire (identifier 41) is skipped: a port of object 10 has a wire already")) << all;
  EXPECT_TRUE(Warned(r, "Wire (identifier 42) is skipped: object 99 does not exist")) << all;
  EXPECT_TRUE(Warned(r, "Wire (identifier 43) is skipped: both ends are on one object")) << all;
  // Wire 44 gets a style warning, yet only wire 40 is kept, so 44 is also rejected, for the node
  // port that wire 40 already uses.
  EXPECT_TRUE(Warned(r, "Wire (identifier 44): line style 9 is not one of the styles")) << all;
  EXPECT_TRUE(Warned(r, "Wire (identifier 45) is skipped: object 70000 does not exist")) << all;
  EXPECT_TRUE(Warned(r, "Wire (identifier 46) is skipped: object 12 has no port on face 9, socket 1")) << all;
  EXPECT_TRUE(Warned(r, "Wire (identifier 47) is skipped: object 12 has no port on face 1, socket 99")) << all;
  EXPECT_TRUE(Warned(r, "Wire (identifier 48) is skipped: its second end names no object")) << all;
  EXPECT_TRUE(Warned(r, "Wire without identifier is skipped: object 99 does not exist")) << all;
  // Links: to missing objects and to one object twice are dropped; the second 50 is renumbered.
  ASSERT_EQ(m.Links.size(), 2u) << all;
  EXPECT_EQ(m.Links[0].Id, 50);
  EXPECT_NE(m.Links[1].Id, 50);
  EXPECT_TRUE(Warned(r, "Link (identifier 51) is skipped: object 99 does not exist")) << all;
  EXPECT_TRUE(Warned(r, "Link (identifier 52) is skipped: both ends name one object")) << all;
  EXPECT_TRUE(Warned(r, "Link (identifier 53) is skipped: object 70000 does not exist")) << all;
  EXPECT_TRUE(Warned(r, "Link (identifier 54) is skipped: its second end names no object")) << all;
  // No record is named by its place in the file.
  for (const char* place : {"Object 1", "Floor 1", "Wire 4", "Link 5", "object 0 ", "face 255", "socket 255"})
    EXPECT_EQ(all.find(place), std::string::npos) << place << " in\n" << all;
}

// `Connected` is written for other programs and never read: a port is connected when a wire
// reaches it, whatever the file says.
TEST(ProjectFile, APortIsConnectedByAWireNotByItsConnectedValue) {
  // Ports 12, 13 and 14 of device 10 carry the Connected values "yes", "" and "true", and none of
  // them raises a warning.
  const std::string xml =
      Doc({Objects(Device(10, Replaced(Port(3, 12), "Connected=\"false\"", "Connected=\"yes\"") +
                                  Replaced(Port(3, 13), "Connected=\"false\"", "Connected=\"\"") +
                                  Replaced(Port(3, 14), "Connected=\"false\"", "Connected=\"true\"")) +
                   Node(11, Port(4, 0))),
           Wires(Wire(40, 10, 3, 12, 11, 4, 0))});
  TProjectModel m;
  const TProjectReadResult r = ReadXml(xml, m);
  ASSERT_EQ(r.Code, PrjLoaded) << r.Error;
  EXPECT_EQ(r.WarningCount, 0u) << AllWarnings(r);
  ASSERT_EQ(m.Objects.size(), 2u);
  ASSERT_EQ(m.Objects[0].Ports.size(), 3u);
  // Only port 12 is reached by wire 40.
  EXPECT_TRUE(m.Objects[0].Ports[0].Connected);
  EXPECT_FALSE(m.Objects[0].Ports[1].Connected);
  EXPECT_FALSE(m.Objects[0].Ports[2].Connected) << "no wire reaches it";
  EXPECT_TRUE(m.Objects[1].Ports[0].Connected);
}

// A project's way points and a route file read a delay alike: a whole number of milliseconds that
// fits 32 bits; any other text is no delay.
TEST(ProjectFile, DelaysReadAsARouteFileReadsThem) {
  // Each text is read twice, as a project way point's Delay and as the delay field of a route file
  // line, and both readings must give the same number.
  const struct {
    const char* text;
    uint32_t delay;
  } cases[] = {
      {"1500", 1500}, {" 42 ", 42}, {"+7", 7}, {"0", 0}, {"4294967295", 4294967295u},
      // No delay: beyond 32 bits, negative, a fraction, an exponent, a word, nothing.
      {"4294967296", 0}, {"99999999999999999999", 0}, {"-5", 0}, {"1.5", 0}, {"1e3", 0}, {"soon", 0}, {"", 0},
  };
  // 4294967295 is the largest value kept; one more, 4294967296, is no delay and gives 0.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    TProjectModel m;
    const TProjectReadResult r =
        ReadXml(Doc({std::string("<CameraRoute><Point Delay=\"") + c.text + "\"/></CameraRoute>"}), m);
    ASSERT_EQ(r.Code, PrjLoaded) << r.Error;
    ASSERT_EQ(m.Route.size(), 1u);
    EXPECT_EQ(m.Route[0].Delay, c.delay) << "project";
    std::vector<uRoute::TPnt> points;
    std::string error;
    // A route file line of tab-separated fields ending in CR LF, with the delay text in the tenth
    // field, followed by a script "s".
    const std::string line = std::string("1\t0\t0\t0\t0\t0\t0\t0\t0\t") + c.text + "\ts\r\n";
    ASSERT_TRUE(ParseRouteFile(line, points, error)) << error;
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].Delay, c.delay) << "route file";
  }
}

// Any lamp level a file holds is kept and written back; a post beyond the world is still limited.
TEST(ProjectFile, ALampKeepsItsIntensity) {
  // A light record with the given intensity and height texts and no Name.
  auto lamp = [](int id, const char* level, const char* height) {
    return "<Object Kind=\"5\" Id=\"" + std::to_string(id) + "\"><Position>0,0,0</Position><Intensity>" + level +
           "</Intensity><Height>" + height + "</Height></Object>";
  };
  TProjectModel m;
  const TProjectReadResult r =
      ReadXml(Doc({Objects(lamp(6, "1.5", "250.0") + lamp(7, "0.1", "250.0") + lamp(8, "0.6", "30000"))}), m);
  ASSERT_EQ(r.Code, PrjLoaded) << r.Error;
  // Intensities of 1.5 and 0.1 raise no warning; only the height of 30000 is limited.
  EXPECT_EQ(r.Warnings, std::vector<std::string>{"Light (identifier 8): height limited to 0..20000.0"});
  ASSERT_EQ(m.Objects.size(), 3u);
  EXPECT_EQ(m.Objects[0].Intensity, 1.5f);
  EXPECT_EQ(m.Objects[1].Intensity, 0.1f);
  EXPECT_EQ(m.Objects[2].Height, MaxLightHeight);
  // ProjectToXml returns the XML text a save would write, uncompressed, so ReadXml can take it
  // directly.
  const std::string xml = ProjectToXml(m);
  EXPECT_NE(xml.find("<Intensity>1.5</Intensity>"), std::string::npos) << xml;
  EXPECT_NE(xml.find("<Intensity>0.1</Intensity>"), std::string::npos) << xml;
  // The largest 32-bit level, as the writer rounds it, reads back as it.
  m.Objects[0].Intensity = std::numeric_limits<float>::max();
  TProjectModel back;
  const std::string big = ProjectToXml(m);
  ASSERT_EQ(ReadXml(big, back).Code, PrjLoaded);
  EXPECT_EQ(back.Objects[0].Intensity, std::numeric_limits<float>::max());
}

// What a file cannot hold (control characters, bytes that are not UTF-8) is taken out when it is
// read, as a save would, and the user is told which text of which record changed.
TEST(ProjectFile, TextsAreCleanedOnReadingAndTheUserIsTold) {
  // A device with one port on face 1 socket 2, so a case can spoil either the device name or the
  // port name.
  const std::string dev = Device(5, Port(1, 2));
  // &#1; and &#27; are character references to control characters, while \x1F is a raw one. The
  // literals are split after escapes such as \xFF because a hex escape would otherwise swallow the
  // following letters. The warning quotes the name after cleaning, as "ab".
  struct Case {
    std::string xml;
    const char* warning;
    std::string (*got)(const TProjectModel&);
    std::string want;
  } cases[] = {
      {Doc({Objects(Replaced(dev, "<Name>D5<", "<Name>a&#1;b\x1F<"))}),
       "Device \"ab\" (identifier 5): control characters removed from its name",
       [](const TProjectModel& m) { return m.Objects[0].Name; }, "ab"},
      {Doc({Objects(Replaced(dev, "<Name>D5<", "<Name>a\xFF" "b<"))}),
       "Device \"a\xEF\xBF\xBD" "b\" (identifier 5): bytes that are not UTF-8 replaced in its name",
       [](const TProjectModel& m) { return m.Objects[0].Name; }, "a\xEF\xBF\xBD" "b"},
      {Doc({Objects(Replaced(dev, "Name=\"p\"", "Name=\"p&#2;\""))}),
       "Device \"D5\" (identifier 5): control characters removed from the name of the port on face 1, socket 2",
       [](const TProjectModel& m) { return m.Objects[0].Ports[0].Name; }, "p"},
      {Doc({Floors(Replaced(Floor(1), "<Description/>", "<Description>x&#xFFFF;y</Description>"))}),
       "Floor \"F\" (identifier 1): control characters removed from its description",
       [](const TProjectModel& m) { return m.Floors[0].Description; }, "xy"},
      {Doc({Floors(Floor(1))}, Replaced(Root, "Title=\"T\"", "Title=\"T&#27;\"")),
       "Project: control characters removed from its title", [](const TProjectModel& m) { return m.Info.Title; },
       "T"},
      {Doc({"<CameraRoute><Point Script=\"1:ON;&#8;\"/></CameraRoute>"}),
       "Route point 1: control characters removed from its script",
       [](const TProjectModel& m) { return m.Route[0].Script; }, "1:ON;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.warning);
    TProjectModel m;
    const TProjectReadResult r = ReadXml(c.xml, m);
    ASSERT_EQ(r.Code, PrjLoaded) << r.Error;
    // Each case gives exactly one warning, naming the record and the text that changed.
    EXPECT_EQ(r.Warnings, std::vector<std::string>{c.warning});
    EXPECT_EQ(c.got(m), c.want);
    // What was read is what a save writes: read again, nothing more to correct.
    TProjectModel back;
    // Reading the model written by ProjectToXml again must raise no warning, so the cleaned text
    // is one the writer emits unchanged.
    const TProjectReadResult again = ReadXml(ProjectToXml(m), back);
    EXPECT_EQ(again.WarningCount, 0u) << AllWarnings(again);
    EXPECT_EQ(c.got(back), c.want);
  }
}

TEST(ProjectFile, FreshIdentifiersNeverCaptureADanglingReference) {
  // Only 99 is free besides the identifiers the file uses: the dangling wire end names 99, so the
  // device whose identifier is used twice cannot get it.
  std::string floors, objects;
  // A node takes every identifier from 1 to MaxId except 98 and 99, then a second node reuses
  // identifier 1 and needs a fresh one; the wire's first end names 99.
  for (int id = 1; id <= MaxId; ++id)
    if (id != 99 && id != 98) objects += "<Object Kind=\"3\" Id=\"" + std::to_string(id) + "\"><Name/></Object>";
  objects += "<Object Kind=\"3\" Id=\"1\"><Name>twin</Name></Object>";
  const std::string xml = Doc({Objects(objects), Wires(Wire(1, 99, 0, 0, 1, 0, 0))});
  TProjectModel m;
  const TProjectReadResult r = ReadXml(xml, m);
  ASSERT_EQ(r.Code, PrjLoaded);
  EXPECT_EQ(m.Objects.back().Name, "twin");
  EXPECT_EQ(m.Objects.back().Id, 98);
}

TEST(ProjectFile, WriterKeepsTextsXmlCanCarryAndNumbersReadable) {
  TProjectModel m;
  // The literal is split after each hex escape so no following letter joins it. It holds two
  // control characters, XML special characters, the bytes FF FE, the encoding of U+FFFF, a
  // surrogate's encoding, and é.
  m.Info.Title = std::string("a\x01" "b\x1F" "c&<>\"'") + "\xFF\xFEz" + "\xEF\xBF\xBF" + "\xED\xA0\x80" + "é";
  m.Info.Comments = "two\r\nlines\tand tab";
  m.HasCamera = true;
  // NaN and infinity in the camera position; the writer must still emit a readable number for
  // each.
  m.Camera.Position = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1500};
  TPrjFloor f;
  f.Id = 1;
  f.Name = "tab\there\nand line";
  m.Floors.push_back(f);
  TempFolder dir;
  std::string error;
  ASSERT_TRUE(WriteProjectModel(dir.File("t.kvp"), m, error)) << error;
  const std::string xml = TempFolder::Inflated(dir.File("t.kvp"));
  EXPECT_NE(xml.find("Position=\"0.0,0.0,1500.0\""), std::string::npos) << "no NAN or INF in a file";
  TProjectModel back;
  ASSERT_EQ(ReadProjectFile(dir.File("t.kvp"), back).Code, PrjLoaded);
  // Control characters dropped, bytes that are no UTF-8 replaced, U+FFFF and surrogates dropped.
  EXPECT_EQ(back.Info.Title, "abc&<>\"'\xEF\xBF\xBD\xEF\xBF\xBDz\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "é");
  // CR LF, newline and tab are kept, in an attribute (Comments) as well as in element content (the
  // floor name).
  EXPECT_EQ(back.Info.Comments, "two\r\nlines\tand tab");
  EXPECT_EQ(back.Floors[0].Name, "tab\there\nand line");

  // ProjectN3 writes at most three decimals and at least one: 1500 gets ".0", 0.25 keeps two,
  // -0.0004 rounds to zero without a sign, and 2.0005 rounds up to 2.001.
  EXPECT_EQ(ProjectN3(1500), "1500.0");
  EXPECT_EQ(ProjectN3(0.25), "0.25");
  EXPECT_EQ(ProjectN3(-0.0004), "0.0");
  EXPECT_EQ(ProjectN3(2.0005), "2.001");
  // ProjectGeneralFloat drops a zero fraction and uses an upper-case E for 1e20 and 0.00001 but
  // not for 0.0001; 1/3 keeps 15 significant digits.
  EXPECT_EQ(ProjectGeneralFloat(50.0), "50");
  EXPECT_EQ(ProjectGeneralFloat(12.5), "12.5");
  EXPECT_EQ(ProjectGeneralFloat(1e20), "1E20");
  EXPECT_EQ(ProjectGeneralFloat(0.00001), "1E-5");
  EXPECT_EQ(ProjectGeneralFloat(0.0001), "0.0001");
  EXPECT_EQ(ProjectGeneralFloat(1.0 / 3.0), "0.333333333333333");
}

// Two saves that fail, then a successful one over an existing file.
TEST(ProjectFile, AFailedSaveLeavesTheOldFile) {
  TempFolder dir;
  const std::string path = dir.WriteRaw("old.kvp", "old bytes");
  std::string error;
  TProjectModel m;
  // A folder that does not exist.
  EXPECT_FALSE(WriteProjectModel(dir.File("missing/x.kvp"), m, error));
  EXPECT_NE(error.find("Cannot create file"), std::string::npos) << error;
  // A path that is a folder.
  fs::create_directory(dir.File("sub.kvp"));
  EXPECT_FALSE(WriteProjectModel(dir.File("sub.kvp"), m, error));
  // The failed save must not have removed or replaced the folder at the target path.
  EXPECT_TRUE(fs::is_directory(dir.File("sub.kvp")));
  // A successful save replaces the file and leaves no temporary file behind.
  ASSERT_TRUE(WriteProjectModel(path, m, error)) << error;
  EXPECT_NE(TempFolder::Read(path), "old bytes");
  int files = 0;
  // Only old.kvp counts as a regular file, since sub.kvp is a directory, so any leftover temporary
  // file would make the count 2.
  for (const auto& e : fs::directory_iterator(dir.Path())) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
}

// Numbers are written and read with '.' whatever the process locale says.
TEST(ProjectFile, NumbersUseAPointUnderAGermanLocale) {
  TempFolder locales;
  // localedef compiles a de_DE UTF-8 locale into a temporary folder, so the test needs no locale
  // installed system-wide.
  const std::string cmd = "localedef -i de_DE -f UTF-8 " + locales.File("de_DE.UTF-8") + " >/dev/null 2>&1";
  // localedef reports warnings through its exit status; whether the locale exists is what counts.
  const int made = std::system(cmd.c_str());
  (void)made;
  const char* oldPath = std::getenv("LOCPATH");
  const std::string saved = oldPath ? oldPath : "";
  // LOCPATH makes setlocale look in that folder; the old value is kept so it can be restored.
  setenv("LOCPATH", locales.Path().c_str(), 1);
  const std::string before = std::setlocale(LC_ALL, nullptr);
  // When the locale cannot be set, LOCPATH is restored before the test is skipped.
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
    if (oldPath) setenv("LOCPATH", saved.c_str(), 1);
    else unsetenv("LOCPATH");
    GTEST_SKIP() << "no de_DE.UTF-8 locale can be made here (package locales)";
  }
  char probe[16];
  // With this locale in force, printf-style formatting writes a decimal comma, so the probe proves
  // the locale took effect before the project code is checked.
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  EXPECT_STREQ(probe, "1,5") << "the locale is in force";

  TempFolder dir;
  TProjectModel m = EveryKind();
  std::string error;
  // Writing, reading and inflating all happen while the locale is active. The results are stored,
  // and the locale and LOCPATH are restored before any ASSERT, because a fatal assertion returns
  // from the test and would leave the German locale for later tests.
  const bool wrote = WriteProjectModel(dir.File("de.kvp"), m, error);
  TProjectModel back;
  const TProjectReadResult r = ReadProjectFile(dir.File("de.kvp"), back);
  const std::string xml = TempFolder::Inflated(dir.File("de.kvp"));
  std::setlocale(LC_ALL, before.c_str());
  if (oldPath) setenv("LOCPATH", saved.c_str(), 1);
  else unsetenv("LOCPATH");

  ASSERT_TRUE(wrote) << error;
  EXPECT_NE(xml.find("<Position>1.001,2.002,3.003</Position>"), std::string::npos);
  EXPECT_NE(xml.find("Yaw=\"33.25\""), std::string::npos);
  ASSERT_EQ(r.Code, PrjLoaded) << r.Error;
  ExpectSameModel(m, back);
}

}  // namespace
