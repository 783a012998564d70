#include "platform/SystemFont.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quarn
