/*
 * Renders the expected message box off screen with MessageBoxPainter into a buffer of the given
 * pixel format, then reduces it to 5-6-5 values. DifferingPixels compares a window screenshot with
 * that screen. DrawnMessageBox comes first, and AwaitMessageBoxScreen repeats DifferingPixels
 * until it reaches zero or 15 seconds pass.
 */
#include "support/MessageBoxScreen.h"

#include <chrono>
#include <thread>

#include "support/Rgb.h"
#include "support/XvfbSession.h"

namespace quarn::test {

MessageBoxScreen DrawnMessageBox(const Message& message, int width, int height, const PixelFormat& format,
                                 uint32_t ground) {
    MessageBoxScreen screen{width, height, {}, {}};
    std::string error;
    auto painter = MessageBoxPainter::Open(error);
    // With no painter the screen keeps empty Pixels and a default Layout.
    if (!painter) return screen;
    std::vector<uint8_t> pixels(size_t(width) * height * format.BytesPerPixel);
    const SurfaceView view{width, height, width * format.BytesPerPixel, pixels.data(), format};
    // The whole buffer is filled with ground before painting, since the box is drawn over it.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) view.Set(x, y, ground);
    screen.Layout = painter->Layout(message, width, height);
    painter->Paint(view, message, screen.Layout);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgb c;
            format.ToRgb(view.Get(x, y), c.R, c.G, c.B);
            // Stored in 5-6-5 so the comparison with the screenshot is done at that precision.
            screen.Pixels.push_back(Rgb565(c));
        }
    return screen;
}

int DifferingPixels(const std::string& windowId, const MessageBoxScreen& expected) {
    XwdImage shot;
    std::string error;
    // A failed screenshot or one of another size gives -1, which also keeps the loop from indexing
    // past expected.Pixels.
    if (!ScreenshotWindow(windowId, shot, error) || shot.Width != expected.Width || shot.Height != expected.Height)
        return -1;
    int differing = 0;
    for (int y = 0; y < shot.Height; ++y)
        for (int x = 0; x < shot.Width; ++x)
            differing += Rgb565(shot.Pixel(x, y)) != expected.Pixels[size_t(y) * expected.Width + x];
    return differing;
}

int AwaitMessageBoxScreen(const std::string& windowId, const MessageBoxScreen& expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    int seen = DifferingPixels(windowId, expected);
    // A -1 result is also retried, since only 0 ends the wait early.
    while (seen != 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        seen = DifferingPixels(windowId, expected);
    }
    return seen;
}

}  // namespace quarn::test
