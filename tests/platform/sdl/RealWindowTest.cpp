// The real window under a private X server: a presented picture shows on screen, and clicks
// arrive in the picture's own pixels, also after the window has been resized.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Window.h"
#include "support/RealWindow.h"
#include "support/XvfbSession.h"

namespace quarn {
namespace {

constexpr int kW = 160, kH = 120;

// Left half red, right half blue, a green square at (20..39, 60..79); 5-6-5.
std::vector<uint16_t> Picture() {
    std::vector<uint16_t> px(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint16_t v = x < kW / 2 ? 0xF800 : 0x001F;
            if (x >= 20 && x < 40 && y >= 60 && y < 80) v = 0x07E0;
            px[y * kW + x] = v;
        }
    return px;
}

// Pumps the window's events until a mouse press arrives.
bool WaitForPress(Window& w, Event& press) {
    for (int i = 0; i < 300; ++i) {
        Event e;
        while (w.PollEvent(e))
            if (e.Type == EventType::MouseDown) {
                press = e;
                return true;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(RealWindow, ShowsThePictureAndMapsClicksToPicturePixels) {
    test::RealWindowSetUp setUp;
    ASSERT_TRUE(setUp.Ok()) << setUp.Error();

    std::string error;
    auto window = OpenSdlWindow({kW, kH, "QuarnWindowTest", false, ""}, error);
    ASSERT_TRUE(window) << error;
    auto pixels = Picture();
    const SurfaceView view{kW, kH, kW * 2, reinterpret_cast<uint8_t*>(pixels.data()), PixelFormat::Rgb565()};
    window->Present(view);
    test::PumpEvents(*window, 300);
    window->Present(view);

    const std::string id = test::FindWindowId("QuarnWindowTest");
    ASSERT_FALSE(id.empty());

    // The screenshot of the window shows the picture pixel for pixel.
    test::XwdImage shot;
    ASSERT_TRUE(test::ScreenshotWindow(id, shot, error)) << error;
    ASSERT_EQ(shot.Width, kW);
    ASSERT_EQ(shot.Height, kH);
    int differing = 0;
    for (int y = 0; y < kH; ++y)
        for (int xx = 0; xx < kW; ++xx) {
            differing += test::Rgb565(shot.Pixel(xx, y)) != pixels[y * kW + xx];
        }
    EXPECT_EQ(differing, 0);

    // A click lands at its picture coordinates.
    ASSERT_EQ(test::RunProcess({"xdotool", "mousemove", "--window", id, "30", "70", "click", "1"}).ExitCode, 0);
    Event press;
    ASSERT_TRUE(WaitForPress(*window, press));
    EXPECT_EQ(press.Button, MouseButton::Left);
    EXPECT_EQ(press.Mouse.X, 30);
    EXPECT_EQ(press.Mouse.Y, 70);
    EXPECT_EQ(press.Mouse.Left, 1);

    // Twice the size: the window shows the picture scaled again by itself, before the next
    // Present, and a click is mapped back to picture pixels.
    ASSERT_EQ(test::RunProcess({"xdotool", "windowsize", id, std::to_string(kW * 2), std::to_string(kH * 2)}).ExitCode, 0);
    test::PumpEvents(*window, 300);
    ASSERT_TRUE(test::ScreenshotWindow(id, shot, error)) << error;
    ASSERT_EQ(shot.Width, kW * 2);
    for (const auto& [x, y] : {std::pair{0, 0}, {60, 150}, {79, 159}, {80, 160}, {319, 239}})
        EXPECT_EQ(test::Rgb565(shot.Pixel(x, y)), pixels[y / 2 * kW + x / 2]) << x << "," << y;
    window->Present(view);
    ASSERT_EQ(test::RunProcess({"xdotool", "mousemove", "--window", id, "250", "50", "click", "1"}).ExitCode, 0);
    ASSERT_TRUE(WaitForPress(*window, press));
    EXPECT_EQ(press.Mouse.X, 125);
    EXPECT_EQ(press.Mouse.Y, 25);
}

}  // namespace
}  // namespace quarn
