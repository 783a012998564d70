// Every blend path against a per-pixel reference written from the formula, and the keyed copies.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "BlendReference.h"
#include "ddraw/Blend.h"

namespace quarn::blend {
namespace {

using test::BlendReference;

// Fills n pixels with random values, keeping the top bit clear for Rgb555 and all 16 bits for
// Rgb565. When zeroEvery is above 0, it also zeroes pixels at random gaps of 1 to zeroEvery. With
// zeroEvery 3, this gives lone zeros as well as adjacent zero pairs. Random values can themselves
// be zero too.
std::vector<uint16_t> RandomRow(std::mt19937& rng, int n, Layout l, int zeroEvery) {
    const uint16_t mask = l == Layout::Rgb565 ? 0xFFFF : 0x7FFF;
    std::vector<uint16_t> row(n);
    for (int i = 0; i < n; ++i) row[i] = uint16_t(rng()) & mask;
    if (zeroEvery > 0)
        for (int i = int(rng() % zeroEvery); i < n; i += 1 + int(rng() % zeroEvery)) row[i] = 0;
    return row;
}

// The alphas cover the extremes 1 and 254 and the values around 4, 64, 128 and 253.
const int kAlphas[] = {1, 2, 3, 4, 63, 64, 127, 128, 129, 200, 252, 253, 254};
// The widths include 0, several odd lengths, and values just below, at and above 4, 8, 16 and 32.
const int kWidths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 100};
const Layout kLayouts[] = {Layout::Rgb565, Layout::Rgb555};

// These values show that results round down: blue 31 at alpha 128 over 0 gives 15, not 16, and
// white at alpha 1 over black adds nothing to any channel.
TEST(BlendFormula, KnownValues) {
    struct Case {
        uint16_t s, d;
        int a;
        Layout l;
        uint16_t want;
    } cases[] = {
        {31, 0, 128, Layout::Rgb565, 15},                     // blue 31 over 0
        {63 << 5, 0, 128, Layout::Rgb565, 31 << 5},           // 6-bit green 63 over 0
        {31 << 11, 0, 128, Layout::Rgb565, 15 << 11},         // red
        {31 << 10, 0, 128, Layout::Rgb555, 15 << 10},         // 5-5-5 red
        {0, 0xFFFF, 254, Layout::Rgb565, 0},                  // black over white, nearly opaque
        {0xFFFF, 0, 1, Layout::Rgb565, 0},                    // white over black, nearly clear
    };
    for (const auto& c : cases) {
        // The blend writes into its destination in place, so the const case value is copied first.
        uint16_t d = c.d;
        BlendRowPerPixel(&d, &c.s, 1, c.a, c.l, false);
        EXPECT_EQ(d, c.want) << "s=" << c.s << " d=" << c.d << " a=" << c.a;
    }
}

// Source equal to destination leaves it unchanged, and results stay in every channel's range,
// for every channel value and every alpha.
TEST(BlendFormula, EqualSourceKeepsDestinationAndResultsStayInRange) {
    // This checks every pair of 6-bit green values at every alpha from 1 to 254.
    for (int a = 1; a <= 254; ++a)
        for (int s = 0; s < 64; ++s)
            for (int d = 0; d < 64; ++d) {
                // Only the green bits (0x07E0) are set, so a carry or borrow out of that channel
                // would show up in the red or blue bits.
                const uint16_t src = uint16_t(s << 5), dst0 = uint16_t(d << 5);
                uint16_t dst = dst0;
                BlendRowPerPixel(&dst, &src, 1, a, Layout::Rgb565, false);
                if (s == d) {
                    ASSERT_EQ(dst, dst0) << a;
                }
                ASSERT_EQ(dst & ~0x07E0, 0) << "green left its bits: s=" << s << " d=" << d << " a=" << a;
            }
}

// Expected rows are built pixel by pixel from BlendReference. Pixels before offset are never
// passed to fn, so they must come back unchanged. Offsets 0, 1 and 3 shift the start pointer off
// the vector's own alignment.
void CheckRow(BlendRowFn fn, const char* name, bool pairKeyed) {
    std::mt19937 rng(1234);
    for (Layout l : kLayouts)
        for (int a : kAlphas)
            for (int n : kWidths)
                for (bool keyed : {false, true})
                    for (int offset : {0, 1, 3}) {
                        // Exactly sized rows: a read or write outside them is an ASan error.
                        std::vector<uint16_t> srcAll = RandomRow(rng, n + offset, l, keyed ? 3 : 0);
                        std::vector<uint16_t> dstAll = RandomRow(rng, n + offset, l, 0);
                        std::vector<uint16_t> want = dstAll;
                        for (int i = offset; i < n + offset; ++i) {
                            // pair is this pixel's index rounded down to even. lastOdd marks a
                            // final pixel that has no partner. For n=5, pixel 4 has pair 4 and
                            // 4+1>=5, so it is lastOdd; pixel 3 has pair 2 and is not.
                            const int pair = (i - offset) & ~1;
                            const bool lastOdd = pair + 1 >= n;
                            bool skip = srcAll[i] == 0;
                            // With pair keying, a pixel is skipped only when both pixels of its
                            // pair are zero. A lone trailing pixel falls back to its own value.
                            if (pairKeyed && !lastOdd)
                                skip = srcAll[offset + pair] == 0 && srcAll[offset + pair + 1] == 0;
                            // Unkeyed runs blend every pixel, zeros included.
                            if (!(keyed && skip)) want[i] = BlendReference(srcAll[i], dstAll[i], a, l);
                        }
                        fn(dstAll.data() + offset, srcAll.data() + offset, n, a, l, keyed);
                        ASSERT_EQ(dstAll, want) << name << " layout=" << int(l) << " a=" << a << " n=" << n
                                                << " keyed=" << keyed << " offset=" << offset;
                    }
}

TEST(BlendPaths, WideKernelsMatchReference) {
    for (const Kernels* k : UsableKernels()) CheckRow(k->Blend, k->Name, false);
}

TEST(BlendPaths, PerPixelMatchesReference) { CheckRow(&BlendRowPerPixel, "per-pixel", false); }

TEST(BlendPaths, PairsMatchReferenceWithPairKeying) { CheckRow(&BlendRowPairs, "pairs", true); }

// The pairs path blends the zero beside 0xFFFF as black into 0x1234, while the wide kernel keys
// that zero out and leaves 0x1234. Both paths agree on the coloured pixel.
TEST(BlendPaths, PairKeyingBlendsAZeroBesideAColourAsBlack) {
    const uint16_t src[2] = {0, 0xFFFF};
    uint16_t pairs[2] = {0x1234, 0x1234}, wide[2] = {0x1234, 0x1234};
    BlendRowPairs(pairs, src, 2, 128, Layout::Rgb565, true);
    WideKernels().Blend(wide, src, 2, 128, Layout::Rgb565, true);
    EXPECT_EQ(pairs[0], BlendReference(0, 0x1234, 128, Layout::Rgb565));
    EXPECT_EQ(wide[0], 0x1234);
    EXPECT_EQ(pairs[1], wide[1]);
}

// The kernel chosen for this CPU must be the last entry of UsableKernels.
TEST(BlendPaths, WideKernelIsChosenForThisCpu) {
    EXPECT_EQ(&WideKernels(), UsableKernels().back());
}

template <typename P>
void CheckKeyCopy(void (*fn)(P*, const P*, int), const char* name) {
    std::mt19937 rng(99);
    for (int n : kWidths)
        for (int offset : {0, 1}) {
            std::vector<P> src(n + offset), dst(n + offset);
            // OR-ing with 1 keeps the non-key pixels from ever being zero, so about a third of the
            // source is key.
            for (auto& p : src) p = rng() % 3 == 0 ? 0 : P(rng() | 1);
            // A 32-bit pixel with a zero half must still be copied.
            if (n > 2 && sizeof(P) == 4) src[offset + 1] = P(0x00010000u);
            for (auto& p : dst) p = P(rng());
            std::vector<P> want = dst;
            // A zero source pixel leaves the destination as it was, and any other value is copied
            // over it.
            for (int i = offset; i < n + offset; ++i)
                if (src[i] != 0) want[i] = src[i];
            fn(dst.data() + offset, src.data() + offset, n);
            ASSERT_EQ(dst, want) << name << " n=" << n << " offset=" << offset;
        }
}

// Both pixel widths are checked for each usable kernel.
TEST(KeyCopy, EveryKernelCopiesExactlyTheNonZeroPixels) {
    for (const Kernels* k : UsableKernels()) {
        CheckKeyCopy<uint16_t>(k->KeyCopy16, k->Name);
        CheckKeyCopy<uint32_t>(k->KeyCopy32, k->Name);
    }
}

}  // namespace
}  // namespace quarn::blend
