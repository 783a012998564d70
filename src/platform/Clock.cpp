/*
 * Reads the steady clock and truncates the milliseconds to 32 bits, so TickMs wraps and unsigned
 * differences between readings stay right.
 */
#include "platform/Clock.h"

#include <chrono>

namespace quarn {

uint32_t TickMs() {
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t MonotonicUs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace quarn
