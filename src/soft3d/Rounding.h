#pragma once
// The one rounding of the renderer: to the nearest integer, halves to even (the processor's default
// mode), saturated to 32 bits so that absurd scales and zooms give defined values.
#include <cmath>
#include <cstdint>

namespace quarn::soft3d {

inline int32_t RoundToInt32(double value) {
    if (!(value == value)) return 0;  // NaN
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(std::nearbyint(value));
}

// 32-bit wrap-around arithmetic, as the renderer's integer steps are defined.
inline int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
inline int32_t AddWrap(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) + uint32_t(b)); }
inline int32_t SubWrap(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) - uint32_t(b)); }
inline int32_t MulWrap(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) * uint32_t(b)); }

}  // namespace quarn::soft3d
