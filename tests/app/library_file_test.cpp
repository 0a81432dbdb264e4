// The library file: the built-in library, the writer's exact bytes, and the tolerant parts of reading.
#include <gtest/gtest.h>

#include <sstream>

#include "app/library/library_file.h"
#include "resources/resources.h"
#include "tests/app/library_support.h"

namespace {

// Parses the built-in library resource and returns what was read; if the resource is missing the
// failure is only recorded, and an empty TLibXml comes back so callers still run their checks.
TLibXml ReadBuiltin() {
  TLibXml lib;
  TResource r = FindResource("LibComputing");
  EXPECT_TRUE(r);
  if (r) {
    EXPECT_EQ(ParseLibraryBytes(r.Data, r.Size, lib), TLibReadStatus::Ok);
  }
  return lib;
}

}  // namespace

TEST(LibraryFile, BuiltinLibraryHoldsTheComputingTypesInStoredOrder) {
  struct Group { const char* name; const char* types; };
  // Each group lists its types as "name=id" pairs in stored order; "Default" has none but still
  // appears in the group list.
  const Group table[] = {
      {"Default", ""},
      {"Communication", "ipad=64265, ipad2=34563, office phone=9967, phone=45529, satellite antenna=37982, satellite=32033, smart phone=55439, telephone=56823"},
      {"Devices", "access point=19597, access point2=5820, bluray player=28134, bridge=35834, bridge2=48878, bridge3=47888, camera=33617, cctv camera=33452, connection=10791, connection2=12976, connection3=37081, folder print=39976, internet router=6773, modem=27470, power manager=60718, printer 3d=50380, printer 3d2=5206, printer=15563, printer2=55009, security camera=6496, security camera2=56156, webcamera=15231, wireless antenna=49121, wireless antenna2=20609, wireless antenna3=12631, wireless router=58314, wireless=22330"},
      {"Firewall", "firewall=64600, firewall2=30914, firewall3=27341, network protector=64640"},
      {"Gaming", "game wheel=3163, input gaming=35879, joystick=17410"},
      {"Internet", "internet=22265, internet2=16412, internet3=42960, internet4=59524, internet access=26421, network package=49670, wired network=52949"},
      {"Multimedia", "documents folder=3975, documents folder2=45437, documents folder3=48252, dvd=50213, movie folder=21478, multimedia=8235, music folder=63661, music folder2=16615, package multimedia=2901, package multimedia2=46943, pictures folder=439, video folder=3279, video folder2=11594"},
      {"Personal computer", "desktop computer1=24867, desktop computer2=37157, desktop computer3=19674, desktop computer4=52399, desktop computer5=64953, laptop=20684, laptop2=31824, laptop3=58577, laptop4=5193, network workgroup=48583, tablet=3064, terminal=25989, terminal2=49065"},
      {"Positioning", "globe=14545, map=58262, map2=43670, map3=45964, map4=36804, map5=16813"},
      {"Server", "data center=51828, data center2=30161, http provider=35951, imap server=46448, internet server=26657, network server=10275, pop3 server=21662, server=12043, server2=62546, server3=32214, server4=42852, server5=25106, server6=35311, server7=47618, smtp server=17325"},
      {"Shared resources", "internet document=63045, shared folder=53672, shared folder2=53729, shared folder3=1027, shared resource=17040"},
      {"Storage", "database1=39156, database2=3945, database3=31645, database4=36408, database5=2099, disk1=53282, disk2=8366, disk3=42007, disk4=15444, hd apple=20460, hd linux=17885, hd windows=34399, network drive1=4684, network drive2=46432, network drive3=1268"},
      {"User", "danger=38600, identification=51763, network level=2554, network places=23631, network unlock=56214, social network=38311, testimonials=42514, user female=32689, user information=35514, user male=45875, user=22744, user2=54650, users=40719"},
  };
  struct Triple { std::string name, id, group; };
  std::vector<Triple> expected;
  std::vector<std::string> groups;
  // Each group's name goes to groups and each pair becomes a name, id and group triple; for
  // example " ipad=64265" loses its leading blank and splits at the last '=' into "ipad" and
  // "64265".
  for (const Group& g : table) {
    groups.push_back(g.name);
    std::stringstream ss(g.types);
    std::string item;
    // An empty types string yields no items from getline, so "Default" adds no types.
    while (std::getline(ss, item, ',')) {
      item.erase(0, item.find_first_not_of(' '));
      const size_t eq = item.rfind('=');
      expected.push_back({item.substr(0, eq), item.substr(eq + 1), g.name});
    }
  }
  // Catches a mistyped table: the twelve non-empty groups hold 129 pairs in all.
  ASSERT_EQ(expected.size(), 129u);

  TResource r = FindResource("libcomputing");  // names are found without regard to case
  ASSERT_TRUE(r);
  ASSERT_GE(r.Size, 2u);
  // The resource is stored deflated and begins with the zlib header bytes 0x78 0xDA, the same two
  // bytes the writer's output is checked for below.
  EXPECT_EQ(r.Data[0], 0x78);
  EXPECT_EQ(r.Data[1], 0xDA);
  const TLibXml lib = ReadBuiltin();
  EXPECT_EQ(lib.Name, "Computing");
  EXPECT_TRUE(lib.HasDescription);
  // The description attribute is present but empty, which HasDescription tells apart from an
  // absent one.
  EXPECT_EQ(lib.Description, "");
  EXPECT_EQ(lib.IdText, "34942");
  EXPECT_EQ(lib.Groups, groups);
  ASSERT_EQ(lib.Types.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const TLibXmlType& t = lib.Types[i];
    EXPECT_EQ(t.Name, expected[i].name) << i;
    EXPECT_EQ(t.IdText, expected[i].id) << t.Name;
    EXPECT_EQ(t.Group, expected[i].group) << t.Name;
    // Every type carries an empty Description element, not a missing one.
    EXPECT_TRUE(t.HasDescription && t.Description.empty()) << t.Name;
    std::vector<uint8_t> png;
    uint32_t w = 0, h = 0;
    // Each picture must decode as Base64 to a PNG of 200 by 200 that Qt can also load.
    ASSERT_TRUE(DecodeLibraryPicture(t.Image, png)) << t.Name;
    ASSERT_TRUE(PngSize(png, w, h));
    EXPECT_EQ(w, 200u) << t.Name;
    EXPECT_EQ(h, 200u) << t.Name;
    EXPECT_FALSE(DecodePng(png).isNull()) << t.Name;
  }
}

TEST(LibraryFile, OurWriterGivesTheBuiltinLibraryByteForByte) {
  // The generator and the editor's writer share one layout: writing the built-in library's content
  // with its own dates gives exactly its text.
  TResource r = FindResource("LibComputing");
  ASSERT_TRUE(r);
  const TLibXml lib = ReadBuiltin();
  TLibWriteDoc doc;
  // These are the dates the built-in resource was generated with; any other value changes the text
  // and the compressed bytes.
  doc.Created = doc.Modified = "2024-01-15T12:00:00Z";
  doc.Name = lib.Name;
  doc.Description = lib.Description;
  doc.IdText = lib.IdText;
  doc.Groups = lib.Groups;
  for (const TLibXmlType& t : lib.Types) {
    // Fields go in the order id, name, description, group, picture; the picture is filled from the
    // decoded Base64 just below.
    TLibWriteType w{t.IdText, t.Name, t.Description, t.Group, {}};
    ASSERT_TRUE(DecodeLibraryPicture(t.Image, w.Png));
    doc.Types.push_back(std::move(w));
  }
  // The XML text is compared first so a layout difference shows up as text. The second check also
  // needs the writer to compress exactly as the stored resource was compressed.
  EXPECT_EQ(LibraryXmlText(doc), Inflated(std::vector<uint8_t>(r.Data, r.Data + r.Size)));
  EXPECT_EQ(LibraryFileBytes(doc), std::vector<uint8_t>(r.Data, r.Data + r.Size));
}

TEST(LibraryFile, EnvelopeOfASmallLibrary) {
  TLibWriteDoc doc;
  doc.Created = "2014-03-07T09:05:03+01:00";
  doc.Modified = "2014-03-08T10:00:00Z";
  // Holds &, <, > and a double quote so attribute escaping is checked, giving &amp;, &lt;, &gt;
  // and &quot; in the expected text.
  doc.Name = "Lab & <Co> \"1\"";
  doc.Description = "";
  doc.IdText = "77";
  doc.Groups = {"Default", "Racks"};
  std::vector<uint8_t> png(61);
  // 61 bytes of (i*7) mod 256 make 20 full three-byte groups plus one byte, so the Base64 is 84
  // characters ending in "==". The writer breaks the line after 76 characters and ends each line
  // with CRLF.
  for (size_t i = 0; i < png.size(); ++i) png[i] = uint8_t(i * 7);
  doc.Types.push_back({"5", "rack <1>", "", "Racks", png});
  // With no picture the Image element is written empty, and the tab in the description is written
  // unescaped.
  doc.Types.push_back({"6", "bare", "two\tparts", "Default", {}});
  const std::string expected =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
      "<Kvolib Version=\"1.0\" Created=\"2014-03-07T09:05:03+01:00\" Modified=\"2014-03-08T10:00:00Z\" "
      "Name=\"Lab &amp; &lt;Co&gt; &quot;1&quot;\" Description=\"\" Id=\"77\">"
      "<Groups Number=\"2\"><Group Name=\"Default\"></Group><Group Name=\"Racks\"></Group></Groups>"
      "<Types Number=\"2\">"
      "<Type Id=\"5\"><Name>rack &lt;1&gt;</Name><Description></Description><Group>Racks</Group><Image>"
      "AAcOFRwjKjE4P0ZNVFtiaXB3foWMk5qhqK+2vcTL0tng5+71/AMKERgfJi00O0JJUFdeZWxzeoGI\r\n"
      "j5adpA==\r\n"
      "</Image></Type>"
      "<Type Id=\"6\"><Name>bare</Name><Description>two\tparts</Description><Group>Default</Group>"
      "<Image></Image></Type>"
      "</Types></Kvolib>\r\n";
  EXPECT_EQ(LibraryXmlText(doc), expected);
  const std::vector<uint8_t> file = LibraryFileBytes(doc);
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ(file[0], 0x78);
  EXPECT_EQ(file[1], 0xDA);
  EXPECT_EQ(Inflated(file), expected);

  // An empty library keeps its two elements, open and closed, with Number "0"; it reads back.
  TLibWriteDoc empty;
  // Only the id is set; the name, dates and lists keep their defaults.
  empty.IdText = "9";
  const std::string text = LibraryXmlText(empty);
  EXPECT_NE(text.find("<Groups Number=\"0\"></Groups><Types Number=\"0\"></Types></Kvolib>\r\n"), std::string::npos);
  TLibXml back;
  const std::vector<uint8_t> bytes = LibraryFileBytes(empty);
  ASSERT_EQ(ParseLibraryBytes(bytes.data(), bytes.size(), back), TLibReadStatus::Ok);
  EXPECT_TRUE(back.Groups.empty());
  EXPECT_TRUE(back.Types.empty());
  // The reader reports child elements because the empty Groups and Types elements are still
  // written.
  EXPECT_TRUE(back.RootHasChildElements);

  // What was written reads back: names with markup, the tab, the picture's bytes.
  ASSERT_EQ(ParseLibraryBytes(file.data(), file.size(), back), TLibReadStatus::Ok);
  EXPECT_EQ(back.Name, doc.Name);
  ASSERT_EQ(back.Types.size(), 2u);
  EXPECT_EQ(back.Types[0].Name, "rack <1>");
  EXPECT_EQ(back.Types[1].Description, "two\tparts");
}

TEST(LibraryFile, WriterNeverWritesWhatTheReaderCannotRead) {
  TLibWriteDoc doc;
  doc.IdText = "3";
  // The literal is split because "\x01b" would read as one hex escape with value 0x1b instead of
  // 0x01 followed by 'b'.
  doc.Name = std::string("a\x01") + "b\r\nc";
  doc.Groups = {std::string("g\x1f")};
  doc.Types.push_back({"1", std::string("t\x02\r"), "", "g", {}});
  const std::vector<uint8_t> bytes = LibraryFileBytes(doc);
  TLibXml back;
  ASSERT_EQ(ParseLibraryBytes(bytes.data(), bytes.size(), back), TLibReadStatus::Ok);
  // Control characters below 0x20 are dropped on writing, but CR and LF survive.
  EXPECT_EQ(back.Name, "ab\r\nc");
  // "g\x1f" comes back as "g", the same group the type names.
  EXPECT_EQ(back.Groups, std::vector<std::string>{"g"});
  ASSERT_EQ(back.Types.size(), 1u);
  EXPECT_EQ(back.Types[0].Name, "t\r");
}

TEST(LibraryFile, ReadStatuses) {
  TTempFolder dir;
  struct Case { const char* name; std::string bytes; TLibReadStatus status; };
  // Plain XML and a truncated stream both fail decompression. Root names are compared with case,
  // so "kvolib" counts as foreign.
  const Case cases[] = {
      {"plain XML", "<?xml version=\"1.0\"?><Kvolib Id=\"1\"/>", TLibReadStatus::NoInflate},
      {"zlib of text that is no XML", Deflated("Kvolib, but not XML <"), TLibReadStatus::BadXml},
      {"zlib of an empty text", Deflated(""), TLibReadStatus::BadXml},
      {"another root", Deflated("<Project Id=\"1\"><Types/></Project>"), TLibReadStatus::ForeignRoot},
      {"root name differs in case", Deflated("<kvolib Id=\"1\"><Types/></kvolib>"), TLibReadStatus::ForeignRoot},
      {"cut short", Deflated("<Kvolib Id=\"1\"><Types></Types></Kvolib>").substr(0, 12), TLibReadStatus::NoInflate},
      {"a good one", Deflated("<Kvolib Id=\"1\"><Types></Types></Kvolib>"), TLibReadStatus::Ok},
  };
  for (const Case& c : cases) {
    // Every case overwrites the same file before reading it.
    WriteBytes(dir.Path("f.kvl"), c.bytes);
    TLibXml lib;
    EXPECT_EQ(ReadLibraryFile(dir.Path("f.kvl"), lib), c.status) << c.name;
  }
  TLibXml lib;
  // A path that does not exist gives Missing, while the folder itself exists but cannot be read as
  // a file and gives CannotOpen.
  EXPECT_EQ(ReadLibraryFile(dir.Path("none.kvl"), lib), TLibReadStatus::Missing);
  EXPECT_EQ(ReadLibraryFile(dir.Dir(), lib), TLibReadStatus::CannotOpen);
}

TEST(LibraryFile, AFileThatExpandsFarBeyondARealLibraryIsRefused) {
  TTempFolder dir;
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Kvolib Id=\"5\" Name=\"blank\"><Types>";
  const std::string tail = "</Types></Kvolib>\r\n";
  struct Case { size_t blankMiB; TLibReadStatus status; };
  // 2 MiB of blanks: a good stream of a library that reads; 1.1 GiB from a file of 1.1 MB: refused.
  for (const Case& c : {Case{2, TLibReadStatus::Ok}, Case{1126, TLibReadStatus::NoInflate}}) {
    // BlankBomb places the given number of MiB of blanks between head and tail in one compressed
    // file. Blanks squeeze so well that 1126 MiB fit in about 1.1 MB, well past the cap
    // LibraryXmlLimit derives from that size.
    WriteBytes(dir.Path("blank.kvl"), BlankBomb(head, c.blankMiB, tail));
    TLibXml lib;
    EXPECT_EQ(ReadLibraryFile(dir.Path("blank.kvl"), lib), c.status) << c.blankMiB;
  }
  // The cap follows the file's size: a real library (pictures in Base64) inflates to about 1.4 times
  // its size, so a large real file still has room.
  EXPECT_GE(LibraryXmlLimit(MaxLibraryFileBytes), MaxLibraryFileBytes * 14 / 10);
}

TEST(LibraryFile, PicturesDecodeWhateverTheirLineBreaksAndOnlyWhenTheyArePng) {
  const std::vector<uint8_t> png = SolidPng(30, 20, QColor(10, 200, 30));
  std::string flat;
  // flat joins the encoder's lines into one unbroken string, which the other layouts then
  // rearrange.
  for (const std::string& l : SplitLines(Base64Text(png))) flat += l;
  std::string wrap60, perLinePadded, spaced;
  for (size_t i = 0; i < flat.size(); i += 60) wrap60 += flat.substr(i, 60) + "\n";
  // A blank, a blank and a tab follow every 'A', so whitespace inside the Base64 must be skipped,
  // not only at line ends.
  for (const char ch : flat) spaced += std::string(1, ch) + (ch == 'A' ? "  \t" : "");
  // Each 57-byte chunk encoded and padded by itself still gives the same bytes.
  for (size_t pos = 0; pos < png.size(); pos += 20) {
    // The last chunk takes whatever remains after the 20-byte steps, so it gets its own padding.
    const size_t n = std::min<size_t>(20, png.size() - pos);
    perLinePadded += EncodeBase64Layout(png.data() + pos, n,
                                        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/") + "\r\n";
  }
  for (const std::string& text : {Base64Text(png), flat, wrap60, spaced, perLinePadded}) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(DecodeLibraryPicture(text, out));
    EXPECT_EQ(out, png);
  }

  std::vector<uint8_t> huge = png;  // a header that claims 100000 x 1 pixels
  // In a PNG, bytes 16 to 19 hold the big-endian width, here 0x000186A0 = 100000, and bytes 20 to
  // 23 hold the height, 1; the reader has to refuse such a size.
  huge[16] = 0; huge[17] = 1; huge[18] = 0x86; huge[19] = 0xA0;
  huge[20] = 0; huge[21] = 0; huge[22] = 0; huge[23] = 1;
  // A GIF signature tests that only PNG data is taken.
  const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (const std::string& bad : {std::string(""), std::string("!!!! not base64 ####"), Base64Text(gif),
                                 Base64Text(huge), Base64Text(std::vector<uint8_t>(png.begin(), png.begin() + 20))}) {
    // out starts non-empty so the test sees that a failed decode clears it.
    std::vector<uint8_t> out = {1};
    EXPECT_FALSE(DecodeLibraryPicture(bad, out)) << bad;
    EXPECT_TRUE(out.empty());
  }
}

TEST(LibraryFile, Identifiers) {
  struct Case { const char* text; bool ok; uint16_t id; };
  // Ids must fit in 16 bits, so 65535 passes and 65536 fails. Surrounding blanks are allowed, but
  // a sign, a hex prefix or trailing letters are not.
  const Case cases[] = {{"1", true, 1},          {"65535", true, 65535}, {" 42 ", true, 42},
                        {"0", true, 0},          {"65536", false, 0},    {"65537", false, 0},
                        {"99999999999", false, 0}, {"-1", false, 0},       {"+5", false, 0},
                        {"", false, 0},          {"12a", false, 0},      {"0x10", false, 0}};
  for (const Case& c : cases) {
    // Starts at 7, and the value is checked only when parsing succeeds, since a failed parse
    // leaves no promised result.
    uint16_t id = 7;
    EXPECT_EQ(ParseLibraryId(c.text, id), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(id, c.id) << c.text;
    }
  }
}

