// The wide kernels with AVX-512 (F, BW and VL) intrinsics: thirty-two 16-bit pixels per step,
// with mask registers for the colour key and the row ends. Built with AVX-512 for this file only
// and used only when the CPU reports it.
#include "graphics/blend/Blend.h"

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__)
#include <immintrin.h>

#include <algorithm>

#include "graphics/blend/BlendWide.h"

namespace quarn::blend {
namespace {

// The first count lanes of a mask of Bits lanes; none for count <= 0, all from Bits on.
template <typename Mask, int Bits>
Mask PrefixMask(int count) {
    if (count <= 0) return 0;
    if (count >= Bits) return Mask(~Mask(0));
    return Mask((Mask(1) << count) - 1);
}

template <typename P>
using MaskOf = std::conditional_t<sizeof(P) == 2, __mmask32, __mmask16>;

struct Avx512Vec {
    using T = __m512i;
    static constexpr int Lanes = 32;
    static constexpr bool Masked = true;
    static T Load(const uint16_t* p) { return _mm512_loadu_si512(p); }
    static void Store(uint16_t* p, T x) { _mm512_storeu_si512(p, x); }
    static T Splat(uint16_t x) { return _mm512_set1_epi16(static_cast<short>(x)); }
    static T And(T a, T b) { return _mm512_and_si512(a, b); }
    static T Or(T a, T b) { return _mm512_or_si512(a, b); }
    static T Add(T a, T b) { return _mm512_add_epi16(a, b); }
    static T Sub(T a, T b) { return _mm512_sub_epi16(a, b); }
    static T MulHi(T a, T b) { return _mm512_mulhi_epu16(a, b); }
    template <int N>
    static T Shr(T a) { return _mm512_srli_epi16(a, N); }
    template <int N>
    static T Shl(T a) { return _mm512_slli_epi16(a, N); }

    template <typename P>
    static MaskOf<P> NonZero(T x) {
        if constexpr (sizeof(P) == 2)
            return _mm512_test_epi16_mask(x, x);
        else
            return _mm512_test_epi32_mask(x, x);
    }
    template <typename P>
    static MaskOf<P> Prefix(int count) {
        return PrefixMask<MaskOf<P>, 64 / int(sizeof(P))>(count);
    }
    template <typename P>
    static T LoadPrefix(const P* p, int count) {
        if constexpr (sizeof(P) == 2)
            return _mm512_maskz_loadu_epi16(Prefix<P>(count), p);
        else
            return _mm512_maskz_loadu_epi32(Prefix<P>(count), p);
    }
    template <typename P>
    static void StoreWhere(P* p, MaskOf<P> mask, T x) {
        if constexpr (sizeof(P) == 2)
            _mm512_mask_storeu_epi16(p, mask, x);
        else
            _mm512_mask_storeu_epi32(p, mask, x);
    }
};

// Thirty-two 16-bit lanes from the low halves of two registers of sixteen 32-bit lanes. (The
// zero-masked forms: GCC 12 warns about the undefined upper halves of the others.)
__m512i Narrow(__m512i lo, __m512i hi) {
    const __m256i lo16 = _mm512_maskz_cvtepi32_epi16(__mmask16(0xFFFF), lo);
    const __m256i hi16 = _mm512_maskz_cvtepi32_epi16(__mmask16(0xFFFF), hi);
    return _mm512_maskz_inserti64x4(__mmask8(0xFF), _mm512_castsi256_si512(lo16), hi16, 1);
}

// Sampling by permutes: a step of destination pixels whose columns lie within two registers'
// width of source pixels (every enlargement, and reductions to half the size) loads that window
// once, from the step's first column, and picks the columns out with one two-register permute;
// one within four registers' width (reductions to a quarter) permutes two such pairs and takes
// each lane from the pair its column falls in. Steps that spread wider take the plain loop.
template <typename P>
void Sample(uint8_t* dst, const uint8_t* src, int srcWidth, const int32_t* columns, int count) {
    using V = Avx512Vec;
    constexpr int lanes = 64 / int(sizeof(P));
    const auto* s = reinterpret_cast<const P*>(src);
    auto* d = reinterpret_cast<P*>(dst);
    const auto permute = [](__m512i a, __m512i index, __m512i b) {
        if constexpr (sizeof(P) == 2)
            return _mm512_permutex2var_epi16(a, index, b);
        else
            return _mm512_permutex2var_epi32(a, index, b);
    };
    for (int i = 0; i < count; i += lanes) {
        const int n = std::min(lanes, count - i);
        const int32_t base = columns[i];
        const int32_t spread = columns[i + n - 1] - base;
        if (spread >= 4 * lanes) {
            (sizeof(P) == 2 ? SampleRow16 : SampleRow32)(dst + size_t(i) * sizeof(P), src, srcWidth, columns + i, n);
            continue;
        }
        const MaskOf<P> step = V::Prefix<P>(n);
        const __m512i first = _mm512_set1_epi32(base);
        __m512i index;
        if constexpr (sizeof(P) == 2)
            index = Narrow(_mm512_sub_epi32(_mm512_maskz_loadu_epi32(__mmask16(step), columns + i), first),
                           _mm512_sub_epi32(_mm512_maskz_loadu_epi32(__mmask16(step >> 16), columns + i + 16), first));
        else
            index = _mm512_sub_epi32(_mm512_maskz_loadu_epi32(step, columns + i), first);
        // The window ends with the row: lanes past it read as 0 and are never picked.
        const int inRow = srcWidth - base;
        const auto window = [&](int k) { return V::LoadPrefix<P>(s + base + k * lanes, inRow - k * lanes); };
        __m512i out = permute(window(0), index, window(1));
        if (spread >= 2 * lanes) {
            const __m512i second = permute(window(2), index, window(3));
            if constexpr (sizeof(P) == 2)
                out = _mm512_mask_blend_epi16(_mm512_test_epi16_mask(index, _mm512_set1_epi16(2 * lanes)), out, second);
            else
                out = _mm512_mask_blend_epi32(_mm512_test_epi32_mask(index, _mm512_set1_epi32(2 * lanes)), out, second);
        }
        V::StoreWhere<P>(d + i, step, out);
    }
}

void Sample16(uint8_t* dst, const uint8_t* src, int srcWidth, const int32_t* columns, int count) {
    Sample<uint16_t>(dst, src, srcWidth, columns, count);
}

void Sample32(uint8_t* dst, const uint8_t* src, int srcWidth, const int32_t* columns, int count) {
    Sample<uint32_t>(dst, src, srcWidth, columns, count);
}

}  // namespace

// Constant data: asking for the table runs no instruction of this file's set.
constexpr Kernels kKernels = wide::MakeKernels<Avx512Vec>("avx512", &Sample16, &Sample32);

const Kernels* Avx512Kernels() { return &kKernels; }

}  // namespace quarn::blend

#else

namespace quarn::blend {
const Kernels* Avx512Kernels() { return nullptr; }
}  // namespace quarn::blend

#endif
