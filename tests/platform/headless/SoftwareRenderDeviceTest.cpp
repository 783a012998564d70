// The software device's pixels against a plain per-pixel reference written from its stated
// arithmetic: blending floor(s * a / 255) + floor(d * (255 - a) / 255) per channel with
// a = floor(texel alpha * Alpha / 255), nearest scaling sampled at pixel centres, clipping.
#include "platform/headless/SoftwareRenderDevice.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/headless/HeadlessWindow.h"
#include "platform/RenderDraw.h"
#include "support/ChosenKernels.h"

namespace quarn {
namespace {

// Each test opens a 48 by 32 software device through Fixture, builds textures with Pattern, draws,
// reads the frame back and compares it with the same picture worked out pixel by pixel by
// ReferenceDraw and ReferenceBlend, or with hand-worked pixels. The reference starts from a copy
// of the ground pattern, whose alpha is 255, so it relies on the device's frame pixels reading
// back opaque. The row blend sets are also checked on their own by calling each usable kernel's
// Row, and the last tests cover refused rectangles, textures and sizes and the headless window's
// device.
constexpr int kW = 48, kH = 32;

// Channels are not masked, so each argument must stay within 0 to 255 or it spills into the next
// channel.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }
uint32_t Channel(uint32_t p, int shift) { return (p >> shift) & 0xFF; }

// A picture whose texels differ in every channel; alpha from alphaOf(x, y).
template <class AlphaOf>
std::vector<uint32_t> Pattern(int w, int h, AlphaOf alphaOf) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    // Colour channels are masked to a byte but alphaOf's result is not; the 16 by 16 glass uses y
    // * 16 + x, which gives each alpha from 0 to 255 exactly once.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[y * w + x] = Argb(alphaOf(x, y), (x * 37 + y * 11) & 0xFF, (x * 5 + y * 71) & 0xFF, (x * y + 3) & 0xFF);
    return px;
}

// The stated arithmetic: texel s over frame pixel d.
uint32_t ReferenceBlend(uint32_t s, uint32_t d, uint32_t alpha) {
    // Worked example: texel alpha 128 at draw alpha 255 gives a = 128; over 50 the channel is 255
    // * 128 / 255 = 128 plus 50 * 127 / 255 = 24, so 152, as the first blend case expects.
    const uint32_t a = (s >> 24) * alpha / 255;
    uint32_t out = 0xFF000000u;
    // The two floored terms add up to at most 255, so a channel never carries into its neighbour;
    // the result's alpha is always 255.
    for (int shift : {16, 8, 0}) out |= (Channel(s, shift) * a / 255 + Channel(d, shift) * (255 - a) / 255) << shift;
    return out;
}

// The stated arithmetic, one pixel at a time.
void ReferenceDraw(std::vector<uint32_t>& frame, const std::vector<uint32_t>& texels, int textureWidth,
                   const RenderRect& src, const RenderRect& dst, int alpha) {
    for (int j = 0; j < dst.H; ++j)
        for (int i = 0; i < dst.W; ++i) {
            const int x = dst.X + i, y = dst.Y + j;
            // Clipped pixels are skipped while i and j still count from the unclipped rectangle,
            // so clipping never shifts which texel the visible pixels sample.
            if (x < 0 || y < 0 || x >= kW || y >= kH) continue;
            // Pixel i's centre, (i + 0.5) / dst.W of the way across, scaled to the source:
            // doubling 4 columns to 8, i = 3 gives 7 * 4 / 16 = 1, so each texel column is
            // repeated twice; since 2i + 1 < 2 * dst.W the index stays inside the source
            // rectangle.
            const int sx = src.X + (2 * i + 1) * src.W / (2 * dst.W);
            const int sy = src.Y + (2 * j + 1) * src.H / (2 * dst.H);
            // Reads the frame pixel that is already there, so draws must be replayed in the order
            // the device received them.
            frame[y * kW + x] = ReferenceBlend(texels[sy * textureWidth + sx], frame[y * kW + x], uint32_t(alpha));
        }
}

// The device is opened in the member initializer; tests that use it unchecked rely on the 48 by 32
// size being accepted.
struct Fixture {
    std::string error;
    std::unique_ptr<RenderDevice> device = OpenSoftwareRenderDevice(kW, kH, error);

    // On a failed read the failure is recorded and whatever px holds is returned, so the
    // comparison that follows fails as well.
    std::vector<uint32_t> Frame() {
        std::vector<uint32_t> px;
        EXPECT_TRUE(device->ReadFrame(px, error)) << error;
        return px;
    }
    std::unique_ptr<RenderTexture> Texture(int w, int h, const std::vector<uint32_t>& px) {
        auto t = device->CreateTexture(w, h, px.data(), error);
        EXPECT_TRUE(t) << error;
        return t;
    }
};

TEST(SoftwareRenderDevice, ClearFillsWithTheColourAndIgnoresItsAlphaByte) {
    Fixture f;
    ASSERT_TRUE(f.device) << f.error;
    EXPECT_EQ(f.device->BackendName(), "software");
    // Alpha bytes of 0, 0x80 and 0xFF all read back as 0xFF with the low 24 bits unchanged.
    for (uint32_t colour : {0x00102030u, 0x80FFFFFFu, 0xFF000000u}) {
        f.device->Clear(colour);
        const auto frame = f.Frame();
        ASSERT_EQ(frame.size(), size_t(kW) * kH);
        for (uint32_t p : frame) ASSERT_EQ(p, 0xFF000000u | (colour & 0xFFFFFF)) << std::hex << colour;
    }
}

// White over (50, 100, 150) at alpha 128 gives (152, 177, 202), whether the 128 comes from the draw
// or from the texel itself; alpha 0 either way leaves the frame alone.
TEST(SoftwareRenderDevice, BlendsWithTheStatedArithmetic) {
    struct Case {
        uint32_t texel;
        uint8_t alpha;
        uint32_t expected;
    } cases[] = {
        {0xFFFFFFFF, 128, Argb(255, 152, 177, 202)},
        {0x80FFFFFF, 255, Argb(255, 152, 177, 202)},
        {0xFFFFFFFF, 255, 0xFFFFFFFF},
        {0xFFFFFFFF, 0, Argb(255, 50, 100, 150)},
        {0x00FFFFFF, 255, Argb(255, 50, 100, 150)},
        {0x80FFFFFF, 1, Argb(255, 50, 100, 150)},  // a = floor(128 / 255) = 0
    };
    Fixture f;
    for (const Case& c : cases) {
        const std::vector<uint32_t> texel(4, c.texel);
        auto t = f.Texture(2, 2, texel);
        // The clear colour's alpha byte is 0, yet the frame reads opaque, as the test above shows.
        f.device->Clear(Argb(0, 50, 100, 150));
        f.device->Draw(*t, {0, 0, 2, 2}, {5, 6, 2, 2}, c.alpha);
        const auto frame = f.Frame();
        EXPECT_EQ(frame[6 * kW + 5], c.expected) << std::hex << c.texel << std::dec << " alpha " << int(c.alpha);
        // The pixel just left of the 2 by 2 destination must keep the clear colour.
        EXPECT_EQ(frame[6 * kW + 4], Argb(255, 50, 100, 150));
    }
}

// Every texel alpha over a frame of varied colours, at several draw alphas, pixel for pixel.
TEST(SoftwareRenderDevice, BlendingMatchesTheReferenceForEveryTexelAlpha) {
    Fixture f;
    const auto ground = Pattern(kW, kH, [](int, int) { return 255; });
    const auto glass = Pattern(16, 16, [](int x, int y) { return y * 16 + x; });
    auto groundTexture = f.Texture(kW, kH, ground);
    auto glassTexture = f.Texture(16, 16, glass);
    for (int alpha : {255, 200, 128, 77, 1}) {
        f.device->Clear(0);
        // With texel alpha 255 at draw alpha 255, a = 255 and the frame becomes exactly the
        // ground.
        f.device->Draw(*groundTexture, {0, 0, kW, kH}, {0, 0, kW, kH}, 255);
        f.device->Draw(*glassTexture, {0, 0, 16, 16}, {9, 7, 16, 16}, uint8_t(alpha));
        auto expected = ground;
        for (auto& p : expected) p |= 0xFF000000u;
        ReferenceDraw(expected, glass, 16, {0, 0, 16, 16}, {9, 7, 16, 16}, alpha);
        EXPECT_EQ(f.Frame(), expected) << "alpha " << alpha;
    }
}

// Positions, source rectangles, scaling and clipping, for opaque and translucent textures.
TEST(SoftwareRenderDevice, MapsSourceRectanglesOntoDestinations) {
    struct Case {
        const char* name;
        RenderRect src, dst;
    } cases[] = {
        {"whole at a position", {0, 0, 10, 6}, {3, 4, 10, 6}},
        {"a part of the texture", {2, 1, 5, 4}, {20, 10, 5, 4}},
        {"twice the width only", {0, 0, 10, 6}, {1, 2, 20, 6}},
        {"a part, stretched both ways", {4, 2, 3, 3}, {10, 5, 7, 11}},
        {"shrunk", {0, 0, 10, 6}, {0, 0, 4, 5}},
        {"over the left and top edges", {0, 0, 10, 6}, {-4, -3, 10, 6}},
        {"over the right and bottom edges", {0, 0, 10, 6}, {kW - 6, kH - 2, 10, 6}},
        {"scaled over every edge", {1, 1, 8, 4}, {-5, -7, kW + 11, kH + 13}},
        {"wholly outside", {0, 0, 10, 6}, {kW, 0, 10, 6}},
    };
    Fixture f;
    const auto ground = Pattern(kW, kH, [](int, int) { return 255; });
    auto groundTexture = f.Texture(kW, kH, ground);
    for (int translucent : {0, 1}) {
        // The largest translucent alpha, at x = 9 and y = 5, is 60 + 171 + 5 = 236, still within a
        // byte.
        const auto texels = Pattern(10, 6, [&](int x, int y) { return translucent ? 60 + 19 * x + y : 255; });
        auto texture = f.Texture(10, 6, texels);
        for (const Case& c : cases)
            for (int alpha : {255, 128}) {
                // The opaque ground covers the whole frame, so redrawing it resets every pixel
                // left by the previous case without a Clear.
                f.device->Draw(*groundTexture, {0, 0, kW, kH}, {0, 0, kW, kH}, 255);
                f.device->Draw(*texture, c.src, c.dst, uint8_t(alpha));
                auto expected = ground;
                ReferenceDraw(expected, texels, 10, c.src, c.dst, alpha);
                EXPECT_EQ(f.Frame(), expected) << c.name << ", alpha " << alpha << ", translucent " << translucent;
            }
    }
}

// Every set of the row blend, whichever the device draws with, at row lengths around its vector
// width: texel alphas 0, 255 and between, and nothing written past the row.
TEST(SoftwareRenderDevice, EveryBlendSetMatchesTheReference) {
    std::mt19937 rng(3);
    for (const SoftwareBlendKernels* k : UsableSoftwareBlendKernels())
        for (int count : {0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 100})
            for (uint32_t alpha : {0u, 1u, 77u, 128u, 254u, 255u}) {
                // dst has one pixel more than the row; want keeps its value, so a kernel that
                // writes past count fails, and count 0 checks that nothing is written.
                std::vector<uint32_t> src(static_cast<size_t>(count)), dst(static_cast<size_t>(count) + 1);
                for (auto& p : src) {
                    p = rng();
                    // About a quarter of texels get alpha 0 and a third of the rest alpha 255, so
                    // both fast paths and the general blend are exercised.
                    if (rng() % 4 == 0)
                        p &= 0xFFFFFFu;
                    else if (rng() % 3 == 0)
                        p |= 0xFF000000u;
                }
                for (auto& p : dst) p = rng();
                std::vector<uint32_t> want = dst;
                for (int i = 0; i < count; ++i) want[size_t(i)] = ReferenceBlend(src[size_t(i)], dst[size_t(i)], alpha);
                k->Row(dst.data(), src.data(), count, alpha);
                ASSERT_EQ(dst, want) << k->Name << ", " << count << " pixels, alpha " << alpha;
            }
}

TEST(SoftwareRenderDevice, BlendKernelsFollowQuarnKernels) {
    test::ExpectChosenFollowsQuarnKernels(ChosenSoftwareBlendKernels(), UsableSoftwareBlendKernels());
}

// The reference above could share a mistake with the device; these pixels are the mapping itself.
TEST(SoftwareRenderDevice, DoubledWidthRepeatsEachColumnAndKeepsRows) {
    Fixture f;
    const auto texels = Pattern(4, 3, [](int, int) { return 255; });
    auto texture = f.Texture(4, 3, texels);
    f.device->Clear(0);
    f.device->Draw(*texture, {0, 0, 4, 3}, {10, 20, 8, 3}, 255);
    const auto frame = f.Frame();
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(frame[(20 + y) * kW + 10 + x], texels[y * 4 + x / 2]) << x << "," << y;
    // Column 18 just right of the drawn 8 and row 23 just below the drawn 3 stay at the clear
    // colour.
    EXPECT_EQ(frame[20 * kW + 18], 0xFF000000u);
    EXPECT_EQ(frame[23 * kW + 10], 0xFF000000u);
}

TEST(SoftwareRenderDevice, DrawsNothingForUnusableRectanglesOrForeignTextures) {
    Fixture f;
    const auto texels = Pattern(10, 6, [](int, int) { return 255; });
    auto texture = f.Texture(10, 6, texels);
    std::string error;
    auto other = OpenSoftwareRenderDevice(kW, kH, error);
    ASSERT_TRUE(other) << error;
    auto foreign = other->CreateTexture(10, 6, texels.data(), error);
    ASSERT_TRUE(foreign) << error;
    struct Case {
        const char* name;
        const RenderTexture* texture;
        RenderRect src, dst;
    } cases[] = {
        {"source beyond the right", texture.get(), {5, 0, 6, 6}, {0, 0, 6, 6}},
        {"source beyond the bottom", texture.get(), {0, 1, 10, 6}, {0, 0, 10, 6}},
        {"source left of the texture", texture.get(), {-1, 0, 4, 4}, {0, 0, 4, 4}},
        {"empty source", texture.get(), {0, 0, 0, 6}, {0, 0, 10, 6}},
        {"empty destination", texture.get(), {0, 0, 10, 6}, {0, 0, 10, 0}},
        {"negative destination", texture.get(), {0, 0, 10, 6}, {20, 20, -10, 6}},
        {"another device's texture", foreign.get(), {0, 0, 10, 6}, {0, 0, 10, 6}},
    };
    for (const Case& c : cases) {
        f.device->Clear(0x123456);
        f.device->Draw(*c.texture, c.src, c.dst, 255);
        // Every pixel must still be the clear colour read back opaque.
        for (uint32_t p : f.Frame()) ASSERT_EQ(p, 0xFF123456u) << c.name;
    }
}

TEST(SoftwareRenderDevice, RefusesSizesWithoutPixelsOrBeyondTheLimit) {
    struct Case {
        int w, h;
        bool ok;
    } cases[] = {
        {0, 480, false}, {640, 0, false}, {-1, 10, false}, {kSoftwareSizeLimit + 1, 1, false},
        {1, kSoftwareSizeLimit + 1, false}, {kSoftwareSizeLimit, 1, true}, {1, 1, true},
    };
    Fixture f;
    for (const Case& c : cases) {
        std::string error;
        const auto device = OpenSoftwareRenderDevice(c.w, c.h, error);
        EXPECT_EQ(device != nullptr, c.ok) << c.w << " x " << c.h;
        // The error text is set exactly when opening fails.
        EXPECT_EQ(error.empty(), c.ok) << error;
        if (device) {
            EXPECT_EQ(device->Width(), c.w);
        }

        // Refused sizes get a one-pixel buffer, so the pointer passed is never null even though
        // the size is unusable.
        const std::vector<uint32_t> pixels(c.ok ? size_t(c.w) * c.h : 1, 0xFF00FF00u);
        error.clear();
        const auto texture = f.device->CreateTexture(c.w, c.h, pixels.data(), error);
        EXPECT_EQ(texture != nullptr, c.ok) << c.w << " x " << c.h;
        EXPECT_EQ(error.empty(), c.ok) << error;
    }
}

TEST(SoftwareRenderDevice, HeadlessWindowGivesOneOfItsSize) {
    std::string error;
    auto window = OpenHeadlessWindow({64, 40, "Test", false, ""});
    auto device = window->OpenRenderDevice(error);
    ASSERT_TRUE(device) << error;
    EXPECT_EQ(device->BackendName(), "software");
    EXPECT_EQ(device->Width(), 64);
    EXPECT_EQ(device->Height(), 40);
    // The software device has no real screen, and presenting it reports Ok.
    EXPECT_EQ(device->Present(), PresentResult::Ok);

    auto empty = OpenHeadlessWindow({0, 480, "Test", false, ""});
    EXPECT_FALSE(empty->OpenRenderDevice(error));
    // The refusal names the window's size.
    EXPECT_NE(error.find("0 x 480"), std::string::npos) << error;
}

}  // namespace
}  // namespace quarn
