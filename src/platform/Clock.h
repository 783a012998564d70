#pragma once
#include <cstdint>

namespace quarn {

// A 32-bit millisecond clock that wraps like the old system's (unsigned differences stay right).
uint32_t TickMs();
// Microseconds of a steady clock, for pacing frames finer than a millisecond.
uint64_t MonotonicUs();

}  // namespace quarn
