#pragma once
// Rows of 24-bit blue-green-red pixels to and from the packed display formats.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/PixelFormat.h"

namespace quarn {

// 5-6-5 pixels to 5-5-5 in place (byteCount / 2 pixels).
void Convert565To555(uint8_t* pixels, size_t byteCount);
// One row of 3-byte blue-green-red pixels into row `row` of a packed destination `width` wide.
void RowBgrTo555(int32_t width, int32_t row, uint8_t* dest, const uint8_t* src);
void RowBgrTo565(int32_t width, int32_t row, uint8_t* dest, const uint8_t* src);
void RowBgrTo24(int32_t width, int32_t row, uint8_t* dest, const uint8_t* src);
void RowBgrTo32(int32_t width, int32_t row, uint8_t* dest, const uint8_t* src);
// Row `row` of a packed 5-6-5 block `width` wide into 3-byte blue-green-red pixels.
void Row565ToBgr(int32_t width, int32_t row, const uint8_t* src, uint8_t* dest);
// The same for any of the four formats (5- and 6-bit channels widened with zero low bits).
void RowToBgr(const PixelFormat& format, int32_t width, int32_t row, const uint8_t* src, uint8_t* dest);
// Converts a picture for a given bits-per-pixel (15, 16, 24 or 32).
void ConvertPicture(const SurfaceView& picture, uint8_t* pixels, int32_t bitsPerPixel);
// Copies byteCount rounded down to a multiple of 4 bytes.
void CopyDwords(size_t byteCount, void* dest, const void* src);

// The converters into 15, 16 and 32 bits, one set per instruction set; every set gives the same
// bytes, and RowBgrTo555, RowBgrTo565 and RowBgrTo32 go through the one of the chosen instruction
// set (graphics/blend/KernelChoice.h). Video frames go through them every frame.
using RowConverterFn = void (*)(int32_t width, int32_t row, uint8_t* dest, const uint8_t* src);
struct RowConverterKernels {
    const char* Name;
    RowConverterFn To555;
    RowConverterFn To565;
    RowConverterFn To32;
};
const RowConverterKernels& PortableRowConverters();
// Null when this build lacks them; usable only where the CPU has AVX2.
const RowConverterKernels* Avx2RowConverters();
// Every set this CPU can run, the portable one first.
std::vector<const RowConverterKernels*> UsableRowConverters();
// The set of the chosen instruction set, or the best below it.
const RowConverterKernels& ChosenRowConverters();

}  // namespace quarn
