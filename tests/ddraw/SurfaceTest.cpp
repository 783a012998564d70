// The surface layer's pixel operations on every format, each against a per-pixel reference that
// follows the stated arithmetic rather than the layer's own loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "ddraw/DDraw.h"
#include "graphics/RowConverters.h"
#include "graphics/blend/CpuFeatures.h"
#include "platform/Dialogs.h"
#include "platform/headless/HeadlessWindow.h"
#include "support/ChosenKernels.h"
#include "support/ShownFatal.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

// Screen size for the layers made below; rectangle cases are placed against these edges.
constexpr int kW = 40, kH = 30;

// Makes a display layer of the given format; a failed InitDisplay is reported as a test failure,
// but the layer is returned anyway.
std::unique_ptr<TVTDDraw> MakeLayer(int bits, int w = kW, int h = kH, Window* wnd = nullptr, bool windowed = true) {
    // 15 bits are reached the way the display reaches them: 16 refused.
    auto draw = std::make_unique<TVTDDraw>(wnd, false, windowed, bits == 15);
    EXPECT_TRUE(draw->InitDisplay(w, h, false, bits == 15 ? 16 : bits));
    return draw;
}

// A pixel value that differs at every position and never exceeds the format's bits.
uint32_t Pattern(int bits, int x, int y, uint32_t seed) {
    // Mixes x, y and the seed so that neighbouring pixels and different seeds give different
    // values, which makes a copy from the wrong place show.
    const uint32_t v = (uint32_t(x) * 2654435761u) ^ (uint32_t(y) * 40503u) ^ seed;
    switch (bits) {
        // Masks keep the value within the format; 24- and 32-bit patterns both leave the top byte
        // 0.
        case 15: return v & 0x7FFF;
        case 16: return v & 0xFFFF;
        default: return v & 0xFFFFFF;
    }
}

// Fills every pixel of the view; the expectations rebuild the same values with Pattern and the
// same seed.
void Paint(const SurfaceView& view, int bits, uint32_t seed) {
    for (int y = 0; y < view.Height; ++y)
        for (int x = 0; x < view.Width; ++x) view.Set(x, y, Pattern(bits, x, y, seed));
}

// Each test below runs for 15, 16, 24 and 32 bits and is named after the depth, for example
// "16bit".
class EveryFormat : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat, ::testing::Values(15, 16, 24, 32),
                         [](const auto& info) { return std::to_string(info.param) + "bit"; });

TEST_P(EveryFormat, DisplaySetUpDescribesPackedBuffersInTheDisplayFormat) {
    const int bits = GetParam();
    auto draw = MakeLayer(bits, 33, 7);
    // 15 bits are stored in two bytes per pixel.
    const int bpp = bits == 15 ? 2 : bits / 8;
    EXPECT_EQ(draw->BitsPerPixel, bits);
    EXPECT_EQ(draw->BytesPerPixel, bpp);
    // Rows are packed with no padding: a width of 33 gives 33 * bpp bytes per row.
    EXPECT_EQ(draw->RowBytes, 33 * bpp);
    EXPECT_EQ(draw->Format.BitsPerPixel, bits);
    EXPECT_EQ(draw->Is555, bits == 15);
    EXPECT_EQ(draw->HasMMX, Cpu().HasVectorUnit());
    for (const SurfaceView* view :
         std::initializer_list<const SurfaceView*>{&draw->WorkDesc, &draw->BackgroundDesc, &draw->TargetDesc()}) {
        EXPECT_EQ(view->Width, 33);
        EXPECT_EQ(view->Height, 7);
        EXPECT_EQ(view->Pitch, 33 * bpp);
        EXPECT_EQ(view->Format.BitsPerPixel, bits);
        ASSERT_NE(view->Pixels, nullptr);
    }
    // The work and background buffers are separate, so restoring copies between them.
    EXPECT_NE(draw->WorkDesc.Pixels, draw->BackgroundDesc.Pixels);
    // The program-wide DrawTarget starts out as the layer's target buffer.
    EXPECT_EQ(DrawTarget.Pixels, draw->TargetDesc().Pixels);
}

struct RestoreCase {
    int x, y, w, h;
};

// RestoreBackground copies only the part of the rectangle that lies on the screen from the
// background into the work buffer; empty, negative and huge rectangles must not write outside it.
TEST_P(EveryFormat, RestoreBackgroundCopiesTheClippedRectangleOnly) {
    const int bits = GetParam();
    auto draw = MakeLayer(bits);
    const RestoreCase cases[] = {
        {-10, -10, 30, 30}, {kW, 0, 5, 5},      {0, kH, 5, 5},      {0, 0, kW, kH},     {kW - 3, kH - 2, 10, 10},
        {5, 5, 0, 3},       {5, 5, -3, 3},      {-5, 3, 5, 4},      {3, -4, 2, 4},      {-1, -1, kW + 2, kH + 2},
        {10, 10, INT_MAX, INT_MAX}, {INT_MIN, 0, INT_MAX, 5}, {kW - 1, kH - 1, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "(" << c.x << ", " << c.y << ", " << c.w << ", " << c.h << ")");
        Paint(draw->BackgroundDesc, bits, 0x1234);
        Paint(draw->WorkDesc, bits, 0xABCD);
        draw->RestoreBackground(c.x, c.y, c.w, c.h);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // Bounds are compared in 64 bits because x + w overflows int for cases such as 10
                // + INT_MAX.
                const bool inRect = int64_t(x) >= c.x && int64_t(x) < int64_t(c.x) + c.w && int64_t(y) >= c.y &&
                                    int64_t(y) < int64_t(c.y) + c.h;
                const uint32_t want = Pattern(bits, x, y, inRect ? 0x1234 : 0xABCD);
                ASSERT_EQ(draw->WorkDesc.Get(x, y), want) << "at " << x << "," << y;
            }
    }
}

// The restores of an erase pass gathered in a batch: nothing is restored while it is open (a batch
// opened inside it closes with it), and when it closes exactly the pixels of the rectangles' union
// are, however they overlap or leave the screen.
TEST_P(EveryFormat, ARestoreBatchRestoresTheUnionWhenItCloses) {
    // Each set of rectangles is restored inside a nested pair of batches; the work buffer must be
    // unchanged until the outer batch ends and must then equal the background on exactly the
    // rectangles' union.
    const int bits = GetParam();
    auto draw = MakeLayer(bits);
    const std::vector<RestoreCase> sets[] = {
        {{2, 3, 10, 8}, {5, 5, 10, 8}},                                    // overlapping
        {{0, 0, 20, 20}, {4, 4, 5, 5}},                                    // nested
        {{0, 2, 10, 4}, {10, 2, 10, 4}, {20, 0, 5, kH}},                   // touching
        {{-5, -5, kW + 10, 3}, {0, 1, kW, 6}, {kW - 2, kH - 2, 9, 9}},     // whole rows, clipped
        {{3, 3, 4, 4}, {3, 3, 4, 4}, {6, 0, 1, kH}, {0, 6, kW, 1}},        // repeated, crossing
        {{1, 1, 0, 5}, {kW, 0, 3, 3}},                                     // nothing on the screen
        {},
    };
    for (const auto& rects : sets) {
        SCOPED_TRACE(::testing::Message() << rects.size() << " rectangles from (" << (rects.empty() ? 0 : rects[0].x)
                                          << ", " << (rects.empty() ? 0 : rects[0].y) << ")");
        Paint(draw->BackgroundDesc, bits, 0x1234);
        Paint(draw->WorkDesc, bits, 0xABCD);
        {
            // Batches close when their scope ends; the inner one closes first but must not restore
            // anything yet.
            RestoreBatch batch(*draw);
            {
                RestoreBatch inner(*draw);
                for (const auto& c : rects) draw->RestoreBackground(c.x, c.y, c.w, c.h);
            }
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    ASSERT_EQ(draw->WorkDesc.Get(x, y), Pattern(bits, x, y, 0xABCD)) << "restored early at " << x << "," << y;
        }
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                // The union test uses plain int, which is enough for these small rectangles.
                const bool inUnion = std::any_of(rects.begin(), rects.end(), [&](const RestoreCase& c) {
                    return x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
                });
                ASSERT_EQ(draw->WorkDesc.Get(x, y), Pattern(bits, x, y, inUnion ? 0x1234 : 0xABCD)) << "at " << x << "," << y;
            }
    }
}

// FillTarget writes only the selected buffer; in word formats the 32-bit colour supplies two
// pixels, the low half at even indexes and the high half at odd ones; in 24 bits only the low 24
// bits are used.
TEST_P(EveryFormat, FillTargetFillsTheSelectedBuffer) {
    const int bits = GetParam();
    // An odd pixel count: in the word formats the last pixel is not written.
    for (int w : {kW, 7}) {
        auto draw = MakeLayer(bits, w, 5);
        for (uint32_t color : {0xF800F800u, 0x0000F800u, 0x00FF8008u, 0x12345678u}) {
            SCOPED_TRACE(::testing::Message() << "width " << w << " colour " << std::hex << color);
            Paint(draw->BackgroundDesc, bits, 7);
            Paint(draw->WorkDesc, bits, 9);
            // Selects the background buffer as the target for this scope, so the work buffer must
            // stay untouched.
            DrawTargetScope select(draw->BackgroundDesc);
            draw->FillTarget(color);
            const int pixels = w * 5;
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < w; ++x) {
                    const int k = y * w + x;
                    uint32_t want;
                    if (bits <= 16)
                        want = k >= pixels / 2 * 2 ? Pattern(bits, x, y, 7) : (k % 2 == 0 ? color & 0xFFFF : color >> 16);
                    else
                        want = bits == 24 ? color & 0xFFFFFF : color;
                    ASSERT_EQ(draw->BackgroundDesc.Get(x, y), want) << "at " << x << "," << y;
                    ASSERT_EQ(draw->WorkDesc.Get(x, y), Pattern(bits, x, y, 9)) << "the work buffer was touched";
                }
        }
    }
}

// A 16-bit fill with 0xF800F800 makes every pixel 0xF800; with 0x0000F800 the pixels alternate
// between 0xF800 and 0.
TEST(FillTarget, SixteenBitRedExamples) {
    auto draw = MakeLayer(16, 4, 1);
    DrawTargetScope select(draw->WorkDesc);
    draw->FillTarget(0xF800F800);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(draw->WorkDesc.Get(x, 0), 0xF800u);
    draw->FillTarget(0x0000F800);
    EXPECT_EQ(draw->WorkDesc.Get(0, 0), 0xF800u);
    EXPECT_EQ(draw->WorkDesc.Get(1, 0), 0u);
    EXPECT_EQ(draw->WorkDesc.Get(2, 0), 0xF800u);
    EXPECT_EQ(draw->WorkDesc.Get(3, 0), 0u);
}

// A source of sw x sh pixels drawn at (x, y) with a size of dw x dh.
struct StretchCase {
    const char* name;
    int x, y, sw, sh, dw, dh;
};

// What StretchImage must leave in a target of kW x kH, written from the stated rules: a plain
// copy only when wholly inside; scaled wholly inside on every format; scaled partly inside only
// in the word formats, with each destination pixel (i, j) taking source pixel
// (floor(i * StepX / 65536), floor(j * StepY / 65536)).
void StretchReference(int bits, const StretchCase& c, const std::vector<uint32_t>& src,
                      std::vector<uint32_t>& target) {
    // The copy counts as inside only when the whole destination fits within kW x kH.
    const bool inside = c.x >= 0 && c.y >= 0 && c.x + c.dw <= kW && c.y + c.dh <= kH;
    // A same-size copy that leaves the screen draws nothing, and so does a scaled draw that leaves
    // the screen on 24 or 32 bits.
    if (!inside && (bits > 16 || (c.dw == c.sw && c.dh == c.sh))) return;
    // Steps in 16.16 fixed point; for 4 to 8, 4 * 65536 / 8 = 32768, so two destination pixels
    // take each source pixel.
    const int64_t stepX = int64_t(c.sw) * 65536 / c.dw, stepY = int64_t(c.sh) * 65536 / c.dh;
    for (int j = 0; j < c.dh; ++j)
        for (int i = 0; i < c.dw; ++i) {
            const int tx = c.x + i, ty = c.y + j;
            if (tx < 0 || ty < 0 || tx >= kW || ty >= kH) continue;
            target[ty * kW + tx] = src[int(j * stepY / 65536) * c.sw + int(i * stepX / 65536)];
        }
}

// Copies and scaled draws on each side of every edge are checked pixel by pixel against
// StretchReference.
TEST_P(EveryFormat, StretchImageMatchesTheSteppingReference) {
    const int bits = GetParam();
    auto draw = MakeLayer(bits);
    const StretchCase cases[] = {
        {"copy inside", 3, 4, 10, 6, 10, 6},
        {"copy touching the right edge", kW - 10, 0, 10, 6, 10, 6},
        {"copy one pixel past the right edge", kW - 10 + 1, 0, 10, 6, 10, 6},
        {"copy touching the bottom edge", 0, kH - 6, 10, 6, 10, 6},
        {"copy at negative y", 0, -1, 10, 6, 10, 6},
        {"4 to 8", 2, 2, 4, 3, 8, 6},
        {"8 to 3", 2, 2, 8, 8, 3, 3},
        {"7 to 13 by 5 to 2", 1, 1, 7, 5, 13, 2},
        {"scaled from x = -5", -5, 2, 6, 4, 12, 8},
        {"scaled from y = -3", 4, -3, 6, 4, 12, 8},
        {"scaled past the bottom right", kW - 6, kH - 5, 6, 4, 12, 8},
        {"scaled larger than the target", -7, -9, 20, 20, kW + 20, kH + 20},
        {"scaled wholly outside", kW + 2, 0, 6, 4, 12, 8},
        {"scaled wholly above", 0, -40, 6, 4, 12, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> pixels(size_t(c.sw) * c.sh * draw->BytesPerPixel);
        std::vector<uint32_t> src(size_t(c.sw) * c.sh);
        for (int i = 0; i < c.sw * c.sh; ++i) {
            // OR-ing in 1 keeps every source pixel nonzero.
            src[i] = Pattern(bits, i, 99, 0x55) | 1;  // never 0: no colour key applies anyway
            // The source is stored in the display's byte layout, as StretchImage reads it.
            draw->Format.Store(&pixels[size_t(i) * draw->BytesPerPixel], src[i]);
        }
        Paint(draw->WorkDesc, bits, 0x77);
        std::vector<uint32_t> want(kW * kH);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) want[y * kW + x] = Pattern(bits, x, y, 0x77);
        StretchReference(bits, c, src, want);

        DrawTargetScope select(draw->WorkDesc);
        // StretchImage draws into the target selected by the scope above, here the work buffer.
        draw->StretchImage(pixels.data(), c.x, c.y, c.sw, c.sh, c.dw, c.dh);
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) ASSERT_EQ(draw->WorkDesc.Get(x, y), want[y * kW + x]) << "at " << x << "," << y;
    }
}

// The stated sampling examples, independent of the reference above.
TEST(StretchImage, SamplingExamples) {
    // A 16 x 2 16-bit layer whose work buffer is the target; the source bytes are read as 16-bit
    // pixels.
    auto draw = MakeLayer(16, 16, 2);
    DrawTargetScope select(draw->WorkDesc);
    auto row = [&](int n) {
        std::vector<uint32_t> out;
        for (int x = 0; x < n; ++x) out.push_back(draw->WorkDesc.Get(x, 0));
        return out;
    };
    const uint16_t src[8] = {100, 101, 102, 103, 104, 105, 106, 107};
    const auto* bytes = reinterpret_cast<const uint8_t*>(src);

    draw->StretchImage(bytes, 0, 0, 4, 1, 8, 1);
    EXPECT_EQ(row(8), (std::vector<uint32_t>{100, 100, 101, 101, 102, 102, 103, 103}));

    // Step 8 * 65536 / 3 = 174762: column 1 reads 174762 / 65536 = 2 and column 2 reads 349524 /
    // 65536 = 5, giving 100, 102 and 105.
    draw->StretchImage(bytes, 0, 0, 8, 1, 3, 1);
    EXPECT_EQ(row(3), (std::vector<uint32_t>{100, 102, 105}));

    // From x = -5: the first drawn pixel (destination column 5) takes source column 2.
    std::memset(draw->WorkDesc.Pixels, 0, size_t(draw->WorkDesc.Pitch) * 2);
    // Destination columns 5 to 7 reach screen columns 0 to 2 and take source columns 2, 3 and 3;
    // screen column 3, cleared above, must stay 0.
    draw->StretchImage(bytes, -5, 0, 4, 1, 8, 1);
    EXPECT_EQ(row(4), (std::vector<uint32_t>{102, 103, 103, 0}));
}

// StretchSurface scales a rectangle of an offscreen surface into the work buffer whatever
// DrawTarget holds, and only in the 15- and 16-bit formats; other formats leave the work buffer
// unchanged.
TEST_P(EveryFormat, StretchSurfaceScalesIntoTheWorkBufferOnlyInWordFormats) {
    const int bits = GetParam();
    auto draw = MakeLayer(bits);
    auto surface = draw->CreateOffscreenSurface(12, 10, 99, true);
    ASSERT_EQ(surface->Desc.Format.BitsPerPixel, bits);
    ASSERT_EQ(surface->Desc.Pitch, 12 * draw->BytesPerPixel);
    Paint(surface->Desc, bits, 0x31);
    // The source rectangle (2, 1)-(8, 5) scaled to 12 x 8 at (-3, kH - 5): partly outside.
    const TRect src{2, 1, 8, 5}, dst{-3, kH - 5, 9, kH + 3};
    Paint(draw->WorkDesc, bits, 0x42);
    Paint(draw->BackgroundDesc, bits, 0x43);
    DrawTarget = draw->BackgroundDesc;
    draw->StretchSurface(surface->Desc, src, dst);
    EXPECT_EQ(DrawTarget.Pixels, draw->BackgroundDesc.Pixels);  // the program-wide target is left alone
    // 6 * 65536 / 12 = 32768 and 4 * 65536 / 8 = 32768: a half-pixel step on both axes.
    const int64_t stepX = 6 * 65536 / 12, stepY = 4 * 65536 / 8;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t want = Pattern(bits, x, y, 0x42);
            const int i = x - dst.Left, j = y - dst.Top;
            if (bits <= 16 && i >= 0 && i < 12 && j >= 0 && j < 8)
                want = Pattern(bits, src.Left + int(i * stepX / 65536), src.Top + int(j * stepY / 65536), 0x31);
            ASSERT_EQ(draw->WorkDesc.Get(x, y), want) << "at " << x << "," << y;
        }
    // A source rectangle reaching outside the surface reads nothing and draws nothing.
    Paint(draw->WorkDesc, bits, 0x42);
    // Right 13 is past the 12-pixel-wide surface.
    draw->StretchSurface(surface->Desc, TRect{0, 0, 13, 10}, TRect{0, 0, 13, 10});
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) ASSERT_EQ(draw->WorkDesc.Get(x, y), Pattern(bits, x, y, 0x42));
}

// Converting a 2 x 2 BGR picture with padded rows must give FromRgb's values in every format,
// black for the black pixels, a 0 top byte in 32 bits, and the same bytes through the layer's own
// ConvertPicture.
TEST(Conversions, PictureRowsIntoEveryFormat) {
    struct Case {
        int bits;
        uint32_t want;
    };
    // The pixel R 255, G 128, B 8, and pure white, on the second row of a 2 x 2 picture.
    for (const Case c : {Case{15, 0x7E01}, Case{16, 0xFC01}, Case{24, 0xFF8008}, Case{32, 0x00FF8008}}) {
        SCOPED_TRACE(c.bits);
        // Rows are 6 bytes apart; row 1 begins at byte 6 with B 8, G 128, R 255, then white.
        std::vector<uint8_t> bgr = {0, 0, 0, 0, 0, 0, 8, 128, 255, 255, 255, 255, 0xEE};  // one byte of padding too
        SurfaceView picture{2, 2, 6, bgr.data(), PixelFormat::Bgr24()};
        const PixelFormat f = PixelFormat::FromBits(c.bits);
        // Filling with 0xAA shows any byte the conversion fails to write.
        std::vector<uint8_t> out(2 * 2 * f.BytesPerPixel, 0xAA);
        ConvertPicture(picture, out.data(), c.bits);
        EXPECT_EQ(f.Load(&out[2 * f.BytesPerPixel]), c.want);
        EXPECT_EQ(f.Load(&out[3 * f.BytesPerPixel]), f.FromRgb(255, 255, 255));
        EXPECT_EQ(f.Load(&out[0]), 0u);
        if (c.bits == 32) {
            EXPECT_EQ(out[3 * 4 + 3], 0) << "top byte is 0";
        }

        auto draw = MakeLayer(c.bits, 2, 2);
        std::vector<uint8_t> viaLayer(out.size(), 0xAA);
        draw->ConvertPicture(picture, viaLayer.data());
        EXPECT_EQ(viaLayer, out);
    }
}

// Convert565To555 converts only whole 2-byte pixels: 7 bytes cover three. The fourth pixel,
// 0x0020, holds only the lowest 5-6-5 green bit, which the conversion drops, so finding it
// unchanged shows it was not converted.
TEST(Conversions, Convert565To555InPlace) {
    uint16_t px[4] = {0xFFFF, 0x07E0, 0xF81F, 0x0020};
    uint8_t tail[8];
    std::memcpy(tail, px, 8);
    Convert565To555(tail, 7);  // three whole pixels; the odd byte stays
    std::memcpy(px, tail, 8);
    EXPECT_EQ(px[0], 0x7FFF);
    EXPECT_EQ(px[1], 0x03E0);
    EXPECT_EQ(px[2], 0x7C1F);
    EXPECT_EQ(px[3], 0x0020);
}

// RowToBgr widens fields by shifting alone: a 5-bit 31 becomes 248 and a 6-bit 63 becomes 252; 24
// and 32 bits pass the bytes through.
TEST(Conversions, RowsToBgrFromEveryFormat) {
    struct Case {
        int bits;
        uint32_t pixel;
        uint8_t b, g, r;
    };
    const Case cases[] = {
        {16, 0xFFFF, 248, 252, 248}, {16, 0xF800, 0, 0, 248}, {16, 0x07E0, 0, 252, 0}, {16, 0x001F, 248, 0, 0},
        {15, 0x7FFF, 248, 248, 248}, {15, 0x7C00, 0, 0, 248}, {15, 0x03E0, 0, 248, 0}, {15, 0x001F, 248, 0, 0},
        {24, 0xFF8008, 8, 128, 255}, {32, 0x00FF8008, 8, 128, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bits << " bits, pixel " << std::hex << c.pixel);
        const PixelFormat f = PixelFormat::FromBits(c.bits);
        // Row 1 of a block 2 pixels wide: the pixel stands second on that row.
        std::vector<uint8_t> block(4 * f.BytesPerPixel, 0);
        // In a block 2 pixels wide, the second pixel of row 1 is pixel 3.
        f.Store(&block[3 * f.BytesPerPixel], c.pixel);
        uint8_t bgr[6] = {};
        RowToBgr(f, 2, 1, block.data(), bgr);
        EXPECT_EQ(bgr[3], c.b);
        EXPECT_EQ(bgr[4], c.g);
        EXPECT_EQ(bgr[5], c.r);
        if (c.bits == 16) {
            uint8_t direct[6] = {};
            // For 16 bits, the dedicated 5-6-5 routine must give the same bytes.
            Row565ToBgr(2, 1, block.data(), direct);
            EXPECT_EQ(0, std::memcmp(direct, bgr, 6));
        }
    }
}

// CopyDwords copies whole 4-byte words only, so 7 bytes copy 4 and byte 4 stays 0.
TEST(Conversions, CopyDwordsRoundsDown) {
    const uint8_t src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint8_t dst[8] = {};
    CopyDwords(7, dst, src);
    EXPECT_EQ(0, std::memcmp(dst, src, 4));
    EXPECT_EQ(dst[4], 0);
}

// Every set of the row converters, whichever the display converts with, at widths around every
// vector width: the pixels of FromRgb on the row asked for, nothing on the rows around it.
TEST(Conversions, EveryRowConverterSetMatchesTheFormats) {
    // Every usable converter set is run at widths around each vector width, including 0, and must
    // match FromRgb on row 1 while leaving rows 0 and 2 at their 0xA5 fill.
    std::mt19937 rng(5);
    for (const RowConverterKernels* k : UsableRowConverters())
        for (int32_t width : {0, 1, 2, 3, 7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 257}) {
            std::vector<uint8_t> bgr(size_t(width) * 3);
            for (auto& b : bgr) b = uint8_t(rng());
            const struct {
                int Bits;
                RowConverterFn Convert;
            } converters[] = {{15, k->To555}, {16, k->To565}, {32, k->To32}};
            for (const auto& c : converters) {
                const PixelFormat f = PixelFormat::FromBits(c.Bits);
                // Row 1 of three.
                std::vector<uint8_t> out(size_t(width) * 3 * f.BytesPerPixel, 0xA5), want = out;
                for (int32_t i = 0; i < width; ++i) {
                    const uint8_t* p = &bgr[size_t(i) * 3];
                    // The input holds blue, green, red, while FromRgb takes red, green, blue.
                    f.Store(&want[size_t(width + i) * f.BytesPerPixel], f.FromRgb(p[2], p[1], p[0]));
                }
                // Row index 1 places the output one row of width pixels into the buffer.
                c.Convert(width, 1, out.data(), bgr.data());
                ASSERT_EQ(out, want) << k->Name << ", " << c.Bits << " bits, width " << width;
            }
        }
}

TEST(Conversions, RowConvertersFollowQuarnKernels) {
    test::ExpectChosenFollowsQuarnKernels(ChosenRowConverters(), UsableRowConverters());
}

// In each mode the painted work buffer must reach the window exactly once, through
// PresentWorkBuffer in fullscreen without flipping, through Flip when flipping, or through
// BlitToWindow when windowed, with each channel matching in its top five bits.
TEST_P(EveryFormat, PresentedFrameShowsTheWorkBuffer) {
    const int bits = GetParam();
    struct Mode {
        bool windowed, pageFlip;
    };
    for (const Mode mode : {Mode{true, false}, Mode{false, false}, Mode{false, true}}) {
        SCOPED_TRACE(::testing::Message() << "windowed " << mode.windowed << " flip " << mode.pageFlip);
        HeadlessWindow window({kW, kH, "t", !mode.windowed, ""});
        TVTDDraw draw(&window, mode.pageFlip, mode.windowed, bits == 15);
        ASSERT_TRUE(draw.InitDisplay(kW, kH, mode.pageFlip, bits == 15 ? 16 : bits));
        EXPECT_EQ(draw.PageFlip, mode.pageFlip);
        Paint(draw.WorkDesc, bits, 0x99);
        draw.PresentWorkBuffer();
        // Only fullscreen without flipping writes straight into the visible surface.
        EXPECT_EQ(window.PresentCount(), !mode.windowed && !mode.pageFlip ? 1 : 0);
        if (mode.pageFlip)
            draw.Flip();
        else if (mode.windowed)
            draw.BlitToWindow();
        ASSERT_EQ(window.PresentCount(), 1);
        const auto& shown = window.LastFrameBgr();
        ASSERT_EQ(shown.size(), size_t(kW * kH * 3));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint8_t r, g, b;
                draw.Format.ToRgb(Pattern(bits, x, y, 0x99), r, g, b);
                const uint8_t* p = &shown[(size_t(y) * kW + x) * 3];
                // Shifting by 3 compares the top five bits, which survive the 5-bit fields of 15
                // and 16 bits.
                ASSERT_EQ(p[0] >> 3, b >> 3) << "at " << x << "," << y;
                ASSERT_EQ(p[1] >> 3, g >> 3) << "at " << x << "," << y;
                ASSERT_EQ(p[2] >> 3, r >> 3) << "at " << x << "," << y;
            }
    }
}

// SetWaitRetrace switches the window's vsync and the layer's FlipFlags; the test checks 9 before
// and 1 after it is turned on.
TEST(Layer, WaitRetraceSwitchesTheDisplaysVsync) {
    HeadlessWindow window({8, 8, "t", false, ""});
    TVTDDraw draw(&window, false, true);
    EXPECT_FALSE(draw.WaitRetrace);
    EXPECT_EQ(draw.FlipFlags, 9u);
    draw.SetWaitRetrace(true);
    EXPECT_TRUE(window.Vsync());
    EXPECT_EQ(draw.FlipFlags, 1u);
    draw.SetWaitRetrace(false);
    EXPECT_FALSE(window.Vsync());
}

// A windowed layer turns page flipping off even when it is asked for.
TEST(Layer, WindowedModeNeverFlips) {
    auto draw = std::make_unique<TVTDDraw>(nullptr, true, true);
    ASSERT_TRUE(draw->InitDisplay(8, 8, true, 16));
    EXPECT_FALSE(draw->PageFlip);
}

// An 8-bit display mode fails with a message starting "SetDisplayMode: ", and DisplayFatal joins
// the step name and the reason; dialogs are turned off so nothing waits for a user.
TEST(LayerFatal, DisplayFailuresShowTheStepAndUnwindWithExitCodeOne) {
    SetDialogsEnabled(false);
    EXPECT_EQ(test::ShownFatal([] {
                  TVTDDraw draw(nullptr, false, true);
                  draw.InitDisplay(8, 8, false, 8);
              }).rfind("SetDisplayMode: ", 0),
              0u);
    EXPECT_EQ(test::ShownFatal([] { DisplayFatal("FlipSurface: ", "the display is gone"); }),
              "FlipSurface: the display is gone");
}

// Log appends lines, each prefixed with the date and time in the pattern shown; when the log file
// cannot be opened, the line is dropped without throwing.
TEST(Log, AppendsDatedLinesAndDropsWhatCannotBeWritten) {
    const std::string name = LogFileName();
    ASSERT_EQ(std::filesystem::path(name).extension(), ".log");
    std::error_code ec;
    // Any log left from earlier runs is removed, so the first line read back is this run's.
    std::filesystem::remove(name, ec);
    Log("first line");
    Log("second line");
    std::ifstream in(name);
    std::string a, b;
    ASSERT_TRUE(std::getline(in, a));
    ASSERT_TRUE(std::getline(in, b));
    EXPECT_TRUE(std::regex_match(a, std::regex(R"(\d{4}\.\d{2}\.\d{2}\. \d{1,2}:\d{2}:\d{2} first line)"))) << a;
    EXPECT_TRUE(std::regex_match(b, std::regex(R"(\d{4}\.\d{2}\.\d{2}\. \d{1,2}:\d{2}:\d{2} second line)"))) << b;
    in.close();

    // A log that cannot be opened (a folder stands in its place) loses the line, nothing more.
    std::filesystem::remove(name, ec);
    ASSERT_TRUE(std::filesystem::create_directory(name));
    EXPECT_NO_THROW(Log("lost line"));
    std::filesystem::remove(name, ec);
}

// LogFileName places the log beside a player whose folder can be written and otherwise under
// XDG_STATE_HOME/quarn, creating that folder; the variable is restored afterwards.
TEST(Log, GoesToTheUsersStateFolderWhenThePlayersFolderIsNotWritable) {
    test::TempDir dir;
    const char* old = std::getenv("XDG_STATE_HOME");
    const std::string saved = old ? old : "";
    ::setenv("XDG_STATE_HOME", (dir.Path / "state").c_str(), 1);
    // Beside a player whose folder can be written; in the state folder, made on the way, for one
    // whose folder cannot (a folder that is not there stands for one that is not ours).
    EXPECT_EQ(LogFileName((dir.Path / "quarn").string()), (dir.Path / "quarn.log").string());
    EXPECT_EQ(LogFileName("/no/such/folder/quarn"), (dir.Path / "state" / "quarn" / "quarn.log").string());
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path / "state" / "quarn"));
    if (old)
        ::setenv("XDG_STATE_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_STATE_HOME");
}

}  // namespace
}  // namespace quarn
