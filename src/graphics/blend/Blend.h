#pragma once
// Block kernels of the sprite loops: constant-alpha blending of 16-bit pixels, colour-keyed
// copies of 16- and 32-bit pixels, and the column sampling of nearest-neighbour scaling.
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
// Pixel i of dst (count pixels) becomes pixel columns[i] of the source row src, which is srcWidth
// pixels long. The columns never decrease and each lies in 0 .. srcWidth - 1; nothing outside
// the row is read.
using SampleFn = void (*)(uint8_t* dst, const uint8_t* src, int srcWidth, const int32_t* columns, int count);

// One instruction set's kernels.
struct Kernels {
    const char* Name;
    BlendFn Blend;        // 16-bit pixels, keyed per pixel
    KeyCopyFn KeyCopy16;  // copies the non-zero 16-bit pixels
    KeyCopyFn KeyCopy32;  // copies the non-zero 32-bit pixels
    SampleFn Sample16;    // samples 16-bit pixels
    SampleFn Sample32;    // samples 32-bit pixels
};

// Branch-free plain C++ loops that the compiler vectorizes, for vector units without intrinsics
// of ours (the blend is the one-pixel path's loop).
const Kernels& PortableKernels();
// Null when this build lacks them; usable only where the CPU has the instruction set.
const Kernels* Sse2Kernels();
const Kernels* Avx2Kernels();
const Kernels* Avx512Kernels();
// Every set this CPU can run, the portable one first and the best last.
std::vector<const Kernels*> UsableKernels();
// The set every sprite loop uses: the one of the chosen instruction set (KernelChoice.h).
const Kernels& WideKernels();

// The plain sampling loops (the portable set's, and the others' where they have no faster one;
// 24-bit pixels have only this one).
void SampleRow16(uint8_t* dst, const uint8_t* src, int srcWidth, const int32_t* columns, int count);
void SampleRow24(uint8_t* dst, const uint8_t* src, int srcWidth, const int32_t* columns, int count);
void SampleRow32(uint8_t* dst, const uint8_t* src, int srcWidth, const int32_t* columns, int count);
// The sampling kernel for pixels of bytesPerPixel (2, 3 or 4) in the chosen set.
SampleFn SampleFor(int bytesPerPixel);
// Copies the non-zero pixels of bytesPerPixel (2, 3 or 4) with the chosen set.
void KeyCopy(const Block& block, int bytesPerPixel);

// The one-pixel path (partly visible sprites): per-pixel keying.
void BlendPerPixel(const Block& block, int alpha, Layout layout, bool keyed);
// The same for one row of count pixels (the wide kernels' remaining pixels).
void BlendRowPerPixel(uint16_t* dst, const uint16_t* src, int count, int alpha, Layout layout, bool keyed);
// The two-pixel path (no vector unit): pairs in one 32-bit word, pair keying; an odd last pixel of
// a row goes the one-pixel way.
void BlendPairs(const Block& block, int alpha, Layout layout, bool keyed);

}  // namespace quarn::blend
