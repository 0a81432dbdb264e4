/*
 * Tests OpenUrlInBrowser in two ways. The first test swaps in a recording launcher with
 * SetProgramLauncher, then checks which addresses are accepted and that each accepted one is
 * started as the argv {"xdg-open", url}. It also checks that a launcher reporting failure makes
 * the call return false. The second test puts a script of its own named xdg-open first on PATH and
 * checks that it gets the address as exactly one argument, with no shell expansion. It also checks
 * that nothing starts when no xdg-open can be found.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/open_url.h"

namespace fs = std::filesystem;

TEST(OpenUrl, OnlyWebAndMailAddressesAreOpenedAsOneArgument) {
  std::vector<std::vector<std::string>> started;
  SetProgramLauncher([&](const std::vector<std::string>& argv) {
    started.push_back(argv);
    return true;
  });
  struct Case {
    const char* url;
    bool opens;
  } cases[] = {
      {"http://example.org/a?b=c&d=e", true},
      {"HTTPS://example.org", true},
      {"mailto:someone@example.org?subject=Hi there", true},
      {"https://example.org/$(touch x);rm -rf ~", true},  // harmless: no shell ever sees it
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.org", false},
      {"http://", false},
      {"--help", false},
      {"http://example.org/\nsecond line", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // Cleared per case so the size check counts only this address's launches.
    started.clear();
    EXPECT_EQ(OpenUrlInBrowser(c.url), c.opens) << c.url;
    if (c.opens) {
      ASSERT_EQ(started.size(), 1u) << c.url;
      // The whole address, spaces and shell characters included, must arrive as one argv element.
      EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", c.url}));
    } else {
      EXPECT_TRUE(started.empty()) << c.url;
    }
  }
  // A launcher that fails: not started.
  SetProgramLauncher([](const std::vector<std::string>&) { return false; });
  EXPECT_FALSE(OpenUrlInBrowser("http://example.org"));
  // Set back to an empty launcher so the next test runs the real one.
  SetProgramLauncher({});
}

// The real launcher, with an xdg-open of the test's own on PATH: it receives the address as its
// one argument, untouched by any shell.
TEST(OpenUrl, TheRealLauncherPassesTheAddressUntouched) {
  std::string tmpl = (fs::temp_directory_path() / "vx_url_XXXXXX").string();
  // mkdtemp rewrites the XXXXXX inside tmpl's own buffer, which is why tmpl is not const.
  const std::string dir = mkdtemp(tmpl.data());
  const std::string out = dir + "/args";
  {
    std::ofstream script(dir + "/xdg-open");
    // Writes the argument count and then each argument, each followed by '|': one argument "u"
    // gives "1|u|". Writing to .tmp and then using mv makes the file appear whole, so the poll
    // below never reads it half written.
    script << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" << out << ".tmp' && mv '" << out << ".tmp' '" << out
           << "'\n";
  }
  fs::permissions(dir + "/xdg-open", fs::perms::owner_all);
  const char* oldPath = std::getenv("PATH");
  const std::string saved = oldPath ? oldPath : "";
  // Prepended so the test's script is found before any installed xdg-open.
  setenv("PATH", (dir + ":" + saved).c_str(), 1);
  const std::string url = "https://example.org/?q=a b;$(touch " + dir + "/pwned)&x=`id`";
  const bool started = OpenUrlInBrowser(url);
  setenv("PATH", saved.c_str(), 1);
  ASSERT_TRUE(started);
  // The launch does not wait for the program, so this polls for up to 200 × 20 ms = 4 s.
  for (int i = 0; i < 200 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::ifstream in(out);
  const std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(args, "1|" + url + "|");
  // The file would exist only if a shell had expanded $(touch …).
  EXPECT_FALSE(fs::exists(dir + "/pwned"));
  // Without the program there is nothing to start.
  setenv("PATH", (dir + "/none").c_str(), 1);
  EXPECT_FALSE(OpenUrlInBrowser("https://example.org"));
  setenv("PATH", saved.c_str(), 1);
  fs::remove_all(dir);
}
