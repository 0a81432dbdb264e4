/*
 * Clears a wire's polyline, gives TWire its out-of-line destructor, and draws free identifiers:
 * random uniform draws first, then a wraparound scan of the whole range; the one-argument form
 * supplies a per-thread generator.
 */
#include "engine/model/records.h"

void FreeWirePoints(TWire& wire) { wire.Points.Clear(); }

TWire::~TWire() = default;

uint16_t DrawFreeId(const TIdInUse& inUse, std::mt19937& rng) {
  std::uniform_int_distribution<uint32_t> draw(0, MaxId - MinId);
  for (int i = 0; i < IdRandomDraws; ++i) {
    auto id = static_cast<uint16_t>(draw(rng) + MinId);
    if (!inUse(id)) return id;
  }
  // Nearly full: scan once round the whole space from a random start.
  const uint32_t span = MaxId - MinId + 1;
  const uint32_t start = draw(rng);
  for (uint32_t k = 0; k < span; ++k) {
    // Wraps around the range, for example start 65533 with k 1 gives 65534 % 65534 = 0, so id 1.
    auto id = static_cast<uint16_t>((start + k) % span + MinId);
    if (!inUse(id)) return id;
  }
  return 0;
}

uint16_t DrawFreeId(const TIdInUse& inUse) {
  thread_local std::mt19937 rng{std::random_device{}()};
  return DrawFreeId(inUse, rng);
}
