/*
 * Writes every registered resource into the folder named on the command line, creating the folder
 * first. RegisterResource objects fill one shared list before main runs. main then calls each
 * maker in list order and rewrites only the files whose bytes differ.
 */
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "resgen.h"

// A function-local static is built on first call, so a registration from a static object in any
// file finds the list ready, whatever the order files are initialized in.
std::vector<ResourceGenerator>& Generators() {
  static std::vector<ResourceGenerator> g;
  return g;
}

RegisterResource::RegisterResource(std::string file, std::function<Bytes()> make) {
  Generators().push_back({std::move(file), std::move(make)});
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vx_resgen <folder>\n");
    return 2;
  }
  namespace fs = std::filesystem;
  fs::create_directories(argv[1]);
  for (const auto& g : Generators()) {
    fs::path out = fs::path(argv[1]) / g.file;
    Bytes data = g.make();
    // Unchanged files keep their time stamps.
    std::ifstream old(out, std::ios::binary);
    Bytes oldData((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
    if (oldData == data) continue;
    std::ofstream f(out, std::ios::binary);
    f.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    if (!f) {
      std::fprintf(stderr, "vx_resgen: cannot write %s\n", out.c_str());
      return 1;
    }
  }
  return 0;
}
