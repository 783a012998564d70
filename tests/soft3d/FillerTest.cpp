// The polygon filler against the per-pixel reference (every entry, every span kernel set, the
// clipped and unclipped paths, wrap-around), and the cases whose pictures are known by hand.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "FillerReference.h"
#include "platform/GccFalsePositive.h"
#include "soft3d/PolyFiller.h"
#include "support/ChosenKernels.h"

namespace quarn {
namespace {

using soft3d::kTexturePadding;
using soft3d::kTextureTexels;
using test::RefCorner;
using test::RefFrame;
using test::RefKind;

using Texture = std::vector<uint16_t>;

Texture RandomTexture(std::mt19937& rng, int zeroEvery) {
    Texture t(kTextureTexels + kTexturePadding);
    for (size_t i = 0; i < size_t(kTextureTexels); ++i) t[i] = zeroEvery && rng() % zeroEvery == 0 ? 0 : uint16_t(rng() | 1);
    return t;
}

Texture UniformTexture(uint16_t texel) {
    Texture t(kTextureTexels + kTexturePadding, texel);
    return t;
}

// A frame of W x H pixels whose rows are followed by a gap of guard bytes, with its depth buffer,
// and a filler drawing into it. The same frame as the reference sees it is kept beside.
struct Target {
    static constexpr int kGapBytes = 6;
    static constexpr uint8_t kGuard = 0xA5;
    int W, H, Pitch;
    std::vector<uint8_t> Bytes;
    std::vector<int16_t> Z;
    TVNPolyFiller Filler;
    RefFrame Ref;

    Target(int w, int h, int bits = 16) : W(w), H(h), Pitch(w * 2 + kGapBytes), Bytes(size_t(Pitch) * h, kGuard), Z(size_t(w) * h), Ref(w, h) {
        Filler.SetScreen(w, h, bits, Pitch);
        Filler.SetFrameBuffer(Bytes.data());
        Filler.SetZBuffer(Z.data());
        Filler.SetClipWindow(0, h - 1, 0, w - 1);
        Fill(0x1234, TVNPolyFiller::ZEmpty);
    }
    uint16_t Get(int x, int y) const { return uint16_t(Bytes[size_t(y) * Pitch + x * 2] | Bytes[size_t(y) * Pitch + x * 2 + 1] << 8); }
    void Set(int x, int y, uint16_t p) {
        Bytes[size_t(y) * Pitch + x * 2] = uint8_t(p);
        Bytes[size_t(y) * Pitch + x * 2 + 1] = uint8_t(p >> 8);
        Ref.Pixel(x, y) = p;
    }
    void Fill(uint16_t pixel, int16_t depth) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) Set(x, y, pixel);
        std::fill(Z.begin(), Z.end(), depth);
        Ref.Z = Z;
    }
    void Randomize(std::mt19937& rng) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) Set(x, y, uint16_t(rng()));
        for (auto& z : Z) z = int16_t(rng());
        Ref.Z = Z;
    }
    void Clip(int top, int bottom, int left, int right) {
        Filler.SetClipWindow(top, bottom, left, right);
        Ref.Top = std::max(top, 0);
        Ref.Bottom = std::min(bottom, H - 1);
        Ref.Left = std::max(left, 0);
        Ref.Right = std::min(right, W - 1);
    }
    int CountPixels(uint16_t p) const {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) n += Get(x, y) == p;
        return n;
    }
    // The first difference from the reference (pixels, depths, guard bytes), or empty.
    std::string Difference() const {
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                if (Get(x, y) != Ref.Pixels[size_t(y) * W + x])
                    return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(Get(x, y)) +
                           ", reference " + std::to_string(Ref.Pixels[size_t(y) * W + x]);
                if (Z[size_t(y) * W + x] != Ref.Z[size_t(y) * W + x])
                    return "depth (" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
                           std::to_string(Z[size_t(y) * W + x]) + ", reference " + std::to_string(Ref.Z[size_t(y) * W + x]);
            }
            for (int g = 0; g < kGapBytes; ++g)
                if (Bytes[size_t(y) * Pitch + W * 2 + g] != kGuard) return "gap after row " + std::to_string(y) + " written";
        }
        return {};
    }
};

struct EntryCase {
    const char* Name;
    TFillEntry Entry;
    RefKind Kind;
    bool Z;
};

constexpr EntryCase kEntries[] = {
    {"Texture", TFillEntry::Texture, RefKind::Texture, false},
    {"SpriteTexture", TFillEntry::SpriteTexture, RefKind::Sprite, false},
    {"MultiTexture", TFillEntry::MultiTexture, RefKind::Blend, false},
    {"TextureZ", TFillEntry::TextureZ, RefKind::Texture, true},
    {"SpriteTextureZ", TFillEntry::SpriteTextureZ, RefKind::Sprite, true},
    {"MultiTextureZ", TFillEntry::MultiTextureZ, RefKind::Blend, true},
};

TVNFace MakeFace(const std::array<RefCorner, 3>& c, const Texture& t1, const Texture& t2, TFillEntry entry) {
    TVNFace face;
    for (int k = 0; k < 3; ++k) {
        TVNCorner& d = face.Corners[k];
        d.X = c[k].X;
        d.Y = c[k].Y;
        d.Depth = c[k].Depth;
        d.U = c[k].U;
        d.V = c[k].V;
        d.EU = c[k].EU;
        d.EV = c[k].EV;
    }
    face.Texture1 = t1.data();
    face.Texture2 = t2.data();
    face.FillRoutine = entry;
    return face;
}

// Draws the triangle with the filler and with the reference; the difference, or empty.
std::string DrawBoth(Target& t, const std::array<RefCorner, 3>& c, const EntryCase& e, const Texture& t1, const Texture& t2) {
    t.Filler.Face = MakeFace(c, t1, t2, e.Entry);
    t.Filler.Fill(e.Entry);
    test::RefTriangle(t.Ref, c, e.Kind, e.Z, t1.data(), t2.data());
    return t.Difference();
}

std::string Describe(const std::array<RefCorner, 3>& c) {
    std::string s;
    // GCC 12 sees an overlapping copy in the inlined string concatenation where there is none.
    QUARN_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")
    for (const auto& k : c)
        s += "(" + std::to_string(k.X) + "," + std::to_string(k.Y) + " d" + std::to_string(k.Depth) + " uv " +
             std::to_string(k.U) + "," + std::to_string(k.V) + " e " + std::to_string(k.EU) + "," + std::to_string(k.EV) + ") ";
    QUARN_GCC_FALSE_POSITIVE_END
    return s;
}

// Texture and depth values of a corner, from ranges that stay in the texture, leave it, and wrap.
void RandomValues(std::mt19937& rng, RefCorner& c, int range) {
    const auto pick = [&](int32_t lo, int32_t hi) { return int32_t(lo + int64_t(rng() % uint32_t(int64_t(hi) - lo + 1))); };
    switch (range) {
        case 0:
            c.U = pick(0, 255), c.V = pick(0, 255), c.EU = pick(0, 255), c.EV = pick(0, 255), c.Depth = pick(-9000, 32000);
            break;
        case 1:
            c.U = pick(-1000, 1000), c.V = pick(-1000, 1000), c.EU = pick(-700, 900), c.EV = pick(-900, 700);
            c.Depth = pick(-40000, 40000);
            break;
        default:
            c.U = int32_t(rng()), c.V = int32_t(rng()), c.EU = int32_t(rng()), c.EV = int32_t(rng()), c.Depth = int32_t(rng());
            break;
    }
}

// Triangles that take every branch: the hand-made cases of the filler, flat tops and bottoms listed
// both ways, corners on and beyond every side of the window, and positions whose 16.16 values wrap.
const std::array<std::array<int32_t, 6>, 16> kTriangles = {{
    {10, 10, 20, 10, 10, 20},
    {0, 0, 10, 0, 0, 10},
    {28, 134, 72, 134, 230, 136},
    {72, 134, 28, 134, 230, 136},
    {50, 10, 20, 60, 90, 60},
    {100, 5, 30, 80, 170, 150},
    {0, 50, 60, 20, 40, 120},
    {-40, -30, 350, 100, 100, 260},
    {-100000, 50, 100000, 60, 160, 100000},
    {2147483000, 10, -2147483000, 100, 100, 150},
    {5, -1000000, 6, 1000000, 300, 0},
    {10, 50, 100, 50, 60, 50},
    {100, 100, 101, 100, 100, 101},
    {300, 10, 330, 50, 250, 90},
    {319, 0, 0, 199, 319, 199},
    {160, -2147483647, -2147483647, 2147483647, 2147483647, 2147483647},
}};

TEST(PolyFiller, TrianglesOfEveryEntryEqualTheReference) {
    std::mt19937 rng(7);
    const Texture t1 = RandomTexture(rng, 5), t2 = RandomTexture(rng, 0);
    for (const soft3d::SpanKernels* kernels : soft3d::UsableSpanKernels())
        for (const EntryCase& e : kEntries)
            for (const auto& xy : kTriangles)
                for (int range = 0; range < 3; ++range) {
                    Target t(320, 200);
                    t.Filler.SetSpanKernels(*kernels);
                    t.Randomize(rng);
                    std::array<RefCorner, 3> c;
                    for (int k = 0; k < 3; ++k) {
                        c[k].X = xy[size_t(2 * k)];
                        c[k].Y = xy[size_t(2 * k + 1)];
                        RandomValues(rng, c[k], range);
                    }
                    const std::string diff = DrawBoth(t, c, e, t1, t2);
                    ASSERT_EQ(diff, "") << kernels->Name << " " << e.Name << " " << Describe(c);
                }
}

TEST(PolyFiller, RandomTrianglesInAndAroundASmallWindowEqualTheReference) {
    std::mt19937 rng(11);
    const Texture t1 = RandomTexture(rng, 4), t2 = RandomTexture(rng, 0);
    const auto coordinate = [&](int size) {
        // Often exactly on a clip edge, where the clipped and unclipped paths part.
        switch (rng() % 8) {
            case 0: return 0;
            case 1: return size - 1;
            case 2: return 2;
            default: return int(rng() % uint32_t(size + 80)) - 40;
        }
    };
    for (const soft3d::SpanKernels* kernels : soft3d::UsableSpanKernels()) {
        Target t(60, 40);
        t.Filler.SetSpanKernels(*kernels);
        for (int n = 0; n < 3000; ++n) {
            if (n % 200 == 0) t.Randomize(rng);
            if (n == 1500) t.Clip(5, 30, 3, 50);
            std::array<RefCorner, 3> c;
            for (auto& k : c) {
                k.X = coordinate(t.W);
                k.Y = coordinate(t.H);
                RandomValues(rng, k, int(rng() % 3));
            }
            const EntryCase& e = kEntries[rng() % std::size(kEntries)];
            const std::string diff = DrawBoth(t, c, e, t1, t2);
            ASSERT_EQ(diff, "") << kernels->Name << " #" << n << " " << e.Name << " " << Describe(c);
        }
    }
}

TEST(PolyFiller, SpanKernelsFollowQuarnKernels) {
    test::ExpectChosenFollowsQuarnKernels(soft3d::ChosenSpanKernels(), soft3d::UsableSpanKernels());
}

std::set<std::pair<int, int>> PixelsOf(const Target& t, uint16_t colour) {
    std::set<std::pair<int, int>> s;
    for (int y = 0; y < t.H; ++y)
        for (int x = 0; x < t.W; ++x)
            if (t.Get(x, y) == colour) s.insert({x, y});
    return s;
}

// One texel colour throughout, so that the drawn pixels show the triangle's shape.
std::set<std::pair<int, int>> Shape(std::array<std::pair<int, int>, 3> xy, TFillEntry entry, int w = 64, int h = 48) {
    const Texture tex = UniformTexture(0x7777);
    Target t(w, h);
    t.Fill(0, TVNPolyFiller::ZEmpty);
    for (int k = 0; k < 3; ++k) {
        t.Filler.Face.Corners[k] = {};
        t.Filler.Face.Corners[k].X = xy[size_t(k)].first;
        t.Filler.Face.Corners[k].Y = xy[size_t(k)].second;
    }
    t.Filler.Face.Texture1 = t.Filler.Face.Texture2 = tex.data();
    t.Filler.Fill(entry);
    return PixelsOf(t, 0x7777);
}

TEST(PolyFiller, RightTriangleCoversItsRowsAndTheClippedPathDrawsTheSameShape) {
    std::set<std::pair<int, int>> want;
    for (int y = 10; y <= 19; ++y)
        for (int x = 10; x < 20 - (y - 10); ++x) want.insert({x, y});  // row 10: 10..19, row 19: 10
    std::set<std::pair<int, int>> atOrigin;
    for (const auto& [x, y] : want) atOrigin.insert({x - 10, y - 10});
    for (TFillEntry entry : {TFillEntry::Texture, TFillEntry::TextureZ}) {
        EXPECT_EQ(Shape({{{10, 10}, {20, 10}, {10, 20}}}, entry), want);
        EXPECT_EQ(Shape({{{0, 0}, {10, 0}, {0, 10}}}, entry), atOrigin);
    }
}

// Flat-top triangles are drawn whichever of the two top corners is listed first; the slope rule
// alone would leave some of them empty.
TEST(PolyFiller, FlatTopDrawsInEitherCornerOrder) {
    for (TFillEntry entry : {TFillEntry::Texture, TFillEntry::TextureZ}) {
        const auto a = Shape({{{28, 134}, {72, 134}, {230, 136}}}, entry, 240, 140);
        const auto b = Shape({{{72, 134}, {28, 134}, {230, 136}}}, entry, 240, 140);
        EXPECT_FALSE(a.empty());
        EXPECT_EQ(a, b);
        EXPECT_TRUE(a.count({28, 134}) && a.count({71, 134}) && !a.count({72, 134}));
        EXPECT_EQ(Shape({{{2, 3}, {40, 3}, {20, 30}}}, entry), Shape({{{40, 3}, {2, 3}, {20, 30}}}, entry));
    }
}

TEST(PolyFiller, DegenerateTrianglesDrawNothing) {
    for (TFillEntry entry : {TFillEntry::Texture, TFillEntry::SpriteTextureZ, TFillEntry::MultiTexture}) {
        EXPECT_TRUE(Shape({{{5, 20}, {50, 20}, {30, 20}}}, entry).empty());  // one row
        EXPECT_TRUE(Shape({{{5, 5}, {5, 5}, {5, 40}}}, entry).empty());     // a line
    }
}

// A single-texel texture and depth values put into every corner; the pixel at (12, 12) after one
// triangle over (10, 10)-(30, 10)-(10, 30).
struct OneTriangle {
    Target T{40, 40};
    Texture T1, T2;
    OneTriangle(uint16_t texel1, uint16_t texel2) : T1(UniformTexture(texel1)), T2(UniformTexture(texel2)) {}
    void Draw(TFillEntry entry, int32_t depth) {
        const std::array<std::pair<int, int>, 3> xy = {{{10, 10}, {30, 10}, {10, 30}}};
        for (int k = 0; k < 3; ++k) {
            T.Filler.Face.Corners[k] = {};
            T.Filler.Face.Corners[k].X = xy[size_t(k)].first;
            T.Filler.Face.Corners[k].Y = xy[size_t(k)].second;
            T.Filler.Face.Corners[k].Depth = depth;
        }
        T.Filler.Face.Texture1 = T1.data();
        T.Filler.Face.Texture2 = T2.data();
        T.Filler.Fill(entry);
    }
    uint16_t Pixel() const { return T.Get(12, 12); }
    int16_t Depth() const { return T.Z[size_t(12) * T.W + 12]; }
};

TEST(PolyFiller, BlendHalvesBothTexelsAndKeepsTheCarryOfTheirLowBits) {
    const struct {
        uint16_t a, b, want;
    } cases[] = {{0xF800, 0x0000, 0x7800}, {0xFFFF, 0xFFFF, 0xFFFF}, {0x0821, 0x0821, 0x0821}, {0x001F, 0x0001, 0x0010}};
    for (const auto& c : cases)
        for (TFillEntry entry : {TFillEntry::MultiTexture, TFillEntry::MultiTextureZ}) {
            OneTriangle t(c.a, c.b);
            t.Draw(entry, 0);
            EXPECT_EQ(t.Pixel(), c.want) << std::hex << c.a << " " << c.b;
        }
}

TEST(PolyFiller, TexelZeroOfTheSpriteKindsLeavesThePixelButNotTheDepth) {
    for (TFillEntry entry : {TFillEntry::SpriteTexture, TFillEntry::SpriteTextureZ}) {
        OneTriangle t(0, 0);
        t.Draw(entry, 100);
        EXPECT_EQ(t.Pixel(), 0x1234);
        EXPECT_EQ(t.Depth(), entry == TFillEntry::SpriteTextureZ ? 100 : TVNPolyFiller::ZEmpty);
    }
    OneTriangle t(0, 0);
    t.Draw(TFillEntry::Texture, 0);
    EXPECT_EQ(t.Pixel(), 0);  // the opaque kind writes the 0
}

TEST(PolyFiller, DepthTestDrawsEqualDepthsAndSkipsFartherOnes) {
    const struct {
        int16_t stored;
        int32_t depth;
        bool drawn;
    } cases[] = {
        {500, 500, true}, {500, 501, false}, {500, 499, true}, {TVNPolyFiller::ZEmpty, 32767, true},
        {-9000, -9000, true},
        {4, 65536 + 5, false}, {5, 65536 + 5, true},  // only the low 16 bits of the depth count: 5
        {-32767, 32768, true},                        // and they are signed: -32768
    };
    for (const auto& c : cases)
        for (TFillEntry entry : {TFillEntry::TextureZ, TFillEntry::SpriteTextureZ, TFillEntry::MultiTextureZ}) {
            OneTriangle t(0x4321, 0x4321);
            std::fill(t.T.Z.begin(), t.T.Z.end(), c.stored);
            t.Draw(entry, c.depth);
            EXPECT_EQ(t.Pixel(), c.drawn ? 0x4321 : 0x1234) << c.stored << " " << c.depth;
            EXPECT_EQ(t.Depth(), c.drawn ? int16_t(c.depth) : c.stored);
        }
}

TEST(PolyFiller, FramesOtherThanSixteenBitsAreNotDrawnInto) {
    for (int bits : {24, 32}) {
        Target t(40, 40, bits);
        const Texture tex = UniformTexture(0x4321);
        t.Filler.Face = MakeFace({{{10, 10}, {30, 10}, {10, 30}}}, tex, tex, TFillEntry::Texture);
        for (TFillEntry entry : {TFillEntry::Texture, TFillEntry::TextureZ, TFillEntry::Wire}) t.Filler.Fill(entry);
        EXPECT_EQ(t.CountPixels(0x1234), 40 * 40);
    }
}

// ---- wire -----------------------------------------------------------------------------------------

std::set<std::pair<int, int>> LinePixels(int xa, int ya, int xb, int yb, int clipLeft = 0) {
    Target t(64, 48);
    t.Fill(0, TVNPolyFiller::ZEmpty);
    t.Clip(0, 47, clipLeft, 63);
    t.Filler.DrawLine(xa, ya, xb, yb);
    EXPECT_EQ(t.Difference().find("gap"), std::string::npos);
    return PixelsOf(t, TVNPolyFiller::WireColor);
}

std::set<std::pair<int, int>> Set(const std::vector<std::pair<int, int>>& v) { return {v.begin(), v.end()}; }

TEST(PolyFillerWire, LinesInsideTheWindowFollowTheMajorAxis) {
    EXPECT_EQ(LinePixels(5, 7, 15, 7).size(), 11u);  // a horizontal edge of length 10
    EXPECT_EQ(LinePixels(15, 7, 5, 7), LinePixels(5, 7, 15, 7));
    EXPECT_EQ(LinePixels(3, 3, 8, 8), Set({{3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}}));  // dx = dy
    EXPECT_EQ(LinePixels(9, 30, 9, 20), Set(test::RefLinePixels(9, 20, 9, 30)));
    std::mt19937 rng(3);
    for (int n = 0; n < 2000; ++n) {
        const int xa = int(rng() % 64), ya = int(rng() % 48), xb = int(rng() % 64), yb = int(rng() % 48);
        ASSERT_EQ(LinePixels(xa, ya, xb, yb), Set(test::RefLinePixels(xa, ya, xb, yb)))
            << xa << "," << ya << " - " << xb << "," << yb;
    }
}

TEST(PolyFillerWire, LinesAreClippedToTheWindow) {
    const auto starts = LinePixels(-10, 5, 10, 5, 0);
    EXPECT_EQ(starts.begin()->first, 0);
    EXPECT_EQ(starts.size(), 11u);
    EXPECT_TRUE(LinePixels(5, -20, 40, -3).empty());  // wholly above
    EXPECT_TRUE(LinePixels(70, 5, 90, 40).empty());   // wholly right
    // A line through the window from far outside: the ends are moved onto the window's edges along it.
    EXPECT_EQ(LinePixels(-64, -48, 128, 96), Set(test::RefLinePixels(0, 0, 63, 47)));
    EXPECT_EQ(LinePixels(-2000000000, 10, 2000000000, 10).size(), 64u);
    std::mt19937 rng(5);
    for (int n = 0; n < 2000; ++n) {
        const auto c = [&] { return int32_t(rng() % 4 == 0 ? rng() : rng() % 400) - (rng() % 4 == 0 ? 0 : 200); };
        Target t(64, 48);
        t.Fill(0, TVNPolyFiller::ZEmpty);
        t.Clip(4, 40, 6, 50);
        t.Filler.DrawLine(c(), c(), c(), c());
        for (const auto& [x, y] : PixelsOf(t, TVNPolyFiller::WireColor))
            ASSERT_TRUE(x >= 6 && x <= 50 && y >= 4 && y <= 40) << x << "," << y;
        ASSERT_EQ(t.Difference().find("gap"), std::string::npos);
    }
}

TEST(PolyFillerWire, WireTriangleIsItsThreeEdges) {
    Target t(64, 48);
    t.Fill(0, TVNPolyFiller::ZEmpty);
    t.Filler.Face.Corners[0].X = 5, t.Filler.Face.Corners[0].Y = 5;
    t.Filler.Face.Corners[1].X = 40, t.Filler.Face.Corners[1].Y = 12;
    t.Filler.Face.Corners[2].X = 20, t.Filler.Face.Corners[2].Y = 44;
    t.Filler.Fill(TFillEntry::Wire);
    std::set<std::pair<int, int>> want = Set(test::RefLinePixels(5, 5, 40, 12));
    for (const auto& p : test::RefLinePixels(40, 12, 20, 44)) want.insert(p);
    for (const auto& p : test::RefLinePixels(5, 5, 20, 44)) want.insert(p);
    EXPECT_EQ(PixelsOf(t, TVNPolyFiller::WireColor), want);
    t.Filler.Fill(TFillEntry::None);
    EXPECT_EQ(PixelsOf(t, TVNPolyFiller::WireColor), want);
}

}  // namespace
}  // namespace quarn
