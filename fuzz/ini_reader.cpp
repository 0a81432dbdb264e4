// Feeds arbitrary bytes to the settings file's ini reader, then writes into what it read.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<TIniText> ini = TIniText::Parse(bytes);
  if (!ini) return 0;
  // Text that was read is written back byte for byte.
  if (ini->Text() != bytes) __builtin_trap();
  // A write reads back as written, and the result is still a settings file.
  const std::string value(bytes.substr(0, std::min<size_t>(size, 40)));
  if (ini->Set("General", "Version", "020000")) {
    ini->EraseSection("Libraries");
    const bool stored = ini->Set("Libraries", "1", value);
    std::optional<TIniText> again = TIniText::Parse(ini->Text());
    if (!again || again->Get("General", "Version") != "020000") __builtin_trap();
    if (stored && again->Get("Libraries", "1") != value) __builtin_trap();
    if (!stored && again->HasSection("Libraries")) __builtin_trap();
  }
  return 0;
}
