#pragma once
// The filler's pixel loops: one row of a triangle, Count pixels from the left edge's values on,
// each value stepped by its per-pixel step after every pixel (16.16 fixed point, 32-bit wrap).
//
//  - Texture kinds: texel = Texture1[(u >> 16 & 255) * 256 + (v >> 16 & 255)]; the sprite kind
//    leaves the pixel alone where the texel is 0.
//  - Blend: a = Texture1[(v >> 16 & 255) * 256 + (u >> 16 & 255)] (v picks the row here),
//    b = Texture2[(ev >> 16 & 255) * 256 + (eu >> 16 & 255)],
//    pixel = ((a >> 1) & 0x7BEF) + ((b >> 1) & 0x7BEF) + (a & b & 0x0821).
//  - Depth-buffered kinds: d = the low 16 bits of depth >> 16, signed; the pixel is skipped when
//    d is greater than its depth entry, else the entry becomes d and the colour is written (the
//    sprite kind writes the entry even where the texel is 0).
//
// Every kernel set computes exactly these values; the sets differ only in how many pixels a step
// handles.
#include <cstdint>
#include <vector>

namespace quarn::soft3d {

// A texture block: 256 x 256 texels of 16 bits, row after row, with a few spare texels behind the
// last row so that wide loads of one texel never leave the block.
inline constexpr int kTextureSide = 256;
inline constexpr int kTextureTexels = kTextureSide * kTextureSide;
inline constexpr int kTexturePadding = 8;

struct Span {
    uint16_t* Dst;  // the row's first pixel to draw
    int16_t* Z;     // its depth entry (depth-buffered kinds only)
    int32_t Count;  // pixels, at least 1
    uint32_t U, V, EU, EV, Depth;
    uint32_t DU, DV, DEU, DEV, DDepth;
    const uint16_t* Texture1;
    const uint16_t* Texture2;
};

using SpanFn = void (*)(const Span& span);

struct SpanKernels {
    const char* Name;
    SpanFn Texture;
    SpanFn SpriteTexture;
    SpanFn MultiTexture;
    SpanFn TextureZ;
    SpanFn SpriteTextureZ;
    SpanFn MultiTextureZ;
};

// Plain loops, one pixel per step: the reference the others are held to.
const SpanKernels& PortableSpanKernels();
// Null when this build lacks them; usable only where the CPU has the instruction set.
const SpanKernels* Avx2SpanKernels();
// Every set this CPU can run, the portable one first.
std::vector<const SpanKernels*> UsableSpanKernels();
// The set of the chosen instruction set (graphics/blend/KernelChoice.h), or the best below it.
const SpanKernels& ChosenSpanKernels();

// The blend of two texels.
inline uint16_t BlendTexels(uint32_t a, uint32_t b) {
    return uint16_t(((a >> 1) & 0x7BEF) + ((b >> 1) & 0x7BEF) + (a & b & 0x0821));
}

}  // namespace quarn::soft3d
