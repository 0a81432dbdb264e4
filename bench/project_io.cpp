// Opening and saving a large project. A generated project of 12,000 objects on 20 floors (10,000
// devices and 2,000 nodes: 240,000 ports) with 10,000 wires, laid out as the frame benchmark's
// scene, is written once; then,
// in one run:
//   - open: the file read, inflated, parsed, converted and checked into the plain model, the scene
//     emptied and rebuilt through its create operations (display lists included),
//   - its baseline: reading, inflating and parsing the same bytes with pugixml alone,
//   - save: the model taken from the scene, written as XML, read back once, deflated and written
//     to a file atomically,
//   - its baseline: serialising the same document with pugixml and deflating it alone,
// and prints the two ratios.
#include <benchmark/benchmark.h>
#include <pugixml.hpp>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/project/project_reader.h"
#include "app/project/project_scene.h"
#include "app/project/project_writer.h"
#include "bench/bench_support.h"
#include "base/zstream.h"
#include "engine/model/work.h"
#include "engine/view/selection.h"
#include "tests/support/gl_context.h"

namespace {

constexpr int kFloors = 20, kDevicesPerFloor = 500, kNodesPerFloor = 100, kPortsPerObject = 20, kWires = 10000;

std::string Folder, ProjectPath, SavePath;
cWork* Scene = nullptr;
cSelection* Layer = nullptr;
TKeptRecords Kept;

TProjectModel Generate() {
  TProjectModel m;
  m.Info = TProjectInfo{};
  m.Info.Created = NowZ();
  m.Info.Title = "Benchmark";
  m.HasCamera = true;
  m.Camera.Position = {0, -1500, 500};
  uint16_t id = 1;
  for (int f = 0; f < kFloors; ++f) {
    TPrjFloor floor;
    floor.Id = static_cast<uint16_t>(f + 1);
    floor.Name = "Floor " + std::to_string(f + 1);
    // The layout of the frame benchmark: 2000 x 2000 floors on a 5 x 4 grid.
    const TVertex c{double(f % 5) * 2500.0, double(f / 5) * 2500.0, double(f % 3) * 200.0};
    floor.Position = c;
    floor.Width = 2000;
    floor.Height = 2000;
    floor.TextureId = static_cast<uint8_t>(f % FloorTexCount);
    m.Floors.push_back(floor);
    for (int k = 0; k < kDevicesPerFloor + kNodesPerFloor; ++k) {
      TPrjObject o;
      const bool device = k < kDevicesPerFloor;
      o.Kind = device ? KndDevice : KndNode;
      o.Id = id++;
      // Devices on a 25 x 20 grid, nodes on a 10 x 10 grid above them.
      const int n = k - kDevicesPerFloor;
      o.Position = device ? TVertex{c.X - 960 + (k % 25) * 80.0 + 0.125, c.Y - 950 + (k / 25) * 100.0, c.Z}
                          : TVertex{c.X - 900 + (n % 10) * 200.0, c.Y - 900 + (n / 10) * 200.0, c.Z + 150};
      o.Radius = device ? DeviceSize : NodeSize;
      o.UID = device ? 65536u + static_cast<uint32_t>(k % 13) : 0;
      o.Name = (device ? "Device " : "Node ") + std::to_string(o.Id);
      o.Description = device ? "Rack unit with twenty ports" : "";
      o.FloorId = floor.Id;
      o.ColorId = static_cast<uint8_t>(k % 7);
      o.HasPorts = true;
      for (int p = 0; p < kPortsPerObject; ++p) {
        TPrjPort port;
        port.Name = "port " + std::to_string(p + 1);
        // Devices: faces 1..4, five sockets each; a node has one socket per face, so six ports
        // (the devices' top faces make up the rest below).
        port.FaceId = static_cast<uint8_t>(device ? 1 + p / 5 : p % FaceCount);
        port.PosId = static_cast<uint8_t>(device ? 10 + p % 5 : 0);
        if (!device && p >= FaceCount) break;
        o.Ports.push_back(port);
      }
      m.Objects.push_back(std::move(o));
    }
  }
  // Top up the devices so the project holds 240,000 ports in all.
  size_t ports = 0;
  for (const TPrjObject& o : m.Objects) ports += o.Ports.size();
  for (TPrjObject& o : m.Objects) {
    if (ports >= size_t{kFloors} * (kDevicesPerFloor + kNodesPerFloor) * kPortsPerObject) break;
    if (o.Kind != KndDevice) continue;
    for (uint8_t s = 0; s < DeviceSocksPerFace && ports < size_t{240000}; s += 3) {
      TPrjPort port;
      port.Name = "top " + std::to_string(s);
      port.FaceId = 0;
      port.PosId = s;
      o.Ports.push_back(port);
      ++ports;
    }
  }
  // Wires between +X and -X ports of neighbouring devices on a floor.
  uint16_t wireId = 1;
  for (size_t i = 0; i + 1 < m.Objects.size() && wireId <= kWires; ++i) {
    const TPrjObject &a = m.Objects[i], &b = m.Objects[i + 1];
    if (a.Kind != KndDevice || b.Kind != KndDevice || a.FloorId != b.FloorId) continue;
    TPrjWire w;
    w.Id = wireId++;
    w.ColorId = static_cast<uint8_t>(i % 7);
    w.TypeId = static_cast<uint8_t>(i % 5);
    w.Port1 = {true, a.Id, 3, static_cast<uint8_t>(10 + i % 5)};
    w.Port2 = {true, b.Id, 4, static_cast<uint8_t>(10 + i % 5)};
    m.Wires.push_back(w);
  }
  // The rest between +Y and -Y ports of a device and the one a row further on.
  for (size_t i = 0; i + 25 < m.Objects.size() && wireId <= kWires; ++i) {
    const TPrjObject &a = m.Objects[i], &b = m.Objects[i + 25];
    if (a.Kind != KndDevice || b.Kind != KndDevice || a.FloorId != b.FloorId) continue;
    TPrjWire w;
    w.Id = wireId++;
    w.Port1 = {true, a.Id, 1, 10};
    w.Port2 = {true, b.Id, 2, 10};
    m.Wires.push_back(w);
  }
  return m;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Open() {
  TProjectModel m;
  const TProjectReadResult r = ReadProjectFile(ProjectPath, m);
  if (r.Code != PrjLoaded) std::abort();
  Scene->DestroyProject();
  Scene->InitProject();
  BuildScene(m, *Scene, nullptr, nullptr, 300.0, Kept);
}

void BM_Open(benchmark::State& state) {
  for (auto _ : state) Open();
  state.counters["objects"] = double(Scene->ObjList->Count());
  state.counters["wires"] = double(Scene->WireList->Count());
}

// The first half of the open alone: file to checked plain model.
void BM_ReadModel(benchmark::State& state) {
  for (auto _ : state) {
    TProjectModel m;
    if (ReadProjectFile(ProjectPath, m).Code != PrjLoaded) std::abort();
    benchmark::DoNotOptimize(m.Objects.data());
  }
}

void InflateAndParse() {
  const std::vector<uint8_t> bytes = ReadBytes(ProjectPath);
  std::vector<uint8_t> xml;
  if (DecompressStreamZ(&bytes, &xml, ProjectXmlLimit) != 0) std::abort();
  pugi::xml_document doc;
  if (!doc.load_buffer(xml.data(), xml.size())) std::abort();
  benchmark::DoNotOptimize(doc.first_child());
}

void BM_InflateAndParse(benchmark::State& state) {
  for (auto _ : state) InflateAndParse();
}

void BM_Save(benchmark::State& state) {
  for (auto _ : state) {
    const TProjectModel m = ModelFromScene(*Scene, nullptr, nullptr, true, Kept, ProjectInfo);
    std::string error;
    if (!WriteProjectModel(SavePath, m, error)) std::abort();
  }
}

void BM_SerialiseAndDeflate(benchmark::State& state) {
  // The same document, parsed once outside the timing.
  const std::vector<uint8_t> bytes = ReadBytes(ProjectPath);
  std::vector<uint8_t> xml;
  DecompressStreamZ(&bytes, &xml, ProjectXmlLimit);
  pugi::xml_document doc;
  doc.load_buffer(xml.data(), xml.size());
  struct TWriter : pugi::xml_writer {
    std::vector<uint8_t> Out;
    void write(const void* data, size_t size) override {
      Out.insert(Out.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }
  };
  for (auto _ : state) {
    TWriter w;
    doc.save(w, "", pugi::format_raw);
    std::vector<uint8_t> z;
    CompressStreamZ(&w.Out, &z);
    benchmark::DoNotOptimize(z.data());
  }
}

BENCHMARK(BM_InflateAndParse)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadModel)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SerialiseAndDeflate)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  THeadlessGl gl(64, 64);
  if (!gl.Ok()) {
    std::fprintf(stderr, "no headless OpenGL context: %s\n", gl.Error().c_str());
    return 1;
  }
  std::string tmpl = (std::filesystem::temp_directory_path() / "vx_bench_XXXXXX").string();
  Folder = mkdtemp(tmpl.data());
  ProjectPath = Folder + "/big.kvp";
  SavePath = Folder + "/saved.kvp";
  const TProjectModel m = Generate();
  std::string error;
  if (!WriteProjectModel(ProjectPath, m, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  size_t ports = 0;
  for (const TPrjObject& o : m.Objects) ports += o.Ports.size();
  std::printf("project: %zu objects, %zu ports, %zu wires; file %zu bytes\n", m.Objects.size(), ports,
              m.Wires.size(), size_t(std::filesystem::file_size(ProjectPath)));

  Layer = new cSelection();
  Selection = Layer;
  Layer->Init();
  Scene = new cWork();
  Scene->Init();
  Scene->InitProject();
  Open();  // the save benchmarks need the scene
  // Every step runs twice before it is timed, so that no side pays for the first touch of fresh
  // memory (on a loaded machine that alone can take longer than the work).
  for (int i = 0; i < 2; ++i) {
    Open();
    InflateAndParse();
    TProjectModel w;
    ReadProjectFile(ProjectPath, w);
    std::string error;
    WriteProjectModel(SavePath, ModelFromScene(*Scene, nullptr, nullptr, true, Kept, ProjectInfo), error);
  }

  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double open = reporter.Ms["BM_Open/iterations:5"], parse = reporter.Ms["BM_InflateAndParse/iterations:5"];
  const double read = reporter.Ms["BM_ReadModel/iterations:5"];
  if (read > 0 && parse > 0) std::printf("read into the checked model / inflate and parse: %.2f\n", read / parse);
  const double save = reporter.Ms["BM_Save/iterations:5"], plain = reporter.Ms["BM_SerialiseAndDeflate/iterations:5"];
  if (open > 0 && parse > 0) std::printf("open / inflate and parse: %.2f\n", open / parse);
  if (save > 0 && plain > 0) std::printf("save / serialise and deflate: %.2f\n", save / plain);
  benchmark::Shutdown();
  delete Scene;
  Scene = nullptr;
  Selection = nullptr;
  delete Layer;
  std::filesystem::remove_all(Folder);
  return 0;
}
