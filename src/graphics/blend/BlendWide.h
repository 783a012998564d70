#pragma once
// The intrinsic kernels' algorithm, written once over a vector of 16-bit lanes V. Each instruction-set
// file instantiates it with its own V (in an unnamed namespace, so code built for one instruction
// set is never shared with another file). V provides:
//   Lanes (16-bit lanes), Load/Store (unaligned), Splat, And, Or, Add, Sub, MulHi (unsigned high half),
//   Shr<N>, Shl<N>, Zero16 and Zero32 (all-ones lanes where the 16- or 32-bit value is 0),
//   Select(mask, a, b) (a where mask is set, else b), and Masked.
// A V with Masked true has mask registers, and provides for pixels P of 16 or 32 bits:
//   NonZero<P>(x) (the mask of the lanes whose pixel is not 0), Prefix<P>(count) (the first count
//   lanes), LoadPrefix<P>(p, count) (count pixels, the other lanes 0, nothing read beyond them) and
//   StoreWhere<P>(p, mask, x) (only the masked lanes written). Its kernels write kept pixels not at
//   all and end each row with one masked step instead of a loop of single pixels.
#include <cstdint>

#include "graphics/blend/Blend.h"

namespace quarn::blend::wide {

// Each channel's term floor(A * t / 256), t = s - d + 64 in 1..127, is one unsigned high-half
// multiply by A << 8. Blue and green stay in place (green's t scaled by 32 still fits 16 bits, and
// clearing the low five bits of floor(32 t A / 256) leaves 32 floor(t A / 256)); red is shifted
// down first. The terms then add to the whole destination pixel: every channel's result lies in
// its range, so the sum carries between channels exactly as the finished pixel does.
template <class V, Layout L>
inline typename V::T BlendGroup(typename V::T s, typename V::T d, typename V::T a8, typename V::T corr) {
    using T = typename V::T;
    constexpr int redShift = L == Layout::Rgb565 ? 11 : 10;
    constexpr uint16_t greenMask = L == Layout::Rgb565 ? 0x07E0 : 0x03E0;
    if constexpr (L == Layout::Rgb555) {
        s = V::And(s, V::Splat(0x7FFF));
        d = V::And(d, V::Splat(0x7FFF));
    }
    const T bias = V::Splat(64);
    const T mask5 = V::Splat(0x1F);
    const T maskG = V::Splat(greenMask);
    const T b = V::MulHi(V::Sub(V::Or(V::And(s, mask5), bias), V::And(d, mask5)), a8);
    const T g = V::And(V::MulHi(V::Sub(V::Or(V::And(s, maskG), V::Splat(64 << 5)), V::And(d, maskG)), a8),
                       V::Splat(0xFFE0));
    const T r = V::MulHi(V::Sub(V::Or(V::template Shr<redShift>(s), bias), V::template Shr<redShift>(d)), a8);
    return V::Sub(V::Add(V::Add(d, b), V::Add(g, V::template Shl<redShift>(r))), corr);
}

template <class V, Layout L>
inline void BlendBlockAs(const Block& block, int alpha, bool keyed) {
    using T = typename V::T;
    constexpr int redShift = L == Layout::Rgb565 ? 11 : 10;
    const T a8 = V::Splat(uint16_t(alpha << 8));
    const T corr = V::Splat(uint16_t((alpha / 4) * (1 + (1 << 5) + (1 << redShift))));
    const int n = block.Width;
    for (int y = 0; y < block.Height; ++y) {
        auto* dst = reinterpret_cast<uint16_t*>(block.Dst + y * block.DstPitch);
        const auto* src = reinterpret_cast<const uint16_t*>(block.Src + y * block.SrcPitch);
        int i = 0;
        for (; i + V::Lanes <= n; i += V::Lanes) {
            const T s = V::Load(src + i);
            const T d = V::Load(dst + i);
            const T out = BlendGroup<V, L>(s, d, a8, corr);
            if constexpr (V::Masked) {
                if (keyed)
                    V::template StoreWhere<uint16_t>(dst + i, V::template NonZero<uint16_t>(s), out);
                else
                    V::Store(dst + i, out);
            } else {
                V::Store(dst + i, keyed ? V::Select(V::Zero16(s), d, out) : out);
            }
        }
        if (i == n) continue;
        if constexpr (V::Masked) {
            // The lanes past the row read as 0, so keying leaves them out as well.
            const T s = V::template LoadPrefix<uint16_t>(src + i, n - i);
            const T out = BlendGroup<V, L>(s, V::template LoadPrefix<uint16_t>(dst + i, n - i), a8, corr);
            V::template StoreWhere<uint16_t>(
                dst + i, keyed ? V::template NonZero<uint16_t>(s) : V::template Prefix<uint16_t>(n - i), out);
        } else {
            BlendRowPerPixel(dst + i, src + i, n - i, alpha, L, keyed);
        }
    }
}

template <class V>
void BlendBlock(const Block& block, int alpha, Layout layout, bool keyed) {
    if (layout == Layout::Rgb565)
        BlendBlockAs<V, Layout::Rgb565>(block, alpha, keyed);
    else
        BlendBlockAs<V, Layout::Rgb555>(block, alpha, keyed);
}

template <class V, typename P>
void KeyCopy(const Block& block) {
    using T = typename V::T;
    constexpr int lanes = V::Lanes * 2 / int(sizeof(P));
    const int n = block.Width;
    for (int y = 0; y < block.Height; ++y) {
        auto* dst = reinterpret_cast<P*>(block.Dst + y * block.DstPitch);
        const auto* src = reinterpret_cast<const P*>(block.Src + y * block.SrcPitch);
        int i = 0;
        for (; i + lanes <= n; i += lanes) {
            const T s = V::Load(reinterpret_cast<const uint16_t*>(src + i));
            if constexpr (V::Masked) {
                V::template StoreWhere<P>(dst + i, V::template NonZero<P>(s), s);
            } else {
                auto* d16 = reinterpret_cast<uint16_t*>(dst + i);
                const T zero = sizeof(P) == 2 ? V::Zero16(s) : V::Zero32(s);
                V::Store(d16, V::Select(zero, V::Load(d16), s));
            }
        }
        if constexpr (V::Masked) {
            // The lanes past the row read as 0: the row's end is one more keyed step.
            if (i < n) {
                const T s = V::template LoadPrefix<P>(src + i, n - i);
                V::template StoreWhere<P>(dst + i, V::template NonZero<P>(s), s);
            }
        } else {
            for (; i < n; ++i)
                if (src[i] != 0) dst[i] = src[i];
        }
    }
}

// Sets without sampling of their own sample with the plain loops.
template <class V>
constexpr Kernels MakeKernels(const char* name, SampleFn sample16 = &SampleRow16, SampleFn sample32 = &SampleRow32) {
    return {name, &BlendBlock<V>, &KeyCopy<V, uint16_t>, &KeyCopy<V, uint32_t>, sample16, sample32};
}

}  // namespace quarn::blend::wide
