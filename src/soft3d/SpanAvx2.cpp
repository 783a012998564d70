// The span loops with AVX2: eight pixels per step, the texels fetched with one gather per texture.
// Built with -mavx2 for this file only and used only when the CPU reports AVX2. The values of pixel
// i are start + i x step modulo 2^32, exactly what the one-pixel loop reaches by adding; the
// pixels left over after the last group of eight go through that loop.
#include "soft3d/Span.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace quarn::soft3d {
namespace {

enum class Kind { Texture, Sprite, Blend };

// Eight 32-bit values, one per pixel, and their step over eight pixels.
struct Lanes {
    __m256i At;
    __m256i Step8;
    Lanes(uint32_t start, uint32_t step)
        : At(_mm256_add_epi32(_mm256_set1_epi32(int(start)),
                              _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(int(step))))),
          Step8(_mm256_set1_epi32(int(step * 8))) {}
    void Advance() { At = _mm256_add_epi32(At, Step8); }
};

// The 16-bit halves of eight 32-bit lanes, in order: the low halves, or the high ones.
inline __m128i Halves(__m256i x, bool high) {
    const __m256i pick = high ? _mm256_setr_epi8(2, 3, 6, 7, 10, 11, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1, 2, 3, 6, 7,
                                                 10, 11, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1)
                              : _mm256_setr_epi8(0, 1, 4, 5, 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1, 0, 1, 4, 5,
                                                 8, 9, 12, 13, -1, -1, -1, -1, -1, -1, -1, -1);
    return _mm256_castsi256_si128(_mm256_permute4x64_epi64(_mm256_shuffle_epi8(x, pick), 0x08));
}

// Texels at (row >> 16 & 255, column >> 16 & 255). Each gather reads two texels and keeps the
// first; the block's padding covers the one after the last texel.
inline __m128i Texels(const uint16_t* texture, __m256i row, __m256i column) {
    const __m256i index = _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(row, 8), _mm256_set1_epi32(0xFF00)),
                                          _mm256_and_si256(_mm256_srli_epi32(column, 16), _mm256_set1_epi32(0xFF)));
    return Halves(_mm256_i32gather_epi32(reinterpret_cast<const int*>(texture), index, 2), false);
}

template <Kind K, bool ZBuffered>
void SpanWide(const Span& s) {
    Lanes u(s.U, s.DU), v(s.V, s.DV), eu(s.EU, s.DEU), ev(s.EV, s.DEV), depth(s.Depth, s.DDepth);
    const __m128i blendMask = _mm_set1_epi16(0x7BEF), carryMask = _mm_set1_epi16(0x0821);
    int32_t i = 0;
    for (; i + 8 <= s.Count; i += 8) {
        __m128i* dst = reinterpret_cast<__m128i*>(s.Dst + i);
        __m128i colour;
        __m128i keep = _mm_setzero_si128();  // lanes whose pixel stays
        if constexpr (K == Kind::Blend) {
            const __m128i a = Texels(s.Texture1, v.At, u.At), b = Texels(s.Texture2, ev.At, eu.At);
            colour = _mm_add_epi16(_mm_add_epi16(_mm_and_si128(_mm_srli_epi16(a, 1), blendMask),
                                                 _mm_and_si128(_mm_srli_epi16(b, 1), blendMask)),
                                   _mm_and_si128(_mm_and_si128(a, b), carryMask));
            eu.Advance();
            ev.Advance();
        } else {
            colour = Texels(s.Texture1, u.At, v.At);
            if constexpr (K == Kind::Sprite) keep = _mm_cmpeq_epi16(colour, _mm_setzero_si128());
        }
        u.Advance();
        v.Advance();
        if constexpr (ZBuffered) {
            __m128i* z = reinterpret_cast<__m128i*>(s.Z + i);
            const __m128i d = Halves(depth.At, true);  // the low 16 bits of depth >> 16
            const __m128i stored = _mm_loadu_si128(z);
            keep = _mm_or_si128(keep, _mm_cmpgt_epi16(d, stored));
            _mm_storeu_si128(z, _mm_min_epi16(d, stored));  // d where it is drawn, else the entry
            depth.Advance();
        }
        if (K == Kind::Sprite || ZBuffered) colour = _mm_blendv_epi8(colour, _mm_loadu_si128(dst), keep);
        _mm_storeu_si128(dst, colour);
    }
    if (i == s.Count) return;
    Span rest = s;
    rest.Dst += i;
    if (ZBuffered) rest.Z += i;
    rest.Count = s.Count - i;
    const uint32_t k = uint32_t(i);
    rest.U += k * s.DU;
    rest.V += k * s.DV;
    rest.EU += k * s.DEU;
    rest.EV += k * s.DEV;
    rest.Depth += k * s.DDepth;
    const SpanKernels& p = PortableSpanKernels();
    const SpanFn one = K == Kind::Texture ? (ZBuffered ? p.TextureZ : p.Texture)
                       : K == Kind::Sprite ? (ZBuffered ? p.SpriteTextureZ : p.SpriteTexture)
                                           : (ZBuffered ? p.MultiTextureZ : p.MultiTexture);
    one(rest);
}

}  // namespace

const SpanKernels* Avx2SpanKernels() {
    static constexpr SpanKernels kernels = {
        "avx2",
        &SpanWide<Kind::Texture, false>,
        &SpanWide<Kind::Sprite, false>,
        &SpanWide<Kind::Blend, false>,
        &SpanWide<Kind::Texture, true>,
        &SpanWide<Kind::Sprite, true>,
        &SpanWide<Kind::Blend, true>,
    };
    return &kernels;
}

}  // namespace quarn::soft3d

#else

namespace quarn::soft3d {
const SpanKernels* Avx2SpanKernels() { return nullptr; }
}  // namespace quarn::soft3d

#endif
