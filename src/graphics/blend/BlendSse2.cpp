// The wide kernels with SSE2 intrinsics: eight pixels per step.
#include "graphics/blend/Blend.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include "graphics/blend/BlendWide.h"

namespace quarn::blend {
namespace {

// Sse2Vec is the V that the wide kernels are written over, mapped onto 128-bit SSE2 registers of
// eight 16-bit lanes; with Masked false the kernels key with Select and finish each row with the
// per-pixel loops.
struct Sse2Vec {
    using T = __m128i;
    static constexpr int Lanes = 8;
    static constexpr bool Masked = false;
    static T Load(const uint16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(uint16_t* p, T x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); }
    static T Splat(uint16_t x) { return _mm_set1_epi16(static_cast<short>(x)); }
    static T And(T a, T b) { return _mm_and_si128(a, b); }
    static T Or(T a, T b) { return _mm_or_si128(a, b); }
    static T Add(T a, T b) { return _mm_add_epi16(a, b); }
    static T Sub(T a, T b) { return _mm_sub_epi16(a, b); }
    // _mm_mulhi_epu16 keeps the upper 16 bits of each unsigned 32-bit product, which is how
    // BlendGroup gets floor(A * t / 256) from t times A << 8.
    static T MulHi(T a, T b) { return _mm_mulhi_epu16(a, b); }
    template <int N>
    static T Shr(T a) { return _mm_srli_epi16(a, N); }
    template <int N>
    static T Shl(T a) { return _mm_slli_epi16(a, N); }
    static T Zero16(T a) { return _mm_cmpeq_epi16(a, _mm_setzero_si128()); }
    static T Zero32(T a) { return _mm_cmpeq_epi32(a, _mm_setzero_si128()); }
    // Built from and, andnot and or, so the mask lanes must be all ones or all zeros, as Zero16
    // and Zero32 give.
    static T Select(T m, T a, T b) { return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b)); }
};

}  // namespace

// Constant data: asking for the table runs no instruction of this file's set.
constexpr Kernels kKernels = wide::MakeKernels<Sse2Vec>("sse2");

const Kernels* Sse2Kernels() { return &kKernels; }

}  // namespace quarn::blend

#else

namespace quarn::blend {
// A build without SSE2 reports null, which a kernel table reads as no kernels of this set.
const Kernels* Sse2Kernels() { return nullptr; }
}  // namespace quarn::blend

#endif
