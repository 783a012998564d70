#pragma once
// The wide kernels' algorithm, written once over a vector of 16-bit lanes V. Each instruction-set
// file instantiates it with its own V (in an unnamed namespace, so code built for one instruction
// set is never shared with another file). V provides:
//   Lanes (16-bit lanes), Load/Store (unaligned), Splat, And, Or, Add, Sub, MulLo,
//   Shr<N>, Shl<N>, Zero16 and Zero32 (all-ones lanes where the 16- or 32-bit value is 0),
//   Select(mask, a, b) (a where mask is set, else b).
#include <cstdint>

#include "ddraw/Blend.h"

namespace quarn::blend::wide {

template <class V, Layout L>
inline typename V::T BlendGroup(typename V::T s, typename V::T d, typename V::T a, typename V::T corr) {
    using T = typename V::T;
    constexpr int greenBits = L == Layout::Rgb565 ? 6 : 5;
    constexpr int redShift = L == Layout::Rgb565 ? 11 : 10;
    const T bias = V::Splat(64);
    const T mask5 = V::Splat(0x1F);
    const T maskG = V::Splat((1u << greenBits) - 1);
    auto channel = [&](T sc, T dc) { return V::Sub(V::Add(dc, V::template Shr<8>(V::MulLo(V::Sub(V::Add(sc, bias), dc), a))), corr); };
    const T b = channel(V::And(s, mask5), V::And(d, mask5));
    const T g = channel(V::And(V::template Shr<5>(s), maskG), V::And(V::template Shr<5>(d), maskG));
    const T r = channel(V::And(V::template Shr<redShift>(s), mask5), V::And(V::template Shr<redShift>(d), mask5));
    return V::Or(b, V::Or(V::template Shl<5>(g), V::template Shl<redShift>(r)));
}

template <class V, Layout L>
inline void BlendRowAs(uint16_t* dst, const uint16_t* src, int count, int alpha, bool keyed) {
    using T = typename V::T;
    const T a = V::Splat(uint16_t(alpha));
    const T corr = V::Splat(uint16_t(alpha / 4));
    int i = 0;
    for (; i + V::Lanes <= count; i += V::Lanes) {
        const T s = V::Load(src + i);
        const T d = V::Load(dst + i);
        T out = BlendGroup<V, L>(s, d, a, corr);
        if (keyed) out = V::Select(V::Zero16(s), d, out);
        V::Store(dst + i, out);
    }
    if (i < count) BlendRowPerPixel(dst + i, src + i, count - i, alpha, L, keyed);
}

template <class V>
void BlendRow(uint16_t* dst, const uint16_t* src, int count, int alpha, Layout layout, bool keyed) {
    if (layout == Layout::Rgb565)
        BlendRowAs<V, Layout::Rgb565>(dst, src, count, alpha, keyed);
    else
        BlendRowAs<V, Layout::Rgb555>(dst, src, count, alpha, keyed);
}

template <class V, typename P>
void KeyCopy(P* dst, const P* src, int count) {
    using T = typename V::T;
    constexpr int lanes = V::Lanes * 2 / int(sizeof(P));
    auto* d16 = reinterpret_cast<uint16_t*>(dst);
    const auto* s16 = reinterpret_cast<const uint16_t*>(src);
    int i = 0;
    for (; i + lanes <= count; i += lanes) {
        const int o = i * int(sizeof(P)) / 2;
        const T s = V::Load(s16 + o);
        const T zero = sizeof(P) == 2 ? V::Zero16(s) : V::Zero32(s);
        V::Store(d16 + o, V::Select(zero, V::Load(d16 + o), s));
    }
    for (; i < count; ++i)
        if (src[i] != 0) dst[i] = src[i];
}

template <class V>
constexpr Kernels MakeKernels(const char* name) {
    return {name, &BlendRow<V>, &KeyCopy<V, uint16_t>, &KeyCopy<V, uint32_t>};
}

}  // namespace quarn::blend::wide
