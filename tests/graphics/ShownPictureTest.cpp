// A picture is the one shown only when its size, format and every pixel are.
#include "graphics/ShownPicture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace quarn {
namespace {

// A fresh buffer and view are built for each case, so no case's change carries into the next; each
// case edits either the view's fields or its bytes after Keep and says whether Same must still
// hold.
TEST(ShownPicture, OnlyAnEqualPictureIsTheSame) {
    // With 2-byte pixels a row uses bytes 0 to 9 of its 16, so byte kPitch - 1 is padding and byte
    // 2 * kPitch + 9 is the high byte of pixel 4 in row 2.
    constexpr int kW = 5, kH = 3, kPitch = 16;  // rows padded past their pixels
    struct Case {
        const char* Name;
        std::function<void(SurfaceView&, std::vector<uint8_t>&)> Change;
        bool Same;
    } const cases[] = {
        {"unchanged", [](SurfaceView&, std::vector<uint8_t>&) {}, true},
        {"only the row padding differs", [](SurfaceView&, std::vector<uint8_t>& px) { px[kPitch - 1] ^= 1; }, true},
        {"the last pixel's high byte", [](SurfaceView&, std::vector<uint8_t>& px) { px[2 * kPitch + 9] ^= 0x80; }, false},
        {"the first pixel", [](SurfaceView&, std::vector<uint8_t>& px) { px[0] ^= 1; }, false},
        {"another format, same bytes", [](SurfaceView& v, std::vector<uint8_t>&) { v.Format = PixelFormat::Rgb555(); }, false},
        {"one row fewer", [](SurfaceView& v, std::vector<uint8_t>&) { v.Height = kH - 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        std::vector<uint8_t> pixels(kPitch * kH);
        // Seven is odd, so i * 7 gives 48 distinct bytes here and any changed byte differs from
        // every other.
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
        SurfaceView view{kW, kH, kPitch, pixels.data(), PixelFormat::Rgb565()};
        ShownPicture shown;
        // An empty ShownPicture matches no view.
        EXPECT_FALSE(shown.Same(view)) << "nothing is shown yet";
        shown.Keep(view);
        c.Change(view, pixels);
        EXPECT_EQ(shown.Same(view), c.Same);
        // After Forget the unchanged view no longer matches, even in the cases that matched just
        // before.
        shown.Forget();
        EXPECT_FALSE(shown.Same(view));
    }
}

}  // namespace
}  // namespace quarn
