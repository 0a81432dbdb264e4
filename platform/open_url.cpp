/*
 * Checks that an address is openable and then runs xdg-open with the address as its own argument,
 * either through a launcher installed by tests or through Spawn. gLauncher is shared under gLock.
 * OpenUrlInBrowser copies it under the lock and calls the copy after releasing it. Spawn finds the
 * program on PATH and leaves a detached thread to reap it.
 */
#include "platform/open_url.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <mutex>
#include <thread>

extern char** environ;

namespace {

std::mutex gLock;
TProgramLauncher gLauncher;

bool StartsWithNoCase(const std::string& s, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    // A string shorter than the prefix does not match.
    if (i >= s.size()) return false;
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

bool Spawn(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  // posix_spawnp takes non-const pointers; each one points into `argv`, which outlives the call.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // A nonzero result means no child was started, so there is no pid to reap.
  if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  // The child is reaped in the background, so it leaves no zombie and nobody waits for it.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

void SetProgramLauncher(TProgramLauncher launcher) {
  std::lock_guard<std::mutex> g(gLock);
  gLauncher = std::move(launcher);
}

bool IsOpenableUrl(const std::string& url) {
  // Any control character, such as a newline or tab, rejects the whole address.
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7F) return false;
  for (const char* scheme : {"http://", "https://", "mailto:"}) {
    const size_t n = std::char_traits<char>::length(scheme);
    if (StartsWithNoCase(url, scheme)) return url.size() > n;
  }
  return false;
}

bool OpenUrlInBrowser(const std::string& url) {
  if (!IsOpenableUrl(url)) return false;
  TProgramLauncher launcher;
  {
    std::lock_guard<std::mutex> g(gLock);
    launcher = gLauncher;
  }
  const std::vector<std::string> argv{"xdg-open", url};
  // An empty launcher falls back to starting xdg-open for real.
  return launcher ? launcher(argv) : Spawn(argv);
}
