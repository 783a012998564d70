// The wide kernels with AVX2 intrinsics: sixteen pixels per step. Built with -mavx2 for this file
// only and used only when the CPU reports AVX2.
#include "graphics/blend/Blend.h"

#if defined(__AVX2__)
#include <immintrin.h>

#include "graphics/blend/BlendWide.h"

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

// Eight 16-bit pixels gathered as the low halves of 32-bit reads: only for columns before the
// row's last one, so that no read reaches past the row.
__m256i Gather16(const uint8_t* src, const int32_t* columns) {
    const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns));
    return _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(src), at, 2), _mm256_set1_epi32(0xFFFF));
}

// Sampling by byte shuffles, for steps whose destination pixels pick from a window of one
// 128-bit lane's width of source pixels (enlargements): each lane loads its window once, from its
// first column, and one shuffle picks the columns out. Steps that spread wider are gathered; steps
// near the row's end and a row's last pixels take the plain loop.
void Sample16(uint8_t* dst, const uint8_t* src, int srcWidth, const int32_t* columns, int count) {
    const auto* s = reinterpret_cast<const uint16_t*>(src);
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        const int32_t low = columns[i], high = columns[i + 8];
        if (columns[i + 7] - low >= 8 || columns[i + 15] - high >= 8 || high + 8 > srcWidth) {
            if (columns[i + 15] + 1 < srcWidth) {
                // The pack saturates, but every lane holds a 16-bit value already.
                const __m256i packed = _mm256_packus_epi32(Gather16(src, columns + i), Gather16(src, columns + i + 8));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + size_t(i) * 2), _mm256_permute4x64_epi64(packed, 0xD8));
            } else {
                SampleRow16(dst + size_t(i) * 2, src, srcWidth, columns + i, 16);
            }
            continue;
        }
        const __m256i first = _mm256_setr_epi32(low, low, low, low, high, high, high, high);
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i + 8));
        // Offsets from each half's first column, as 16-bit lanes in order: the pack interleaves
        // the halves by 64 bits, and the 64-bit permute puts them back.
        const __m256i offsets = _mm256_permute4x64_epi64(
            _mm256_packus_epi32(_mm256_sub_epi32(a, _mm256_permute2x128_si256(first, first, 0x00)),
                                _mm256_sub_epi32(b, _mm256_permute2x128_si256(first, first, 0x11))),
            0xD8);
        // Pixel k of a window is bytes 2k and 2k + 1.
        const __m256i bytes = _mm256_add_epi16(_mm256_mullo_epi16(offsets, _mm256_set1_epi16(0x0202)),
                                               _mm256_set1_epi16(0x0100));
        const __m256i window = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + low))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + high)), 1);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + size_t(i) * 2), _mm256_shuffle_epi8(window, bytes));
    }
    SampleRow16(dst + size_t(i) * 2, src, srcWidth, columns + i, count - i);
}

// The same for 32-bit pixels: eight destination pixels from a window of eight source pixels, picked
// out by one cross-lane permute, or gathered.
void Sample32(uint8_t* dst, const uint8_t* src, int srcWidth, const int32_t* columns, int count) {
    const auto* s = reinterpret_cast<const uint32_t*>(src);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const int32_t first = columns[i];
        if (columns[i + 7] - first >= 8 || first + 8 > srcWidth) {
            const __m256i at = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + size_t(i) * 4),
                                _mm256_i32gather_epi32(reinterpret_cast<const int*>(src), at, 4));
            continue;
        }
        const __m256i offsets = _mm256_sub_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(columns + i)),
                                                 _mm256_set1_epi32(first));
        const __m256i window = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + first));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + size_t(i) * 4), _mm256_permutevar8x32_epi32(window, offsets));
    }
    SampleRow32(dst + size_t(i) * 4, src, srcWidth, columns + i, count - i);
}

}  // namespace

// Constant data: asking for the table runs no instruction of this file's set.
constexpr Kernels kKernels = wide::MakeKernels<Avx2Vec>("avx2", &Sample16, &Sample32);

const Kernels* Avx2Kernels() { return &kKernels; }

}  // namespace quarn::blend

#else

namespace quarn::blend {
const Kernels* Avx2Kernels() { return nullptr; }
}  // namespace quarn::blend

#endif
