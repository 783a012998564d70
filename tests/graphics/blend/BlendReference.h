#pragma once
// The blend formula written out per pixel, independent of the code under test.
#include <cstdint>

#include "graphics/blend/Blend.h"

namespace quarn::test {

inline int BlendFormula(int s, int d, int a) { return d + a * (s - d + 64) / 256 - a / 4; }

inline uint16_t BlendReference(uint16_t s, uint16_t d, int a, blend::Layout l) {
    const int redShift = l == blend::Layout::Rgb565 ? 11 : 10;
    const int greenMask = l == blend::Layout::Rgb565 ? 63 : 31;
    const int b = BlendFormula(s & 31, d & 31, a);
    const int g = BlendFormula(s >> 5 & greenMask, d >> 5 & greenMask, a);
    const int r = BlendFormula(s >> redShift & 31, d >> redShift & 31, a);
    return uint16_t(b | g << 5 | r << redShift);
}

}  // namespace quarn::test
