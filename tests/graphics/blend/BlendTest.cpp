// Every blend path against a per-pixel reference written from the formula, and the keyed copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "graphics/blend/BlendReference.h"
#include "graphics/blend/Blend.h"
#include "graphics/blend/CpuFeatures.h"
#include "graphics/blend/KernelChoice.h"
#include "support/ChosenKernels.h"

namespace quarn::blend {
namespace {

using test::BlendReference;

std::vector<uint16_t> RandomRow(std::mt19937& rng, int n, Layout l, int zeroEvery) {
    const uint16_t mask = l == Layout::Rgb565 ? 0xFFFF : 0x7FFF;
    std::vector<uint16_t> row(n);
    for (int i = 0; i < n; ++i) row[i] = uint16_t(rng()) & mask;
    if (zeroEvery > 0)
        for (int i = int(rng() % zeroEvery); i < n; i += 1 + int(rng() % zeroEvery)) row[i] = 0;
    return row;
}

const int kAlphas[] = {1, 2, 3, 4, 63, 64, 127, 128, 129, 200, 252, 253, 254};
const int kWidths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 100};
const Layout kLayouts[] = {Layout::Rgb565, Layout::Rgb555};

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
        uint16_t d = c.d;
        BlendRowPerPixel(&d, &c.s, 1, c.a, c.l, false);
        EXPECT_EQ(d, c.want) << "s=" << c.s << " d=" << c.d << " a=" << c.a;
    }
}

// Source equal to destination leaves it unchanged, and results stay in every channel's range,
// for every channel value and every alpha.
TEST(BlendFormula, EqualSourceKeepsDestinationAndResultsStayInRange) {
    for (int a = 1; a <= 254; ++a)
        for (int s = 0; s < 64; ++s)
            for (int d = 0; d < 64; ++d) {
                const uint16_t src = uint16_t(s << 5), dst0 = uint16_t(d << 5);
                uint16_t dst = dst0;
                BlendRowPerPixel(&dst, &src, 1, a, Layout::Rgb565, false);
                if (s == d) {
                    ASSERT_EQ(dst, dst0) << a;
                }
                ASSERT_EQ(dst & ~0x07E0, 0) << "green left its bits: s=" << s << " d=" << d << " a=" << a;
            }
}

// Blocks of three rows whose pitch leaves guard pixels before and after each row; the last row
// ends where the buffer ends, so a read past it is an ASan error and a write to a guard shows.
template <typename P>
struct TestBlock {
    int Offset, Width, Pitch;
    std::vector<P> Src, Dst;
    static constexpr int kRows = 3;
    TestBlock(int offset, int width) : Offset(offset), Width(width), Pitch(offset + width + 2) {
        const size_t size = size_t((kRows - 1) * Pitch + offset + width);
        Src.resize(size);
        Dst.resize(size);
    }
    size_t At(int row, int i) const { return size_t(row * Pitch + Offset + i); }
    Block Get() {
        return {reinterpret_cast<uint8_t*>(Dst.data() + Offset), ptrdiff_t(Pitch * sizeof(P)),
                reinterpret_cast<const uint8_t*>(Src.data() + Offset), ptrdiff_t(Pitch * sizeof(P)), Width, kRows};
    }
};

void CheckBlend(BlendFn fn, const char* name, bool pairKeyed) {
    std::mt19937 rng(1234);
    for (Layout l : kLayouts)
        for (int a : kAlphas)
            for (int n : kWidths)
                for (bool keyed : {false, true})
                    for (int offset : {0, 1, 3}) {
                        TestBlock<uint16_t> b(offset, n);
                        b.Src = RandomRow(rng, int(b.Src.size()), l, keyed ? 3 : 0);
                        b.Dst = RandomRow(rng, int(b.Dst.size()), l, 0);
                        std::vector<uint16_t> want = b.Dst;
                        for (int row = 0; row < b.kRows; ++row)
                            for (int i = 0; i < n; ++i) {
                                const int pair = i & ~1;
                                bool skip = b.Src[b.At(row, i)] == 0;
                                if (pairKeyed && pair + 1 < n)
                                    skip = b.Src[b.At(row, pair)] == 0 && b.Src[b.At(row, pair + 1)] == 0;
                                if (!(keyed && skip))
                                    want[b.At(row, i)] = BlendReference(b.Src[b.At(row, i)], b.Dst[b.At(row, i)], a, l);
                            }
                        fn(b.Get(), a, l, keyed);
                        ASSERT_EQ(b.Dst, want) << name << " layout=" << int(l) << " a=" << a << " n=" << n
                                               << " keyed=" << keyed << " offset=" << offset;
                    }
}

TEST(BlendPaths, WideKernelsMatchReference) {
    for (const Kernels* k : UsableKernels()) CheckBlend(k->Blend, k->Name, false);
}

TEST(BlendPaths, PerPixelMatchesReference) { CheckBlend(&BlendPerPixel, "per-pixel", false); }

TEST(BlendPaths, PairsMatchReferenceWithPairKeying) { CheckBlend(&BlendPairs, "pairs", true); }

TEST(BlendPaths, PairKeyingBlendsAZeroBesideAColourAsBlack) {
    const uint16_t src[2] = {0, 0xFFFF};
    uint16_t pairs[2] = {0x1234, 0x1234}, wide[2] = {0x1234, 0x1234};
    auto block = [&](uint16_t* dst) { return Block{reinterpret_cast<uint8_t*>(dst), 4, reinterpret_cast<const uint8_t*>(src), 4, 2, 1}; };
    BlendPairs(block(pairs), 128, Layout::Rgb565, true);
    WideKernels().Blend(block(wide), 128, Layout::Rgb565, true);
    EXPECT_EQ(pairs[0], BlendReference(0, 0x1234, 128, Layout::Rgb565));
    EXPECT_EQ(wide[0], 0x1234);
    EXPECT_EQ(pairs[1], wide[1]);
}

TEST(BlendPaths, WideKernelsFollowQuarnKernels) {
    test::ExpectChosenFollowsQuarnKernels(WideKernels(), UsableKernels());
}

// The choice of set is made once per process; these are the pure steps it takes.
TEST(KernelChoice, ANamedUsableSetIsChosenAnythingElseGivesTheBest) {
    using S = KernelSet;
    const std::vector<S> all{S::Portable, S::Sse2, S::Avx2, S::Avx512};
    for (S set : all) EXPECT_EQ(ChooseKernelSet(all, KernelSetName(set)), set) << KernelSetName(set);
    for (const char* name : {static_cast<const char*>(nullptr), "", "AVX2", "mmx", "portable "})
        EXPECT_EQ(ChooseKernelSet(all, name), S::Avx512) << (name ? name : "null");
    // Sets this CPU cannot run are never chosen, even by name.
    EXPECT_EQ(ChooseKernelSet({S::Portable, S::Sse2}, "avx512"), S::Sse2);
    EXPECT_EQ(ChooseKernelSet({S::Portable}, "avx2"), S::Portable);
    EXPECT_EQ(ChooseKernelSet({S::Portable, S::Sse2}, "portable"), S::Portable);
    EXPECT_EQ(UsableKernelSets().front(), S::Portable);
}

// A family lacking the chosen set draws with its best set below it; sets the CPU cannot run are
// never among its usable ones.
TEST(KernelChoice, AFamilyTakesItsBestSetAtOrBelowTheChosenOne) {
    const int portable = 0, avx2 = 2;
    const KernelTable<int> table{{&portable, nullptr, &avx2, nullptr}};
    const struct {
        KernelSet Set;
        const int* Want;
    } cases[] = {{KernelSet::Portable, &portable}, {KernelSet::Sse2, &portable}, {KernelSet::Avx2, &avx2},
                 {KernelSet::Avx512, &avx2}};
    for (const auto& c : cases) EXPECT_EQ(&PickKernels(table, c.Set), c.Want) << KernelSetName(c.Set);
    const std::vector<const int*> withAvx2{&portable, &avx2}, portableOnly{&portable};
    EXPECT_EQ(UsableKernelsOf(table), Cpu().AVX2 ? withAvx2 : portableOnly);
}

template <typename P>
void CheckKeyCopy(KeyCopyFn fn, const char* name) {
    std::mt19937 rng(99);
    for (int n : kWidths)
        for (int offset : {0, 1}) {
            TestBlock<P> b(offset, n);
            for (auto& p : b.Src) p = rng() % 3 == 0 ? 0 : P(rng() | 1);
            // A 32-bit pixel with a zero half must still be copied.
            if (n > 2 && sizeof(P) == 4) b.Src[b.At(1, 1)] = P(0x00010000u);
            for (auto& p : b.Dst) p = P(rng());
            std::vector<P> want = b.Dst;
            for (int row = 0; row < b.kRows; ++row)
                for (int i = 0; i < n; ++i)
                    if (b.Src[b.At(row, i)] != 0) want[b.At(row, i)] = b.Src[b.At(row, i)];
            fn(b.Get());
            ASSERT_EQ(b.Dst, want) << name << " n=" << n << " offset=" << offset;
        }
}

TEST(KeyCopy, EveryKernelCopiesExactlyTheNonZeroPixels) {
    for (const Kernels* k : UsableKernels()) {
        CheckKeyCopy<uint16_t>(k->KeyCopy16, k->Name);
        CheckKeyCopy<uint32_t>(k->KeyCopy32, k->Name);
    }
}

// Non-decreasing columns into a row of width pixels, from first on, each step adding 0 to
// maxStep - 1 (enlargements repeat columns, reductions skip them).
std::vector<int32_t> Columns(std::mt19937& rng, int width, int count, int first, int maxStep) {
    std::vector<int32_t> columns(static_cast<size_t>(count));
    int32_t c = first;
    for (auto& column : columns) {
        column = std::min(c, width - 1);
        c += int32_t(rng() % uint32_t(maxStep));
    }
    return columns;
}

template <typename P>
void CheckSample(SampleFn fn, const char* name) {
    std::mt19937 rng(7);
    for (int width : {1, 5, 40, 300})
        for (int count : {0, 1, 2, 15, 16, 17, 31, 32, 33, 64, 65, 100, 301})
            for (int maxStep : {1, 2, 3, 5, 7, 9, 40})
                for (int first : {0, width / 2, width - 1}) {
                    // The row ends where its buffer ends, so a read past it is an ASan error.
                    std::vector<P> row(static_cast<size_t>(width));
                    for (auto& p : row) p = rng() % 5 == 0 ? 0 : P(rng());
                    const std::vector<int32_t> columns = Columns(rng, width, count, first, maxStep);
                    const P guard = P(0xA5A5A5A5u);
                    std::vector<P> out(size_t(count) + 2, guard), want = out;
                    for (int i = 0; i < count; ++i) want[size_t(i) + 1] = row[size_t(columns[size_t(i)])];
                    fn(reinterpret_cast<uint8_t*>(out.data() + 1), reinterpret_cast<const uint8_t*>(row.data()), width,
                       columns.data(), count);
                    ASSERT_EQ(out, want) << name << " bytes=" << sizeof(P) << " width=" << width << " count=" << count
                                         << " maxStep=" << maxStep << " first=" << first;
                }
}

TEST(Sample, EveryKernelPicksTheGivenColumnsAndWritesNothingElse) {
    for (const Kernels* k : UsableKernels()) {
        CheckSample<uint16_t>(k->Sample16, k->Name);
        CheckSample<uint32_t>(k->Sample32, k->Name);
    }
}

}  // namespace
}  // namespace quarn::blend
