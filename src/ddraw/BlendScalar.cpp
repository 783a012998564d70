// The one-pixel and two-pixel blend paths, the portable wide kernels and the choice of kernels.
#include <cstring>

#include "ddraw/Blend.h"
#include "ddraw/BlendWide.h"
#include "platform/CpuFeatures.h"

namespace quarn::blend {
namespace {

// Where a 16-bit pixel's channels lie. Blue is always the low 5 bits.
struct ChannelLayout {
    int RedShift;
    uint32_t GreenMask;  // after shifting green down by 5
};

// In 565, red starts at bit 11 and green is 6 bits wide; in 555, red starts at bit 10 and green is
// 5 bits wide.
constexpr ChannelLayout LayoutOf(Layout layout) {
    return layout == Layout::Rgb565 ? ChannelLayout{11, 0x3F} : ChannelLayout{10, 0x1F};
}

// Adding 64 keeps the unsigned difference positive, and subtracting a/4 takes back that bias times
// a/256. For example, s=31, d=0, a=128 gives (95*128>>8)-32 = 15, and a=254 gives 94-63 = 31.
inline uint32_t BlendChannel(uint32_t s, uint32_t d, uint32_t a) {
    return d + ((s + 64 - d) * a >> 8) - (a >> 2);
}

// Each channel is blended on its own and shifted back into place.
inline uint16_t BlendPixel(uint32_t s, uint32_t d, uint32_t a, ChannelLayout c) {
    const uint32_t b = BlendChannel(s & 0x1F, d & 0x1F, a);
    const uint32_t g = BlendChannel(s >> 5 & c.GreenMask, d >> 5 & c.GreenMask, a);
    const uint32_t r = BlendChannel(s >> c.RedShift & 0x1F, d >> c.RedShift & 0x1F, a);
    return uint16_t(b | g << 5 | r << c.RedShift);
}

// Both pixels of a pair at once: each 16-bit half holds one pixel's channel, the bias word keeps
// every half's difference positive and A * 127 < 65536 keeps the products apart.
inline uint32_t BlendPairChannel(uint32_t s, uint32_t d, uint32_t a, uint32_t corr) {
    // Each half's difference is 1..127, and 127*254 fits in 16 bits, so no carry crosses into the
    // other half. The mask drops the bits that the upper half shifts down into the lower one.
    return d + (((s + 0x00400040u - d) * a >> 8) & 0x00FF00FFu) - corr;
}

inline uint32_t BlendPair(uint32_t s, uint32_t d, uint32_t a, ChannelLayout c) {
    // The a/4 correction is repeated in both halves.
    const uint32_t corr = (a >> 2) * 0x00010001u;
    const uint32_t mask5 = 0x001F001Fu;
    const uint32_t maskG = c.GreenMask * 0x00010001u;
    const uint32_t b = BlendPairChannel(s & mask5, d & mask5, a, corr);
    const uint32_t g = BlendPairChannel(s >> 5 & maskG, d >> 5 & maskG, a, corr);
    const uint32_t r = BlendPairChannel(s >> c.RedShift & mask5, d >> c.RedShift & mask5, a, corr);
    return b | g << 5 | r << c.RedShift;
}

// Eight 16-bit lanes in plain C++: the compiler turns each loop into one vector operation where
// the CPU has a vector unit.
struct PortableVec {
    // One vector of eight 16-bit lanes.
    struct T {
        uint16_t v[8];
    };
    static constexpr int Lanes = 8;
    template <class F>
    static T Map(const T& a, const T& b, F f) {
        T r;
        for (int i = 0; i < Lanes; ++i) r.v[i] = uint16_t(f(a.v[i], b.v[i]));
        return r;
    }
    static T Load(const uint16_t* p) {
        T r;
        std::memcpy(r.v, p, sizeof r.v);
        return r;
    }
    static void Store(uint16_t* p, const T& x) { std::memcpy(p, x.v, sizeof x.v); }
    static T Splat(uint16_t x) {
        T r;
        for (auto& e : r.v) e = x;
        return r;
    }
    static T And(T a, T b) { return Map(a, b, [](uint32_t x, uint32_t y) { return x & y; }); }
    static T Or(T a, T b) { return Map(a, b, [](uint32_t x, uint32_t y) { return x | y; }); }
    static T Add(T a, T b) { return Map(a, b, [](uint32_t x, uint32_t y) { return x + y; }); }
    static T Sub(T a, T b) { return Map(a, b, [](uint32_t x, uint32_t y) { return x - y; }); }
    // The high 16 bits of a 16-by-16 product; 65535*65535 still fits in 32 bits.
    static T MulHi(T a, T b) { return Map(a, b, [](uint32_t x, uint32_t y) { return x * y >> 16; }); }
    template <int N>
    static T Shr(T a) { return Map(a, a, [](uint32_t x, uint32_t) { return x >> N; }); }
    template <int N>
    static T Shl(T a) { return Map(a, a, [](uint32_t x, uint32_t) { return x << N; }); }
    // Masks are all-ones or all-zeros per lane, which is what Select expects.
    static T Zero16(T a) { return Map(a, a, [](uint32_t x, uint32_t) { return x == 0 ? 0xFFFF : 0; }); }
    static T Zero32(T a) {
        T r;
        // Lanes pair up into one 32-bit pixel, and both get the mask only when the whole pixel is
        // zero.
        for (int i = 0; i < Lanes; i += 2) r.v[i] = r.v[i + 1] = (a.v[i] | a.v[i + 1]) == 0 ? 0xFFFF : 0;
        return r;
    }
    // Bitwise choice: a where the mask bits are set, otherwise b.
    static T Select(T m, T a, T b) {
        T r;
        for (int i = 0; i < Lanes; ++i) r.v[i] = uint16_t((m.v[i] & a.v[i]) | (~m.v[i] & b.v[i]));
        return r;
    }
};

}  // namespace

void BlendRowPerPixel(uint16_t* dst, const uint16_t* src, int count, int alpha, Layout layout, bool keyed) {
    const ChannelLayout c = LayoutOf(layout);
    for (int i = 0; i < count; ++i) {
        // A zero source pixel leaves its destination unread and unwritten.
        if (keyed && src[i] == 0) continue;
        dst[i] = BlendPixel(src[i], dst[i], uint32_t(alpha), c);
    }
}

// Two adjacent pixels are copied into one 32-bit word and blended together; the result is copied
// back the same way, so the byte order of the word does not matter.
void BlendRowPairs(uint16_t* dst, const uint16_t* src, int count, int alpha, Layout layout, bool keyed) {
    const ChannelLayout c = LayoutOf(layout);
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        uint32_t s, d;
        std::memcpy(&s, src + i, 4);
        // A zero word means both source pixels are zero, and then neither destination pixel is
        // touched.
        if (keyed && s == 0) continue;
        std::memcpy(&d, dst + i, 4);
        d = BlendPair(s, d, uint32_t(alpha), c);
        std::memcpy(dst + i, &d, 4);
    }
    // At most one pixel is left over, when count is odd.
    if (i < count) BlendRowPerPixel(dst + i, src + i, count - i, alpha, layout, keyed);
}

// Built at compile time, so this function runs no setup.
const Kernels& PortableKernels() {
    static constexpr Kernels kernels = wide::MakeKernels<PortableVec>("portable");
    return kernels;
}

// Pushed in the order portable, SSE2, AVX2, each only when both the CPU and this build have it, so
// back() is the last of these that is usable.
std::vector<const Kernels*> UsableKernels() {
    std::vector<const Kernels*> usable{&PortableKernels()};
    if (Cpu().SSE2 && Sse2Kernels()) usable.push_back(Sse2Kernels());
    if (Cpu().AVX2 && Avx2Kernels()) usable.push_back(Avx2Kernels());
    return usable;
}

const Kernels& WideKernels() {
    // A static local is initialised once, even across threads, so the CPU is queried only on the
    // first call.
    static const Kernels& chosen = *UsableKernels().back();
    return chosen;
}

}  // namespace quarn::blend
