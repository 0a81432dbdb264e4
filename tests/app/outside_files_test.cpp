// Every reader of files from outside refuses what is not a regular file at once, with its usual
// message: a FIFO must never hold the window thread until some other process writes to it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

#include "app/library/library_file.h"
#include "app/project/project_reader.h"
#include "app/settings/settings.h"
#include "app/util/image_qt.h"
#include "engine/gl/texture_files.h"
#include "engine/route/route.h"
#include "tests/support/qt_app.h"
#include "video/vid_file.h"

namespace fs = std::filesystem;

namespace {

// What a reader told: whether it took the file, and its message or, for readers that give a status
// only, whether that status is the one for a file that cannot be opened.
struct TAnswer {
  bool Read = false;
  std::string Says;
};

struct TReader {
  const char* Name;
  std::function<TAnswer(const std::string&)> Read;
};

const std::vector<TReader>& Readers() {
  static const std::vector<TReader> readers = {
      {"project", [](const std::string& p) {
         TProjectModel m;
         const TProjectReadResult r = ReadProjectFile(p, m);
         return TAnswer{r.Code == PrjLoaded, r.Error};
       }},
      {"route", [](const std::string& p) {
         cRoute route(nullptr);
         std::string error;
         const bool ok = route.LoadRoute(p, error);
         return TAnswer{ok, error};
       }},
      {"video", [](const std::string& p) {
         TVidReader r;
         std::string why;
         const bool ok = r.Open(p, &why);
         return TAnswer{ok, why};
       }},
      {"settings", [](const std::string& p) {
         const TSettingsFile f = LoadSettingsFile(p);
         return TAnswer{f.State == TSettingsFile::Good, f.Problem};
       }},
      {"picture", [](const std::string& p) {
         std::vector<uint8_t> bytes;
         const TImageRead r = ReadImageFile(p, bytes);
         return TAnswer{r == TImageRead::Ok, r == TImageRead::CannotOpen ? "cannot open" : "other"};
       }},
      {"library", [](const std::string& p) {
         TLibXml xml;
         const TLibReadStatus r = ReadLibraryFile(p, xml);
         return TAnswer{r == TLibReadStatus::Ok, r == TLibReadStatus::CannotOpen ? "cannot open" : "other"};
       }},
      {"editor picture", [](const std::string& p) {
         QImage img;
         return TAnswer{LoadImageFile(p, img), "cannot open"};
       }},
  };
  return readers;
}

class OutsideFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureQtApp();
    std::string tmpl = (fs::temp_directory_path() / "vx_outside_XXXXXX").string();
    dir_ = mkdtemp(tmpl.data());
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string dir_;
};

}  // namespace

TEST_F(OutsideFiles, EveryReaderRefusesAFifoOrAFolderAtOnce) {
  struct Kind {
    const char* what;
    std::string name;
    const char* says;  // in the message of the readers that give one
  };
  const Kind kinds[] = {
      {"a FIFO", "x.kvp", "not a regular file"},
      {"a folder", "folder.kvp", "folder"},
  };
  ASSERT_EQ(0, ::mkfifo(Path("x.kvp").c_str(), 0600));
  fs::create_directory(Path("folder.kvp"));
  for (const Kind& k : kinds) {
    for (const TReader& reader : Readers()) {
      SCOPED_TRACE(std::string(reader.Name) + " given " + k.what);
      auto answer = std::async(std::launch::async, reader.Read, Path(k.name));
      if (answer.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Release the reader that waits in open() so the test can end, and say so.
        const int fd = ::open(Path(k.name).c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        ADD_FAILURE() << "the reader waits for a writer";
        answer.wait();
        continue;
      }
      const TAnswer a = answer.get();
      EXPECT_FALSE(a.Read);
      if (a.Says != "cannot open") {
        EXPECT_NE(a.Says.find(k.says), std::string::npos) << a.Says;
      }
    }
  }
}
