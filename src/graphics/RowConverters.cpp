/*
 * Converts rows of 3-byte blue-green-red pixels to and from packed 15-, 16-, 24- and 32-bit
 * pixels. The 15-, 16- and 32-bit packers go through one kernel set, picked on first use; 24 bits
 * is a plain copy. Each converter takes a row index that selects its row within the packed buffer,
 * so ConvertPicture passes the same base pointer for every row.
 */
#include "graphics/RowConverters.h"

#include <cstring>

#include "graphics/RowConverterLoops.h"
#include "graphics/blend/KernelChoice.h"

namespace quarn {

void Convert565To555(uint8_t* pixels, size_t byteCount) {
    // Green loses its low bit. For 0xFFFF, (p >> 6) << 5 is 0x7FE0, masking clears bit 15, and
    // blue 0x1F makes 0x7FFF. An odd last byte is left alone.
    for (size_t i = 0; i + 1 < byteCount; i += 2) {
        const uint32_t p = PixelFormat::Load(pixels + i, 2);
        PixelFormat::Store(pixels + i, 2, (((p >> 6) << 5) & 0x7FFF) | (p & 0x1F));
    }
}

namespace {

KernelTable<RowConverterKernels> Table() { return {{&PortableRowConverters(), nullptr, Avx2RowConverters(), nullptr}}; }

}  // namespace

const RowConverterKernels& PortableRowConverters() {
    static constexpr RowConverterKernels kernels = MakeRowConverters("portable");
    return kernels;
}

std::vector<const RowConverterKernels*> UsableRowConverters() { return UsableKernelsOf(Table()); }

const RowConverterKernels& ChosenRowConverters() {
    static const RowConverterKernels& chosen = ChosenKernelsOf(Table());
    return chosen;
}

void RowBgrTo555(int32_t width, int32_t row, uint8_t* dest, const uint8_t* src) {
    ChosenRowConverters().To555(width, row, dest, src);
}

void RowBgrTo565(int32_t width, int32_t row, uint8_t* dest, const uint8_t* src) {
    ChosenRowConverters().To565(width, row, dest, src);
}

void RowBgrTo24(int32_t width, int32_t row, uint8_t* dest, const uint8_t* src) {
    // The 64-bit row offset keeps row * width * 3 from overflowing int.
    std::memcpy(dest + int64_t(row) * width * 3, src, static_cast<size_t>(width) * 3);
}

void RowBgrTo32(int32_t width, int32_t row, uint8_t* dest, const uint8_t* src) {
    ChosenRowConverters().To32(width, row, dest, src);
}

void Row565ToBgr(int32_t width, int32_t row, const uint8_t* src, uint8_t* dest) {
    const uint8_t* s = src + int64_t(row) * width * 2;
    for (int32_t i = 0; i < width; ++i, s += 2, dest += 3) {
        const uint32_t p = PixelFormat::Load(s, 2);
        // Channels widen by shifting into the top bits: 0xFFFF gives 0xF8, 0xFC, 0xF8.
        dest[0] = uint8_t(p << 3);
        dest[1] = uint8_t((p >> 3) & 0xFC);
        dest[2] = uint8_t((p >> 8) & 0xF8);
    }
}

void RowToBgr(const PixelFormat& format, int32_t width, int32_t row, const uint8_t* src, uint8_t* dest) {
    if (format.BitsPerPixel == 16) return Row565ToBgr(width, row, src, dest);
    const int bpp = format.BytesPerPixel;
    const uint8_t* s = src + int64_t(row) * width * bpp;
    // ToRgb fills red, green and blue into bytes 2, 1 and 0. Only the source is offset by row;
    // dest is the row itself.
    for (int32_t i = 0; i < width; ++i, s += bpp, dest += 3) format.ToRgb(format.Load(s), dest[2], dest[1], dest[0]);
}

void ConvertPicture(const SurfaceView& picture, uint8_t* pixels, int32_t bitsPerPixel) {
    using RowConverter = void (*)(int32_t, int32_t, uint8_t*, const uint8_t*);
    RowConverter convert = nullptr;
    switch (bitsPerPixel) {
        case 15: convert = RowBgrTo555; break;
        case 16: convert = RowBgrTo565; break;
        case 24: convert = RowBgrTo24; break;
        case 32: convert = RowBgrTo32; break;
        // Other depths leave pixels untouched.
        default: return;
    }
    for (int32_t row = 0; row < picture.Height; ++row) convert(picture.Width, row, pixels, picture.Row(row));
}

// Clearing the two low bits rounds down, so 10 bytes copies 8.
void CopyDwords(size_t byteCount, void* dest, const void* src) { std::memcpy(dest, src, byteCount & ~size_t(3)); }

}  // namespace quarn
