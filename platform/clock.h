#pragma once
// The clock: a millisecond tick count (stands in for the tick count) and a high-resolution counter.
// Tests may install a clock of their own to step time by hand.
#include <cstdint>
#include <functional>

uint32_t TickCount();          // milliseconds, wraps like a 32-bit tick count
int64_t PerfCounter();         // counts of PerfFrequency() per second
int64_t PerfFrequency();

// Replaces the millisecond clock (empty restores the steady clock).
void SetTickSource(std::function<uint32_t()> source);
