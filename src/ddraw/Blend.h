#pragma once
// Row kernels of the 16-bit sprite loops: constant-alpha blending and colour-keyed copies.
//
// Every blend computes, per channel, out = d + floor(A * (s - d + 64) / 256) - floor(A / 4) for
// an alpha A of 1 to 254. The term in parentheses lies in 1..127, so A times it fits 16 bits and
// each path below gives exactly the same colours; they differ only in how they key:
//  - the wide kernels and the per-pixel row keep every destination pixel whose source is 0;
//  - the two-pixel row skips a pair only when both of its pixels are 0 (a 0 beside a non-zero
//    pixel is blended as black), the rule of machines without a vector unit.
#include <cstdint>
#include <vector>

namespace quarn::blend {

enum class Layout : uint8_t { Rgb565, Rgb555 };

using BlendRowFn = void (*)(uint16_t* dst, const uint16_t* src, int count, int alpha, Layout layout,
                            bool keyed);
using KeyCopy16Fn = void (*)(uint16_t* dst, const uint16_t* src, int count);
using KeyCopy32Fn = void (*)(uint32_t* dst, const uint32_t* src, int count);

// One instruction set's kernels. They never read or write outside [0, count) of either row.
struct Kernels {
    const char* Name;
    BlendRowFn Blend;      // keys per pixel
    KeyCopy16Fn KeyCopy16; // copies the non-zero pixels
    KeyCopy32Fn KeyCopy32;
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
void BlendRowPerPixel(uint16_t* dst, const uint16_t* src, int count, int alpha, Layout layout, bool keyed);
// The two-pixel path (no vector unit): pairs in one 32-bit word, pair keying; an odd last pixel
// goes the one-pixel way.
void BlendRowPairs(uint16_t* dst, const uint16_t* src, int count, int alpha, Layout layout, bool keyed);

}  // namespace quarn::blend
