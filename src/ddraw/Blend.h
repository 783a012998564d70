#pragma once
// Block kernels of the sprite loops: constant-alpha blending of 16-bit pixels and colour-keyed
// copies of 16- and 32-bit pixels.
//
// Every blend computes, per channel, out = d + floor(A * (s - d + 64) / 256) - floor(A / 4) for
// an alpha A of 1 to 254. The term in parentheses lies in 1..127, so A times it fits 16 bits and
// each path below gives exactly the same colours; they differ only in how they key:
//  - the wide kernels and the one-pixel path keep every destination pixel whose source is 0;
//  - the two-pixel path skips a pair only when both of its pixels are 0 (a 0 beside a non-zero
//    pixel is blended as black), the rule of machines without a vector unit.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarn::blend {

enum class Layout : uint8_t { Rgb565, Rgb555 };

// Height rows of Width pixels in each of two buffers, rows DstPitch and SrcPitch bytes apart. A
// kernel reads and writes only these pixels, never the rest of a row or the gaps between rows.
struct Block {
    uint8_t* Dst;
    ptrdiff_t DstPitch;
    const uint8_t* Src;
    ptrdiff_t SrcPitch;
    int Width;
    int Height;
};

using BlendFn = void (*)(const Block& block, int alpha, Layout layout, bool keyed);
using KeyCopyFn = void (*)(const Block& block);

// One instruction set's kernels.
struct Kernels {
    const char* Name;
    BlendFn Blend;        // 16-bit pixels, keyed per pixel
    KeyCopyFn KeyCopy16;  // copies the non-zero 16-bit pixels
    KeyCopyFn KeyCopy32;  // copies the non-zero 32-bit pixels
};

// Branch-free plain C++ loops that the compiler vectorizes, for vector units without intrinsics
// of ours (the blend is the one-pixel path's loop).
const Kernels& PortableKernels();
// Null when this build lacks them; usable only where the CPU has the instruction set.
const Kernels* Sse2Kernels();
const Kernels* Avx2Kernels();
// Every set this CPU can run, the portable one first.
std::vector<const Kernels*> UsableKernels();
// The best set for this CPU, chosen once.
const Kernels& WideKernels();

// The one-pixel path (partly visible sprites): per-pixel keying.
void BlendPerPixel(const Block& block, int alpha, Layout layout, bool keyed);
// The same for one row of count pixels (the wide kernels' remaining pixels).
void BlendRowPerPixel(uint16_t* dst, const uint16_t* src, int count, int alpha, Layout layout, bool keyed);
// The two-pixel path (no vector unit): pairs in one 32-bit word, pair keying; an odd last pixel of
// a row goes the one-pixel way.
void BlendPairs(const Block& block, int alpha, Layout layout, bool keyed);

}  // namespace quarn::blend
