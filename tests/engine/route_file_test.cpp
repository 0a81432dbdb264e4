/*
 * Tests how routes are written to and read from route files. Each test gets its own empty
 * temporary folder, made in SetUp and removed in TearDown. Saved files are compared byte for byte
 * and then loaded into a second route. Raw bytes in other encodings and layouts go straight to
 * ParseRouteFile, with no file at all. Failed loads must name the file and the line, and leave the
 * points and steps already loaded untouched.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/route/route.h"
#include "engine/route/route_file.h"

namespace fs = std::filesystem;

namespace {

class RouteFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs and separate tests out of each other's
    // folders.
    dir = fs::temp_directory_path() / ("vx-route-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left by an earlier run that stopped before TearDown.
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const {
    // The temporary stream is flushed and closed at the end of this statement, so the file is
    // complete before the next call. Binary mode keeps "\r\n" as written.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream f(Path(name), std::ios::binary);
    // Reads the whole file as raw bytes. A missing file gives an empty string.
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

  fs::path dir;
  // A route with a null camera: these tests only add, save and load points and never play them.
  cRoute route{nullptr};
};

// Eleven fields from the values given; the number first.
std::string Line(const std::vector<std::string>& fields) {
  std::string s;
  // A TAB goes before every field but the first, so {"1", "2"} gives "1\t2\r\n".
  for (size_t i = 0; i < fields.size(); ++i) s += (i ? "\t" : "") + fields[i];
  return s + "\r\n";
}

}  // namespace

TEST_F(RouteFile, WritesTheLayoutByteForByte) {
  // Worked rounding: 0.05 becomes 0.1, -0.05 becomes -0.1, 2.25 becomes 2.3 and 1234.56 becomes
  // 1234.6. A heading of 359.96 is written as 0.0.
  route.AddPoint({0.05, -0.05, 1234.56}, {2.25, -2.25, 0}, 359.96, -12.34, 1500, "5:ON;\t+7:PLAY;\r\n8:STOP;", false);
  // Both 1e-9 and -0.0 are written as 0.0 with no sign, 90.06 as 90.1 and 0.15 as 0.2. An empty
  // script leaves the line ending in a bare TAB.
  route.AddPoint({-1500, 0, 500}, {100.04, 1e-9, -0.0}, 90.06, 0.15, 0, "", false);
  std::string error;
  ASSERT_TRUE(route.SaveRoute(Path("a.rte"), error)) << error;
  // One decimal rounded half away from zero; a heading of 359.95 or more is 0.0; a script's TAB
  // and line breaks become blanks so the line stays one line of eleven fields.
  EXPECT_EQ(Read("a.rte"),
            "1\t0.1\t-0.1\t1234.6\t2.3\t-2.3\t0.0\t0.0\t-12.3\t1500\t5:ON; +7:PLAY;  8:STOP;\r\n"
            "2\t-1500.0\t0.0\t500.0\t100.0\t0.0\t0.0\t90.1\t0.2\t0\t\r\n");

  // Read back: the same points, rounded as written.
  cRoute back(nullptr);
  ASSERT_TRUE(back.LoadRoute(Path("a.rte"), error)) << error;
  ASSERT_EQ(back.Count(), 2);
  const PPnt p = back.GetPoint(0);
  EXPECT_DOUBLE_EQ(p->Src.Z, 1234.6);
  EXPECT_DOUBLE_EQ(p->Dst.Y, -2.3);
  // The heading 359.96 was written as 0.0, so it reads back as exactly zero.
  EXPECT_EQ(p->AngH, 0.0);
  EXPECT_DOUBLE_EQ(p->AngV, -12.3);
  EXPECT_EQ(p->Delay, 1500u);
  EXPECT_EQ(p->Script, "5:ON; +7:PLAY;  8:STOP;");
  EXPECT_EQ(back.GetPoint(1)->Script, "");
  EXPECT_GT(back.State().StepCount, 2) << "the steps are built once after reading";
}

TEST_F(RouteFile, SavingNothingLeavesAnExistingFileAndAFailedSaveSaysWhy) {
  Write("keep.rte", "precious");
  std::string error;
  // A route with no points saves successfully without opening the file, so the old content stays.
  EXPECT_TRUE(route.SaveRoute(Path("keep.rte"), error));
  EXPECT_EQ(Read("keep.rte"), "precious");

  route.AddPoint({0, 0, 0}, {0, 1, 0}, 0, 0, 0, "", false);
  // The error carries the system's reason in lower case, ending with a full stop.
  EXPECT_FALSE(route.SaveRoute(Path("no/such/folder.rte"), error));
  EXPECT_NE(error.find("cannot be written: no such file or directory."), std::string::npos) << error;
  error.clear();
  // A NaN angle makes the save fail and names the point counting from 1. The file keeps its old
  // bytes, so nothing is written before the check passes.
  route.GetPoint(0)->AngV = std::nan("");
  EXPECT_FALSE(route.SaveRoute(Path("keep.rte"), error));
  EXPECT_NE(error.find("point 1"), std::string::npos) << error;
  EXPECT_EQ(Read("keep.rte"), "precious");
}

TEST_F(RouteFile, ReadsWhatOthersWrite) {
  // Decimal commas are accepted: "0,5" reads as 0.5 and "6,5" as 6.5.
  const std::string full = "1\t0,5\t-1,25\t2\t3\t4\t5\t6,5\t-7\t100\tx";
  struct Case {
    const char* what;
    std::string bytes;
    size_t count;
    TVertex src;
    double angH;
    uint32_t delay;
    std::string script;
  };
  // A little-endian UTF-16 file: the mark FF FE, then each byte followed by a zero byte. The
  // Latin-1 byte E4 becomes the UTF-8 pair C3 A4.
  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("1\t1\t2\t3\t4\t5\t6\t7\t8\t9\tZ\xE4hler\r\n")) {
    utf16 += c;  // ASCII and U+00E4 alike: the low byte, then 00
    utf16 += '\0';
  }
  // An unreadable delay (a word, negative, or above 4294967295) reads as 0 rather than failing the
  // line. A missing delay and script read as 0 and "".
  const Case cases[] = {
      {"decimal commas", full + "\r\n", 1, {0.5, -1.25, 2}, 6.5, 100, "x"},
      {"LF lines, empty and blank lines", "\n" + full + "\n\n  \n" + full + "\n", 2, {0.5, -1.25, 2}, 6.5, 100, "x"},
      {"no line end at the end", full, 1, {0.5, -1.25, 2}, 6.5, 100, "x"},
      {"UTF-8 mark", "\xEF\xBB\xBF" + full + "\r\n", 1, {0.5, -1.25, 2}, 6.5, 100, "x"},
      {"UTF-16 mark", utf16, 1, {1, 2, 3}, 7, 9, "Z\xC3\xA4hler"},
      {"Windows-1252 text", "1\t1\t2\t3\t4\t5\t6\t7\t8\t9\tZ\xE4hler \x80\r\n", 1, {1, 2, 3}, 7, 9,
       "Z\xC3\xA4hler \xE2\x82\xAC"},
      {"blanks around numbers", "1\t 1 \t2\t3\t4\t5\t6\t 7\t8\t 42 \t  1:ON; \r\n", 1, {1, 2, 3}, 7, 42, "  1:ON; "},
      {"no delay, no script", "1\t1\t2\t3\t4\t5\t6\t7\t8\r\n", 1, {1, 2, 3}, 7, 0, ""},
      {"delay no integer", "1\t1\t2\t3\t4\t5\t6\t7\t8\tabc\ts", 1, {1, 2, 3}, 7, 0, "s"},
      {"negative delay", "1\t1\t2\t3\t4\t5\t6\t7\t8\t-5\ts", 1, {1, 2, 3}, 7, 0, "s"},
      {"delay too large", "1\t1\t2\t3\t4\t5\t6\t7\t8\t4294967296\ts", 1, {1, 2, 3}, 7, 0, "s"},
      {"fields after the script", "1\t1\t2\t3\t4\t5\t6\t7\t8\t9\t s \textra", 1, {1, 2, 3}, 7, 9, "s"},
      {"exponent", "1\t1e2\t2\t3\t4\t5\t6\t7\t8\t9\t", 1, {100, 2, 3}, 7, 9, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uRoute::TPnt> pts;
    std::string error;
    ASSERT_TRUE(ParseRouteFile(c.bytes, pts, error)) << error;
    ASSERT_EQ(pts.size(), c.count);
    EXPECT_DOUBLE_EQ(pts[0].Src.X, c.src.X);
    EXPECT_DOUBLE_EQ(pts[0].Src.Y, c.src.Y);
    EXPECT_DOUBLE_EQ(pts[0].Src.Z, c.src.Z);
    EXPECT_DOUBLE_EQ(pts[0].AngH, c.angH);
    EXPECT_EQ(pts[0].Delay, c.delay);
    EXPECT_EQ(pts[0].Script, c.script);
  }
}

TEST_F(RouteFile, ABadFileNamesTheLineAndLeavesTheLoadedRouteAlone) {
  route.AddPoint({0, 0, 0}, {0, 300, 0}, 0, 0, 0, "1:ON;", false);
  route.AddPoint({500, 0, 0}, {500, 300, 0}, 0, 0, 250, "", true);
  const int steps = route.State().StepCount;
  const std::string good = "1\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\r\n";
  std::string many;
  for (int i = 0; i <= 10000; ++i) many += good;
  struct Case {
    const char* what;
    std::string bytes;  // empty: no file at all
    std::string says;
  };
  const Case cases[] = {
      {"no file", "", "does not exist"},
      {"a word", good + "2\t1\tabc\t3\t4\t5\t6\t7\t8\t0\t\r\n", "line 2, field 3: \"abc\" is not a number"},
      {"an empty number", good + "\n2\t\t2\t3\t4\t5\t6\t7\t8\t0\t\r\n", "line 3, field 2: \"\" is not a number"},
      {"a missing field", "1\t1\t2\t3\t4\r\n", "line 1: field 6 is missing"},
      {"infinity", "1\t1\t2\tinf\t4\t5\t6\t7\t8\t0\t\r\n", "line 1, field 4"},
      {"not a number", "1\t1\t2\t3\tnan\t5\t6\t7\t8\t0\t\r\n", "line 1, field 5"},
      {"hexadecimal", "1\t0x10\t2\t3\t4\t5\t6\t7\t8\t0\t\r\n", "line 1, field 2"},
      {"out of range", "1\t1\t2\t3\t4\t5\t6\t1e999\t8\t0\t\r\n", "line 1, field 8: \"1e999\" is out of range"},
      {"too large to keep a decimal", "1\t1\t2\t3\t4\t5\t-1.7976931348623157e308\t7\t8\t0\t\r\n", "line 1, field 7: \"-1.7976931348623157e308\" is out of range"},
      {"two separators", "1\t1\t2\t3\t4\t5\t6\t7\t1,000.5\t0\t\r\n", "line 1, field 9"},
      {"too many points", many, "line 10001: more than 10000 points"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = std::string(c.what) + ".rte";
    // An empty byte string writes no file, which gives the "no file" case.
    if (!c.bytes.empty()) Write(name, c.bytes);
    std::string error;
    EXPECT_FALSE(route.LoadRoute(Path(name), error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    // Every error names the file as well as the line and field.
    EXPECT_NE(error.find(name), std::string::npos) << error;
    ASSERT_EQ(route.Count(), 2);
    EXPECT_EQ(route.GetPoint(0)->Script, "1:ON;");
    EXPECT_EQ(route.GetPoint(1)->Delay, 250u);
    // An unchanged step count shows that a failed load does not rebuild the steps.
    EXPECT_EQ(route.State().StepCount, steps);
  }
  std::string error;
  // A folder given as the path fails like a bad file and leaves both points.
  EXPECT_FALSE(route.LoadRoute(dir.string(), error)) << "a folder is no route file";
  EXPECT_EQ(route.Count(), 2);
}
