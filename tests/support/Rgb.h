#pragma once
// A colour of 8 bits per channel, as pictures, recorded frames and screenshots give them.
#include <cstdint>
#include <ostream>

namespace quarn::test {

struct Rgb {
    uint8_t R = 0, G = 0, B = 0;
    bool operator==(const Rgb&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << '(' << int(c.R) << ',' << int(c.G) << ',' << int(c.B) << ')';
}

// 5-6-5 of the colour: screens are compared at the precision of the pictures, since renderers
// widen 5-6-5 green 63 to 252 or 254.
inline uint16_t Rgb565(Rgb c) { return uint16_t((c.R >> 3) << 11 | (c.G >> 2) << 5 | (c.B >> 3)); }

}  // namespace quarn::test
