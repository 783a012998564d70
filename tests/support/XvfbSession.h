#pragma once
// A private X server for real-window tests: Xvfb on a free display number, DISPLAY pointing at it
// while the session lives. Tests fail (never skip) when it cannot start.
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/Rgb.h"

namespace quarn::test {

class XvfbSession {
public:
    XvfbSession(int width = 800, int height = 600);
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    bool Ok() const { return server_ != nullptr; }
    // Starts a small window manager (evilwm) on the server, for tests of what only a window
    // manager does, such as fullscreen; ended with the session. False with Error() set when it
    // does not come up.
    bool StartWindowManager();
    const std::string& Error() const { return error_; }
    const std::string& Display() const { return display_; }

private:
    std::unique_ptr<ChildProcess> server_;
    std::unique_ptr<ChildProcess> windowManager_;
    std::string display_;
    std::string oldDisplay_;
    bool hadDisplay_ = false;
    std::string error_;
};

// A window's place and size as the X server tells it (xdotool getwindowgeometry): the client area
// on the screen; all 0 when unknown.
struct WindowGeometry {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const WindowGeometry&) const = default;
    // Wholly on a screen of this size.
    bool Inside(int screenWidth, int screenHeight) const {
        return X >= 0 && Y >= 0 && X + Width <= screenWidth && Y + Height <= screenHeight;
    }
};
std::ostream& operator<<(std::ostream& out, const WindowGeometry& g);
WindowGeometry GetWindowGeometry(const std::string& windowId);
// Polls the window's geometry until done holds (window managers act in their own time); the last
// geometry seen.
WindowGeometry AwaitWindowGeometry(const std::string& windowId, const std::function<bool(const WindowGeometry&)>& done);
// Polls until the window has exactly this size.
WindowGeometry AwaitWindowSize(const std::string& windowId, int width, int height);

// A window dump made by xwd, read into 8-bit R, G, B per pixel.
struct XwdImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;  // R, G, B per pixel, rows top first
    Rgb Pixel(int x, int y) const {
        const uint8_t* p = &Pixels[(static_cast<size_t>(y) * Width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};
// Parses an XWD file (TrueColor, 24 or 32 bits per pixel). False with error set otherwise.
bool ReadXwd(const std::string& path, XwdImage& image, std::string& error);

// A screenshot of one window (xwd -id) in the current folder, read back.
bool ScreenshotWindow(const std::string& windowId, XwdImage& image, std::string& error);

// The window's pixel at (x, y) as 5-6-5 (Rgb565), or -1 when no screenshot could be read.
int ScreenPixel565(const std::string& windowId, int x, int y);
// Polls the screen until the pixel shows the value (a player draws on its own clock); the last
// value seen.
int AwaitScreenPixel565(const std::string& windowId, int x, int y, int expected);

// The id of the first shown window with this caption, looked for during some seconds while
// stillWaiting holds (a program that has ended will show no window). Empty when none appeared.
std::string FindWindowId(const std::string& caption, const std::function<bool()>& stillWaiting = [] { return true; });

}  // namespace quarn::test
