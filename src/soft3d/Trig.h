#pragma once
// The scene's sine and cosine tables: entry i (hundredths of a degree, 0 to 35999) is
// sin(i / 100 degrees) x 1024 and cos(i / 100 degrees) x 1024, rounded, the angle in radians being
// i x pi / 18000 in double. Built once, never changed.
#include <cstdint>

namespace quarn::soft3d {

// Any angle, taken modulo 36000 (so 36000 is 0 and -9000 is 27000).
int32_t ReduceAngle(int32_t angle);
int32_t Sin1024(int32_t angle);
int32_t Cos1024(int32_t angle);

}  // namespace quarn::soft3d
