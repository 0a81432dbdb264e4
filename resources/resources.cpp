/*
 * Looks up entries in vx_embedded_resources, a table that ends with an entry whose name is null.
 * Names are compared case-insensitively, byte by byte with std::tolower.
 */
#include "resources/resources.h"

#include <cctype>
#include <cstring>

struct VxEmbeddedResource { const char* name; const unsigned char* data; const unsigned char* end; };
extern const VxEmbeddedResource vx_embedded_resources[];

namespace {
bool SameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

TResource FindResource(std::string_view name) {
  for (const VxEmbeddedResource* r = vx_embedded_resources; r->name; ++r) {
    std::string_view file(r->name);
    // The stem is the text before the last dot, so "cubebase.bmp" gives "cubebase". A name with no
    // dot makes rfind return npos, and the stem is then the whole name.
    std::string_view stem = file.substr(0, file.rfind('.'));
    // The first entry that matches by either its full name or its stem is returned.
    if (SameNoCase(file, name) || SameNoCase(stem, name))
      return TResource{r->data, static_cast<size_t>(r->end - r->data)};
  }
  // The empty TResource converts to false.
  return {};
}

std::vector<std::string_view> ResourceNames() {
  std::vector<std::string_view> names;
  // The names come in table order as views of the table's own strings.
  for (const VxEmbeddedResource* r = vx_embedded_resources; r->name; ++r) names.emplace_back(r->name);
  return names;
}
