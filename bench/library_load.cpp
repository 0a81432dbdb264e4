// Device-type libraries at size. In one run it measures
//   - loading a library of 5,000 types (200 x 200 PNG pictures) into the main window's type list,
//     against the work no loader can skip: inflating and parsing the same file and decoding each
//     type's picture once;
//   - loading 1,000 types of the same kind, so that the time per type of both sizes can be compared
//     (a loader that is linear in the number of types gives a ratio near 1);
//   - placing 5,000 devices of 100 types with their textures from the library, against placing the
//     same devices without a texture source (one shared question-mark texture);
// and prints the ratios, and how many device textures the 5,000 devices made.
#include <benchmark/benchmark.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/library/dev_types.h"
#include "app/library/library_file.h"
#include "app/util/image_qt.h"
#include "bench/bench_support.h"
#include "engine/model/work.h"
#include "tests/support/gl_context.h"

namespace {

namespace fs = std::filesystem;
constexpr int kTypes = 5000, kSmall = 1000, kDevices = 5000, kDeviceTypes = 100;

fs::path Folder;
std::string LibPath(int types) { return (Folder / ("lib" + std::to_string(types) + ".kvl")).string(); }

void WriteLibrary(int types) {
  // 50 different pictures, drawn like pictograms: a coloured tile with a few shapes.
  std::vector<std::vector<uint8_t>> pictures;
  for (int k = 0; k < 50; ++k) {
    QImage img(200, 200, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor::fromHsv(k * 7, 160, 200));
    p.drawRoundedRect(10, 10, 180, 180, 28, 28);
    p.setBrush(Qt::white);
    p.drawEllipse(50 + k, 50, 60, 90 - k);
    p.drawRect(40, 130, 120, 20 + k / 2);
    p.end();
    pictures.push_back(EncodePng(img));
  }
  TLibWriteDoc doc;
  doc.Created = doc.Modified = "2024-01-15T12:00:00Z";
  doc.Name = "Bench";
  doc.IdText = std::to_string(1000 + types % 1000 + 1);
  doc.Groups = {"Default", "A", "B"};
  for (int i = 1; i <= types; ++i)
    doc.Types.push_back({std::to_string(i), "type " + std::to_string(i), "", i % 3 ? "A" : "B",
                         pictures[size_t(i % pictures.size())]});
  std::string error;
  if (!WriteLibraryFile(LibPath(types), doc, error)) std::fprintf(stderr, "cannot write: %s\n", error.c_str());
}

void LoadTypes(benchmark::State& state, int types) {
  for (auto _ : state) {
    TDevTypes list;
    if (list.LoadLibrary(LibPath(types)) != LibLoaded || list.Types().size() != size_t(types))
      state.SkipWithError("the library did not load");
    benchmark::DoNotOptimize(list.Types().data());
  }
  state.counters["types"] = types;
}
void BM_Load5000(benchmark::State& state) { LoadTypes(state, kTypes); }
void BM_Load1000(benchmark::State& state) { LoadTypes(state, kSmall); }

void BM_InflateParseDecode5000(benchmark::State& state) {
  for (auto _ : state) {
    TLibXml lib;
    if (ReadLibraryFile(LibPath(kTypes), lib) != TLibReadStatus::Ok) state.SkipWithError("no library");
    for (const TLibXmlType& t : lib.Types) {
      std::vector<uint8_t> png;
      DecodeLibraryPicture(t.Image, png);
      benchmark::DoNotOptimize(DecodePng(png).constBits());
    }
  }
}

TDevTypes* Types = nullptr;
int TexturesMade = 0;

void PlaceDevices(benchmark::State& state, bool withTextures) {
  for (auto _ : state) {
    cWork work;
    work.Init();
    work.InitProject();
    int made = 0;
    if (withTextures)
      work.Shell.LoadDevTexture = [&made](uint32_t uid) {
        ++made;
        return Types->LoadDevTexture(uid);
      };
    const uint16_t lib = Types->Rows()[0].Id;
    for (int i = 0; i < kDevices; ++i) {
      const uint32_t uid = withTextures ? uint32_t(lib) * 65536 + uint32_t(i % kDeviceTypes + 1) : 0;
      work.CreateDevice(false, TVertex{double(i % 100) * 120, double(i / 100) * 120, 0}, 0, 50, "", "", uid, 0, 0, 0);
    }
    if (withTextures) TexturesMade = made;
    work.Destroy();
  }
}
void BM_Place5000DevicesOf100Types(benchmark::State& state) { PlaceDevices(state, true); }
void BM_Place5000DevicesUntyped(benchmark::State& state) { PlaceDevices(state, false); }

BENCHMARK(BM_Load5000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Load1000)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InflateParseDecode5000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Place5000DevicesOf100Types)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Place5000DevicesUntyped)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  THeadlessGl gl(64, 64);
  if (!gl.Ok()) {
    std::fprintf(stderr, "no headless OpenGL context: %s\n", gl.Error().c_str());
    return 1;
  }
  Folder = fs::temp_directory_path() / ("vx-bench-lib-" + std::to_string(::getpid()));
  fs::create_directories(Folder);
  WriteLibrary(kTypes);
  WriteLibrary(kSmall);
  TDevTypes types;
  if (types.LoadLibrary(LibPath(kTypes)) != LibLoaded) {
    std::fprintf(stderr, "the library does not load\n");
    return 1;
  }
  Types = &types;
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Keyed by name without the run's "/iterations:N".
  std::map<std::string, double> ms;
  for (const auto& [name, t] : reporter.Ms) ms[name.substr(0, name.find('/'))] = t;
  std::printf("device textures made for %d devices of %d types: %d\n", kDevices, kDeviceTypes, TexturesMade);
  if (ms["BM_Load5000"] > 0 && ms["BM_InflateParseDecode5000"] > 0)
    std::printf("load 5,000 types / inflate, parse and decode each picture once: %.2f\n",
                ms["BM_Load5000"] / ms["BM_InflateParseDecode5000"]);
  if (ms["BM_Load5000"] > 0 && ms["BM_Load1000"] > 0)
    std::printf("time per type at 5,000 / time per type at 1,000: %.2f\n",
                (ms["BM_Load5000"] / kTypes) / (ms["BM_Load1000"] / kSmall));
  if (ms["BM_Place5000DevicesOf100Types"] > 0 && ms["BM_Place5000DevicesUntyped"] > 0)
    std::printf("5,000 devices of 100 types / 5,000 untyped devices: %.2f\n",
                ms["BM_Place5000DevicesOf100Types"] / ms["BM_Place5000DevicesUntyped"]);
  benchmark::Shutdown();
  fs::remove_all(Folder);
  return 0;
}
