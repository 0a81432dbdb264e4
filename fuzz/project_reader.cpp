// Feeds arbitrary bytes to the project reader, both as a compressed file and as the XML inside it.
// A project that reads must write out again and read back with the same records.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/project/project_reader.h"
#include "app/project/project_writer.h"

namespace {
void RoundTrip(const TProjectModel& m) {
  const std::string xml = ProjectToXml(m);
  TProjectModel back;
  const TProjectReadResult r = ReadProjectXml(xml.data(), xml.size(), back);
  if (r.Code != PrjLoaded || r.WarningCount != 0 || back.Floors.size() != m.Floors.size() ||
      back.Objects.size() != m.Objects.size() || back.Wires.size() != m.Wires.size() ||
      back.Links.size() != m.Links.size() || back.Route.size() != m.Route.size())
    __builtin_trap();
  for (size_t i = 0; i < m.Objects.size(); ++i)
    if (back.Objects[i].Id != m.Objects[i].Id || back.Objects[i].Ports.size() != m.Objects[i].Ports.size())
      __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TProjectModel m;
  if (ReadProjectXml(reinterpret_cast<const char*>(data), size, m).Code == PrjLoaded) RoundTrip(m);
  const std::vector<uint8_t> bytes(data, data + size);
  TProjectModel z;
  if (ReadProjectBytes(bytes, z).Code == PrjLoaded) RoundTrip(z);
  return 0;
}
