#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/media_path.h"

namespace fs = std::filesystem;

namespace {

class MediaPath : public testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "vx_media_XXXXXX").string();
    root = mkdtemp(tmpl.data());
    project = root + "/proj";
    fs::create_directories(project + "/Media/Pics");
    Touch(project + "/logo.tga");
    Touch(project + "/Media/Pics/Screen.JPG");
    Touch(root + "/shared.vid");
  }
  void TearDown() override { fs::remove_all(root); }
  static void Touch(const std::string& p) { std::ofstream(p) << "x"; }
  std::string root, project;
};

TEST_F(MediaPath, ResolvesAgainstTheProjectFolderAndWindowsForms) {
  struct Case {
    std::string given, expect;
  } cases[] = {
      {"logo.tga", project + "/logo.tga"},
      {"Media/Pics/Screen.JPG", project + "/Media/Pics/Screen.JPG"},
      // Backslashes are separators; names match without regard to case.
      {"media\\pics\\screen.jpg", project + "/Media/Pics/Screen.JPG"},
      {"..\\shared.vid", project + "/../shared.vid"},
      // Absolute on the writer's machine: looked for by its trailing folders in the project folder.
      {"C:\\Users\\ann\\Projects\\proj\\Media\\Pics\\Screen.JPG", project + "/Media/Pics/Screen.JPG"},
      {"D:\\elsewhere\\LOGO.TGA", project + "/logo.tga"},
      {"\\\\server\\share\\media\\pics\\screen.jpg", project + "/Media/Pics/Screen.JPG"},
      {"\\Media\\Pics\\Screen.JPG", project + "/Media/Pics/Screen.JPG"},
      // A POSIX absolute path stands as it is.
      {root + "/shared.vid", root + "/shared.vid"},
      // Missing: the plain reading, so the caller reports a missing file.
      {"gone.tga", project + "/gone.tga"},
      {"C:\\nowhere\\gone.tga", project + "/C:\\nowhere\\gone.tga"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveMediaPath(c.given, project), c.expect) << c.given;
}

TEST_F(MediaPath, TheMediaFolderIsShared) {
  SetMediaFolder(project);
  EXPECT_EQ(ResolveMediaPath("LOGO.tga"), project + "/logo.tga");
  SetMediaFolder("");
  EXPECT_EQ(MediaFolder(), "");
  // Without a folder a relative path stays relative (to the current directory).
  EXPECT_EQ(ResolveMediaPath("logo.tga"), "logo.tga");
  EXPECT_EQ(FolderOfPath("/a/b/c.kvp"), "/a/b");
  EXPECT_EQ(FolderOfPath("c.kvp"), ".");
  EXPECT_EQ(FolderOfPath("/c.kvp"), "/");
}

}  // namespace
