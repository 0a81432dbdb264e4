#pragma once
// zlib wrappers over byte vectors: project and library files are compressed whole.
#include <cstddef>
#include <cstdint>
#include <vector>

// Upper bound of what DecompressStreamZ inflates unless told otherwise.
inline constexpr size_t kDefaultInflateLimit = size_t{512} << 20;

// Deflates all of *src into *dst as one zlib stream (level 9, window bits 15, memory level 9: the
// stream begins 78 DA). 0 on success; -1 when a vector is missing; -2 when zlib fails. *dst is
// replaced on success and left as it was otherwise.
int CompressStreamZ(const std::vector<uint8_t>* src, std::vector<uint8_t>* dst);

// Inflates *src into *dst: a zlib stream, a gzip member or raw deflate data. 0 on success; -1 when a
// vector is missing; -2 when the data is not compressed, is damaged or cut short, or would inflate to
// more than maxOut bytes. It stops as soon as the output passes maxOut, and holds no output until the
// whole stream has proved good. *dst is replaced on success and left as it was otherwise.
int DecompressStreamZ(const std::vector<uint8_t>* src, std::vector<uint8_t>* dst,
                      size_t maxOut = kDefaultInflateLimit);
