#include "graphics/RowConverters.h"

#include <cstring>

namespace quarn {

void Convert565To555(uint8_t* pixels, size_t byteCount) {
    for (size_t i = 0; i + 1 < byteCount; i += 2) {
        const uint32_t p = PixelFormat::Load(pixels + i, 2);
        PixelFormat::Store(pixels + i, 2, (((p >> 6) << 5) & 0x7FFF) | (p & 0x1F));
    }
}

// The row converters are plain loops over indexed bytes, which the compiler vectorises; on x86-64 an
// AVX2 copy is built beside the baseline one and chosen at start-up (both give the same integers).
// Video frames go through them every frame.
#if defined(__x86_64__) && defined(__GNUC__)
#define QUARN_ROW_CONVERTER __attribute__((target_clones("avx2", "default")))
#else
#define QUARN_ROW_CONVERTER
#endif

QUARN_ROW_CONVERTER void RowBgrTo555(int32_t width, int32_t row, uint8_t* dest, const uint8_t* src) {
    uint8_t* d = dest + int64_t(row) * width * 2;
    for (int32_t i = 0; i < width; ++i) {
        const uint32_t b = src[3 * i], g = src[3 * i + 1], r = src[3 * i + 2];
        const uint32_t v = ((g >> 3) << 5) | (b >> 3) | ((r >> 3) << 10);
        d[2 * i] = uint8_t(v);
        d[2 * i + 1] = uint8_t(v >> 8);
    }
}

QUARN_ROW_CONVERTER void RowBgrTo565(int32_t width, int32_t row, uint8_t* dest, const uint8_t* src) {
    uint8_t* d = dest + int64_t(row) * width * 2;
    for (int32_t i = 0; i < width; ++i) {
        const uint32_t b = src[3 * i], g = src[3 * i + 1], r = src[3 * i + 2];
        const uint32_t v = ((g >> 2) << 5) | (b >> 3) | ((r >> 3) << 11);
        d[2 * i] = uint8_t(v);
        d[2 * i + 1] = uint8_t(v >> 8);
    }
}

void RowBgrTo24(int32_t width, int32_t row, uint8_t* dest, const uint8_t* src) {
    std::memcpy(dest + int64_t(row) * width * 3, src, static_cast<size_t>(width) * 3);
}

QUARN_ROW_CONVERTER void RowBgrTo32(int32_t width, int32_t row, uint8_t* dest, const uint8_t* src) {
    uint8_t* d = dest + int64_t(row) * width * 4;
    for (int32_t i = 0; i < width; ++i) {
        d[4 * i] = src[3 * i];
        d[4 * i + 1] = src[3 * i + 1];
        d[4 * i + 2] = src[3 * i + 2];
        d[4 * i + 3] = 0;
    }
}

void Row565ToBgr(int32_t width, int32_t row, const uint8_t* src, uint8_t* dest) {
    const uint8_t* s = src + int64_t(row) * width * 2;
    for (int32_t i = 0; i < width; ++i, s += 2, dest += 3) {
        const uint32_t p = PixelFormat::Load(s, 2);
        dest[0] = uint8_t(p << 3);
        dest[1] = uint8_t((p >> 3) & 0xFC);
        dest[2] = uint8_t((p >> 8) & 0xF8);
    }
}

void RowToBgr(const PixelFormat& format, int32_t width, int32_t row, const uint8_t* src, uint8_t* dest) {
    if (format.BitsPerPixel == 16) return Row565ToBgr(width, row, src, dest);
    const int bpp = format.BytesPerPixel;
    const uint8_t* s = src + int64_t(row) * width * bpp;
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
        default: return;
    }
    for (int32_t row = 0; row < picture.Height; ++row) convert(picture.Width, row, pixels, picture.Row(row));
}

void CopyDwords(size_t byteCount, void* dest, const void* src) { std::memcpy(dest, src, byteCount & ~size_t(3)); }

}  // namespace quarn
