// The real window's choices that need no display: the scale and place a window starts with on a
// screen of a given usable size, and which GL renderer names are software rasterisers.
#include <gtest/gtest.h>

#include "platform/sdl/WindowFit.h"
#include "platform/sdl/WindowRenderer.h"

namespace quarn {
namespace {

// One row: the picture size and the asked scale, the frame borders and usable screen rectangle,
// and the scale and client rectangle (the area inside the frame) that FitWindow must choose.
struct FitCase {
    const char* what;
    int width, height, scale;
    FrameBorders frame;
    ScreenRect usable;
    int wantScale;
    ScreenRect wantClient;
};

// Worked row five: 320 x 240 at scale 3 is 960 x 720, and with a top border of 24 and a bottom one
// of 2 it needs 746 > 736, so scale 2 gives 640 x 480. Centred, X = (1024 − 644) / 2 + 2 = 192 and
// Y = 32 + (736 − 506) / 2 + 24 = 171.
const FitCase kFits[] = {
    {"too large: scale 1, centred", 640, 480, 2, {}, {0, 0, 1024, 768}, 1, {192, 144, 640, 480}},
    {"fits: kept, centred", 640, 480, 2, {}, {0, 0, 1920, 1080}, 2, {320, 60, 1280, 960}},
    {"exactly the screen without a frame", 400, 300, 2, {}, {0, 0, 800, 600}, 2, {0, 0, 800, 600}},
    {"the frame tips it over", 400, 300, 2, {1, 1, 1, 1}, {0, 0, 800, 600}, 1, {200, 150, 400, 300}},
    {"largest that fits, not 1; frame and panel kept clear", 320, 240, 3, {24, 2, 2, 2}, {0, 32, 1024, 736}, 2,
     {192, 171, 640, 480}},
    {"on a second display", 320, 240, 2, {}, {1920, 0, 1280, 1024}, 2, {2240, 272, 640, 480}},
    {"larger than the screen at 1: top left, frame inside", 1280, 1024, 1, {20, 3, 3, 3}, {0, 0, 1024, 768}, 1,
     {3, 20, 1280, 1024}},
    {"no scale asked: 1", 320, 240, 0, {}, {0, 0, 1024, 768}, 1, {352, 264, 320, 240}},
};

TEST(WindowFit, TakesTheLargestScaleWhoseFramedWindowFitsAndCentresIt) {
    for (const FitCase& c : kFits) {
        const WindowFit fit = FitWindow(c.width, c.height, c.scale, c.frame, c.usable);
        EXPECT_EQ(fit.Scale, c.wantScale) << c.what;
        EXPECT_EQ(fit.Client, c.wantClient) << c.what << ": " << fit.Client.X << "," << fit.Client.Y << " "
                                            << fit.Client.W << "x" << fit.Client.H;
        // Each Reason names the chosen scale as "scale N".
        EXPECT_NE(fit.Reason.find("scale " + std::to_string(c.wantScale)), std::string::npos) << fit.Reason;
    }
}

TEST(WindowFit, SaysWhyAScaleWasNotTaken) {
    // The "frame of 2 x 2" adds the left and right borders, then the top and bottom ones, and the
    // refused size is 640 x 480 at scale 2.
    const WindowFit fit = FitWindow(640, 480, 2, {1, 1, 1, 1}, {0, 0, 1024, 768});
    EXPECT_EQ(fit.Reason,
              "scale 1 instead of 2: 1280 x 960 is larger than the usable screen 1024 x 768 with a frame of 2 x 2");
}

TEST(WindowRenderer, TellsSoftwareGlByItsRendererName) {
    const struct {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa X11 swrast", true},
        {"AMD Radeon RX 580 (polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"", false},
    };
    // The software names here contain llvmpipe, softpipe, Software Rasterizer or swrast. Hardware
    // names may still contain "LLVM" or "Mesa", and an empty name is not software.
    for (const auto& c : cases) EXPECT_EQ(IsSoftwareGl(c.name), c.software) << c.name;
}

}  // namespace
}  // namespace quarn
