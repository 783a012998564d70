#pragma once
// The one rounding of the renderer: to the nearest integer, halves to even (the processor's default
// mode), saturated to 32 bits so that absurd scales and zooms give defined values.
#include <cstdint>

namespace quarn::soft3d {

// Round to nearest, halves to even, for |value| < 2^52: adding 2^52 leaves no fraction bits, so the
// addition itself rounds (in the default mode) and the subtraction is exact. Inline and branch-light,
// unlike the library's nearbyint, for the per-row steps of the filler.
inline double RoundHalfEven(double value) {
    constexpr double k2To52 = 4503599627370496.0;
    return value >= 0 ? (value + k2To52) - k2To52 : (value - k2To52) + k2To52;
}

// For values known to lie within the 32-bit range after rounding (a 32-bit number times a
// reciprocal of at most 1, for instance).
inline int32_t RoundInRange(double value) { return static_cast<int32_t>(RoundHalfEven(value)); }

inline int32_t RoundToInt32(double value) {
    if (!(value == value)) return 0;  // NaN
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return RoundInRange(value);
}

// 1.0 / n, the very double the division gives; widths and heights of up to 2048 come from a table
// built once, so that the filler's per-row reciprocal does not wait for a division.
double Reciprocal(int64_t n);

// 32-bit wrap-around arithmetic, as the renderer's integer steps are defined.
inline int32_t Wrap(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(value)); }
inline int32_t AddWrap(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) + uint32_t(b)); }
inline int32_t SubWrap(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) - uint32_t(b)); }
inline int32_t MulWrap(int32_t a, int32_t b) { return static_cast<int32_t>(uint32_t(a) * uint32_t(b)); }

}  // namespace quarn::soft3d
