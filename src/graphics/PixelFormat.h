#pragma once
// The pixel formats of the 2D engine and a non-owning view of a pixel buffer.
#include <cstddef>
#include <cstdint>

namespace quarn {

struct PixelFormat {
    int BitsPerPixel = 16;  // 15, 16, 24 or 32
    int BytesPerPixel = 2;
    uint32_t RedMask = 0xF800, GreenMask = 0x07E0, BlueMask = 0x001F;
    int RedShift = 11, GreenShift = 5, BlueShift = 0;  // position of each channel's lowest bit
    int RedBits = 5, GreenBits = 6, BlueBits = 5;

    static constexpr PixelFormat Rgb555() { return {15, 2, 0x7C00, 0x03E0, 0x001F, 10, 5, 0, 5, 5, 5}; }
    static constexpr PixelFormat Rgb565() { return {16, 2, 0xF800, 0x07E0, 0x001F, 11, 5, 0, 5, 6, 5}; }
    static constexpr PixelFormat Bgr24() { return {24, 3, 0xFF0000, 0x00FF00, 0x0000FF, 16, 8, 0, 8, 8, 8}; }
    static constexpr PixelFormat Xrgb8888() { return {32, 4, 0xFF0000, 0x00FF00, 0x0000FF, 16, 8, 0, 8, 8, 8}; }
    // 15, 16, 24 or 32; anything else gives 16.
    static constexpr PixelFormat FromBits(int bits) {
        switch (bits) {
            case 15: return Rgb555();
            case 24: return Bgr24();
            case 32: return Xrgb8888();
            default: return Rgb565();
        }
    }

    constexpr bool Is555() const { return BitsPerPixel == 15; }
    constexpr bool operator==(const PixelFormat& o) const = default;

    // Packs 8-bit channels by dropping low bits.
    constexpr uint32_t FromRgb(uint8_t r, uint8_t g, uint8_t b) const {
        return (uint32_t(r >> (8 - RedBits)) << RedShift) | (uint32_t(g >> (8 - GreenBits)) << GreenShift) |
               (uint32_t(b >> (8 - BlueBits)) << BlueShift);
    }
    // Widens each channel to 8 bits with zero low bits (5-bit 31 gives 248).
    constexpr void ToRgb(uint32_t pixel, uint8_t& r, uint8_t& g, uint8_t& b) const {
        r = uint8_t(((pixel & RedMask) >> RedShift) << (8 - RedBits));
        g = uint8_t(((pixel & GreenMask) >> GreenShift) << (8 - GreenBits));
        b = uint8_t(((pixel & BlueMask) >> BlueShift) << (8 - BlueBits));
    }

    // Reads or writes the pixel at p (little-endian, as the buffers store it).
    static uint32_t Load(const uint8_t* p, int bytesPerPixel) {
        switch (bytesPerPixel) {
            case 2: return uint32_t(p[0]) | uint32_t(p[1]) << 8;
            case 3: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            default: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        }
    }
    static void Store(uint8_t* p, int bytesPerPixel, uint32_t v) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
        if (bytesPerPixel >= 3) p[2] = uint8_t(v >> 16);
        if (bytesPerPixel == 4) p[3] = uint8_t(v >> 24);
    }
    uint32_t Load(const uint8_t* p) const { return Load(p, BytesPerPixel); }
    void Store(uint8_t* p, uint32_t v) const { Store(p, BytesPerPixel, v); }
};

// A non-owning view of a pixel buffer: rows top first, Pitch bytes apart.
struct SurfaceView {
    int Width = 0;
    int Height = 0;
    int Pitch = 0;
    uint8_t* Pixels = nullptr;
    PixelFormat Format = PixelFormat::Rgb565();

    uint8_t* Row(int y) const { return Pixels + static_cast<std::ptrdiff_t>(y) * Pitch; }
    uint8_t* At(int x, int y) const { return Row(y) + static_cast<std::ptrdiff_t>(x) * Format.BytesPerPixel; }
    uint32_t Get(int x, int y) const { return Format.Load(At(x, y)); }
    void Set(int x, int y, uint32_t v) const { Format.Store(At(x, y), v); }
};

}  // namespace quarn
