#pragma once
// Little-endian numbers in byte buffers (file headers), read and written byte by byte so that
// neither alignment nor the machine's byte order matters.
#include <cstdint>

namespace quarn::le {

inline uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t Get24(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16; }
inline uint32_t Get32(const uint8_t* p) { return Get24(p) | uint32_t(p[3]) << 24; }

inline void Put16(uint8_t* p, uint16_t v) { p[0] = uint8_t(v), p[1] = uint8_t(v >> 8); }
inline void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace quarn::le
