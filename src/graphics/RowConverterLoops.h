#pragma once
// The loops of the row converters, written once and compiled once per instruction set: each file
// that includes this builds its own copy (internal linkage), so that code built for one set never
// stands in for another's. They are plain loops over indexed bytes, which the compiler vectorises.
#include <cstdint>

#include "graphics/RowConverters.h"

namespace quarn {
namespace {

template <int GreenBits>
void RowBgrTo16(int32_t width, int32_t row, uint8_t* dest, const uint8_t* src) {
    constexpr int redShift = 5 + GreenBits;
    uint8_t* d = dest + int64_t(row) * width * 2;
    for (int32_t i = 0; i < width; ++i) {
        const uint32_t b = src[3 * i], g = src[3 * i + 1], r = src[3 * i + 2];
        const uint32_t v = ((g >> (8 - GreenBits)) << 5) | (b >> 3) | ((r >> 3) << redShift);
        d[2 * i] = uint8_t(v);
        d[2 * i + 1] = uint8_t(v >> 8);
    }
}

void RowBgrTo32Loop(int32_t width, int32_t row, uint8_t* dest, const uint8_t* src) {
    uint8_t* d = dest + int64_t(row) * width * 4;
    for (int32_t i = 0; i < width; ++i) {
        d[4 * i] = src[3 * i];
        d[4 * i + 1] = src[3 * i + 1];
        d[4 * i + 2] = src[3 * i + 2];
        d[4 * i + 3] = 0;
    }
}

constexpr RowConverterKernels MakeRowConverters(const char* name) {
    return {name, &RowBgrTo16<5>, &RowBgrTo16<6>, &RowBgrTo32Loop};
}

}  // namespace
}  // namespace quarn
