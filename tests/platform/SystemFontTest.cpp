#include "platform/SystemFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace quarn {
namespace {

TEST(SystemFont, SubstitutesAFaceAndDrawsInEveryFormat) {
    std::string error;
    auto font = SystemFont::Open({"MS Sans Seriff", 12, 96, true}, error);
    ASSERT_TRUE(font) << error;
    int w = 0, h = 0;
    font->Measure("Loading...", w, h);
    EXPECT_GT(w, 40);
    EXPECT_GE(h, 14);  // 12 points at 96 pixels per inch is 16 pixels
    EXPECT_LT(h, 40);

    for (const auto& format : {PixelFormat::Rgb555(), PixelFormat::Rgb565(), PixelFormat::Bgr24(), PixelFormat::Xrgb8888()}) {
        const int width = 100, height = 30;
        std::vector<uint8_t> pixels(width * height * format.BytesPerPixel, 0);
        SurfaceView view{width, height, width * format.BytesPerPixel, pixels.data(), format};
        font->Draw(view, 2, 2, 255, 255, 255, "Loading...");
        const uint32_t white = format.FromRgb(255, 255, 255);
        int whitePixels = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t p = view.Get(x, y);
                whitePixels += p == white;
            }
        EXPECT_GT(whitePixels, 20) << format.BitsPerPixel;
        // Text far outside the buffer changes nothing in it.
        const auto before = pixels;
        font->Draw(view, 5000, -5000, 255, 0, 0, "x");
        font->Draw(view, -5000, 10, 255, 0, 0, "x");
        EXPECT_EQ(pixels, before);
    }
}

// A cell-height size is the line height, and the glyphs fill most of it.
TEST(SystemFont, CellHeightIsTheLineHeight) {
    for (int cell : {12, 16, 24}) {
        std::string error;
        SystemFontSpec spec{"MS Sans Seriff", 8, 96, false, cell};
        auto font = SystemFont::Open(spec, error);
        ASSERT_TRUE(font) << error;
        int w = 0, h = 0;
        font->Measure("Hg", w, h);
        EXPECT_EQ(h, cell);
        const AlphaPicture hg = font->RenderCoverage("Hg", 255, 255, 255);
        int top = h, bottom = -1;
        for (int y = 0; y < hg.Height; ++y)
            for (int x = 0; x < hg.Width; ++x)
                if (hg.Pixels[y * hg.Width + x] >> 24) top = std::min(top, y), bottom = std::max(bottom, y);
        EXPECT_GT(bottom - top + 1, cell * 2 / 3) << cell;
    }
}

// The coverage picture is the measured box, in one colour, with the very alpha that drawing the
// text white over black puts in each pixel. Plain text lies wholly inside the box; an accent on a
// capital may rise above the cell, and the picture keeps the part inside it.
TEST(SystemFont, CoverageMatchesDrawingInsideTheMeasuredBox) {
    std::string error;
    auto font = SystemFont::Open({"MS Sans Seriff", 8, 96, false, 16}, error);
    ASSERT_TRUE(font) << error;
    for (const auto& [text, fits] : {std::pair<std::string, bool>{"Loading...", true}, {"Ágy, jég; {|}", false}}) {
        int w = 0, h = 0;
        font->Measure(text, w, h);
        const AlphaPicture picture = font->RenderCoverage(text, 10, 20, 30);
        ASSERT_EQ(picture.Width, w);
        ASSERT_EQ(picture.Height, h);
        ASSERT_EQ(picture.Pixels.size(), size_t(w) * h);

        const int width = w + 40, height = h + 40, x0 = 20, y0 = 20;
        std::vector<uint32_t> canvas(size_t(width) * height, 0);
        const SurfaceView view{width, height, width * 4, reinterpret_cast<uint8_t*>(canvas.data()), PixelFormat::Xrgb8888()};
        font->Draw(view, x0, y0, 255, 255, 255, text);

        int partial = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t drawn = canvas[y * width + x] & 0xFF;
                const bool inside = x >= x0 && x < x0 + w && y >= y0 && y < y0 + h;
                if (!inside) {
                    if (fits) {
                        ASSERT_EQ(drawn, 0u) << text << " at " << x << "," << y;
                    }
                    continue;
                }
                const uint32_t p = picture.Pixels[(y - y0) * w + (x - x0)];
                ASSERT_EQ(p & 0xFFFFFF, 0x0A141Eu);
                ASSERT_EQ(p >> 24, drawn) << text << " at " << x - x0 << "," << y - y0;
                partial += (p >> 24) > 0 && (p >> 24) < 255;
            }
        EXPECT_GT(partial, 10) << text;  // anti-aliased edges
    }
    EXPECT_EQ(font->RenderCoverage("", 1, 2, 3).Width, 0);
}

}  // namespace
}  // namespace quarn
