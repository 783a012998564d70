// The one-pixel and two-pixel blend paths, the portable wide kernels and the table of every set.
#include <bit>
#include <cstring>

#include "graphics/blend/Blend.h"
#include "graphics/blend/KernelChoice.h"

namespace quarn::blend {
namespace {

// Where a 16-bit layout puts red and how wide green is: 5-6-5 has red at bit 11 and six green
// bits, and 5-5-5 has red at bit 10 and five.
struct ChannelLayout {
    int RedShift;
    uint32_t GreenMask;  // after shifting green down by 5
};

constexpr ChannelLayout LayoutOf(Layout layout) {
    return layout == Layout::Rgb565 ? ChannelLayout{11, 0x3F} : ChannelLayout{10, 0x1F};
}

// In 16-bit arithmetic throughout (A * 127 fits), so that loops of it vectorize lane for lane.
inline uint16_t BlendChannel(uint16_t s, uint16_t d, uint16_t a) {
    // s + 64 - d lies in 1..127 for channels of up to six bits, so a times it fits 16 bits. Equal
    // channels stay put, since (64 * a) >> 8 equals a >> 2. For s 31, d 0, a 128: 95 * 128 >> 8 is
    // 47, and minus 32 gives 15.
    return uint16_t(d + (uint16_t((s + 64 - d) * a) >> 8) - (a >> 2));
}

inline uint16_t BlendPixel(uint16_t s, uint16_t d, uint16_t a, ChannelLayout c) {
    const uint16_t b = BlendChannel(s & 0x1F, d & 0x1F, a);
    const uint16_t g = BlendChannel(uint16_t(s >> 5 & c.GreenMask), uint16_t(d >> 5 & c.GreenMask), a);
    const uint16_t r = BlendChannel(uint16_t(s >> c.RedShift & 0x1F), uint16_t(d >> c.RedShift & 0x1F), a);
    return uint16_t(b | g << 5 | r << c.RedShift);
}

// Both pixels of a pair at once: each 16-bit half holds one pixel's channel, the bias word keeps
// every half's difference positive and A * 127 < 65536 keeps the products apart.
inline uint32_t BlendPairChannel(uint32_t s, uint32_t d, uint32_t a, uint32_t corr) {
    // Each half's product stays below 65536, so it does not carry into the other half. After the
    // shift, the mask drops the upper product's low bits that slid into the lower half.
    return d + (((s + 0x00400040u - d) * a >> 8) & 0x00FF00FFu) - corr;
}

inline uint32_t BlendPair(uint32_t s, uint32_t d, uint32_t a, ChannelLayout c) {
    const uint32_t corr = (a >> 2) * 0x00010001u;
    const uint32_t mask5 = 0x001F001Fu;
    const uint32_t maskG = c.GreenMask * 0x00010001u;
    const uint32_t b = BlendPairChannel(s & mask5, d & mask5, a, corr);
    const uint32_t g = BlendPairChannel(s >> 5 & maskG, d >> 5 & maskG, a, corr);
    const uint32_t r = BlendPairChannel(s >> c.RedShift & mask5, d >> c.RedShift & mask5, a, corr);
    return b | g << 5 | r << c.RedShift;
}

// Branch-free loops that the compiler turns into vector code wherever the CPU has a vector unit:
// they serve as the portable wide kernels as well as the one-pixel path.
template <Layout L, bool Keyed>
void BlendLoop(uint16_t* dst, const uint16_t* src, int count, uint16_t a) {
    constexpr ChannelLayout c = LayoutOf(L);
    for (int i = 0; i < count; ++i) {
        const uint16_t s = src[i], d = dst[i];
        const uint16_t out = BlendPixel(s, d, a, c);
        // The blend is computed for every pixel and then selected, so the loop has no branch, and
        // a zero source keeps d only when keyed.
        dst[i] = Keyed && s == 0 ? d : out;
    }
}

template <typename P>
void KeyCopyLoop(const Block& block) {
    for (int y = 0; y < block.Height; ++y) {
        auto* dst = reinterpret_cast<P*>(block.Dst + y * block.DstPitch);
        const auto* src = reinterpret_cast<const P*>(block.Src + y * block.SrcPitch);
        // The same select form: a zero source pixel keeps the destination pixel.
        for (int i = 0; i < block.Width; ++i) dst[i] = src[i] != 0 ? src[i] : dst[i];
    }
}

template <typename P>
void SampleLoop(uint8_t* dst, const uint8_t* src, const int32_t* columns, int count) {
    int i = 0;
    // Only for 2- and 4-byte pixels on little-endian machines, where shifting pixel k to bit 8 *
    // sizeof(P) * k lays the word out as separate stores would: four 16-bit or two 32-bit pixels
    // per store.
    if constexpr ((sizeof(P) == 2 || sizeof(P) == 4) && std::endian::native == std::endian::little) {
        // The pixels of 64 bits to one store: the stores bound the loop.
        constexpr int per = 8 / int(sizeof(P));
        for (; i + per <= count; i += per) {
            uint64_t word = 0;
            for (int k = 0; k < per; ++k) {
                P p;
                std::memcpy(&p, src + size_t(columns[i + k]) * sizeof(P), sizeof(P));
                word |= uint64_t(p) << (8 * sizeof(P) * size_t(k));
            }
            std::memcpy(dst + size_t(i) * sizeof(P), &word, 8);
        }
    }
    // The pixels left over, and every pixel of other sizes, go one memcpy each, which needs no
    // alignment.
    for (; i < count; ++i) std::memcpy(dst + size_t(i) * sizeof(P), src + size_t(columns[i]) * sizeof(P), sizeof(P));
}

void BlendRowPairs(uint16_t* dst, const uint16_t* src, int count, int alpha, Layout layout, bool keyed) {
    const ChannelLayout c = LayoutOf(layout);
    int i = 0;
    for (; i + 2 <= count; i += 2) {
        uint32_t s, d;
        std::memcpy(&s, src + i, 4);
        // s holds both pixels, so only a pair of two zeros is skipped, and then the destination is
        // not even read.
        if (keyed && s == 0) continue;
        std::memcpy(&d, dst + i, 4);
        d = BlendPair(s, d, uint32_t(alpha), c);
        std::memcpy(dst + i, &d, 4);
    }
    if (i < count) BlendRowPerPixel(dst + i, src + i, count - i, alpha, layout, keyed);
}

using RowFn = void (*)(uint16_t*, const uint16_t*, int, int, Layout, bool);

// Pitches are in bytes, so rows are stepped on the byte pointers before the cast to 16-bit pixels.
void EachRow(const Block& block, RowFn row, int alpha, Layout layout, bool keyed) {
    for (int y = 0; y < block.Height; ++y)
        row(reinterpret_cast<uint16_t*>(block.Dst + y * block.DstPitch),
            reinterpret_cast<const uint16_t*>(block.Src + y * block.SrcPitch), block.Width, alpha, layout, keyed);
}

}  // namespace

void BlendRowPerPixel(uint16_t* dst, const uint16_t* src, int count, int alpha, Layout layout, bool keyed) {
    const uint16_t a = uint16_t(alpha);
    // The runtime layout and key choose one of four instantiations, each with both fixed, so the
    // inner loop tests neither.
    if (layout == Layout::Rgb565)
        keyed ? BlendLoop<Layout::Rgb565, true>(dst, src, count, a) : BlendLoop<Layout::Rgb565, false>(dst, src, count, a);
    else
        keyed ? BlendLoop<Layout::Rgb555, true>(dst, src, count, a) : BlendLoop<Layout::Rgb555, false>(dst, src, count, a);
}

void BlendPerPixel(const Block& block, int alpha, Layout layout, bool keyed) {
    EachRow(block, &BlendRowPerPixel, alpha, layout, keyed);
}

void BlendPairs(const Block& block, int alpha, Layout layout, bool keyed) {
    EachRow(block, &BlendRowPairs, alpha, layout, keyed);
}

// srcWidth is unused: the plain loops rely on the columns lying in the row.
void SampleRow16(uint8_t* dst, const uint8_t* src, int, const int32_t* columns, int count) {
    SampleLoop<uint16_t>(dst, src, columns, count);
}

void SampleRow24(uint8_t* dst, const uint8_t* src, int, const int32_t* columns, int count) {
    // A 3-byte type, so SampleLoop skips its 64-bit packing and copies pixel by pixel.
    struct Bgr {
        uint8_t Bytes[3];
    };
    SampleLoop<Bgr>(dst, src, columns, count);
}

void SampleRow32(uint8_t* dst, const uint8_t* src, int, const int32_t* columns, int count) {
    SampleLoop<uint32_t>(dst, src, columns, count);
}

SampleFn SampleFor(int bytesPerPixel) {
    // Only 2 and 4 bytes go through the chosen set; 3 and any other value get the 24-bit loop.
    switch (bytesPerPixel) {
        case 2: return WideKernels().Sample16;
        case 4: return WideKernels().Sample32;
        default: return &SampleRow24;
    }
}

void KeyCopy(const Block& block, int bytesPerPixel) {
    const Kernels& k = WideKernels();
    switch (bytesPerPixel) {
        case 2: return k.KeyCopy16(block);
        case 4: return k.KeyCopy32(block);
        default:
            // A 3-byte pixel counts as key only when all three bytes are zero.
            for (int y = 0; y < block.Height; ++y) {
                uint8_t* dst = block.Dst + y * block.DstPitch;
                const uint8_t* src = block.Src + y * block.SrcPitch;
                for (int i = 0; i < block.Width; ++i, dst += 3, src += 3)
                    if (src[0] | src[1] | src[2]) std::memcpy(dst, src, 3);
            }
    }
}

const Kernels& PortableKernels() {
    // The portable set's blend is the one-pixel path, keyed per pixel.
    static constexpr Kernels kernels = {"portable",   &BlendPerPixel, &KeyCopyLoop<uint16_t>, &KeyCopyLoop<uint32_t>,
                                        &SampleRow16, &SampleRow32};
    return kernels;
}

namespace {

// Slots run portable, SSE2, AVX2, AVX-512, and a set this build lacks is null.
KernelTable<Kernels> Table() { return {{&PortableKernels(), Sse2Kernels(), Avx2Kernels(), Avx512Kernels()}}; }

}  // namespace

std::vector<const Kernels*> UsableKernels() { return UsableKernelsOf(Table()); }

const Kernels& WideKernels() {
    // Chosen on the first call and kept as a static reference, so later calls do no selection.
    static const Kernels& chosen = ChosenKernelsOf(Table());
    return chosen;
}

}  // namespace quarn::blend
