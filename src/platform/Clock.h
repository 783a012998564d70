#pragma once
#include <cstdint>

namespace quarn {

// A 32-bit millisecond clock that wraps like the old system's (unsigned differences stay right).
uint32_t TickMs();

}  // namespace quarn
