// The wide kernels with AVX2 intrinsics: sixteen pixels per step. Built with -mavx2 for this file
// only and used only when the CPU reports AVX2.
#include "ddraw/Blend.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include "ddraw/BlendWide.h"

namespace quarn::blend {
namespace {

struct Avx2Vec {
    using T = __m256i;
    static constexpr int Lanes = 16;
    static constexpr bool Masked = false;
    static T Load(const uint16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static void Store(uint16_t* p, T x) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x); }
    static T Splat(uint16_t x) { return _mm256_set1_epi16(static_cast<short>(x)); }
    static T And(T a, T b) { return _mm256_and_si256(a, b); }
    static T Or(T a, T b) { return _mm256_or_si256(a, b); }
    static T Add(T a, T b) { return _mm256_add_epi16(a, b); }
    static T Sub(T a, T b) { return _mm256_sub_epi16(a, b); }
    static T MulHi(T a, T b) { return _mm256_mulhi_epu16(a, b); }
    template <int N>
    static T Shr(T a) { return _mm256_srli_epi16(a, N); }
    template <int N>
    static T Shl(T a) { return _mm256_slli_epi16(a, N); }
    static T Zero16(T a) { return _mm256_cmpeq_epi16(a, _mm256_setzero_si256()); }
    static T Zero32(T a) { return _mm256_cmpeq_epi32(a, _mm256_setzero_si256()); }
    static T Select(T m, T a, T b) { return _mm256_blendv_epi8(b, a, m); }
};

}  // namespace

// Constant data: asking for the table runs no instruction of this file's set.
constexpr Kernels kKernels = wide::MakeKernels<Avx2Vec>("avx2");

const Kernels* Avx2Kernels() { return &kKernels; }

}  // namespace quarn::blend

#else

namespace quarn::blend {
const Kernels* Avx2Kernels() { return nullptr; }
}  // namespace quarn::blend

#endif
