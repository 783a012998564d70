#pragma once
// A private X server for real-window tests: Xvfb on a free display number, DISPLAY pointing at it
// while the session lives. Tests fail (never skip) when it cannot start.
#include <cstdint>
#include <functional>
#include <memory>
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
    const std::string& Error() const { return error_; }
    const std::string& Display() const { return display_; }

private:
    std::unique_ptr<ChildProcess> server_;
    std::string display_;
    std::string oldDisplay_;
    bool hadDisplay_ = false;
    std::string error_;
};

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

// The id of the first window with this caption, looked for during some seconds while stillWaiting
// holds (a program that has ended will show no window). Empty when none appeared.
std::string FindWindowId(const std::string& caption, const std::function<bool()>& stillWaiting = [] { return true; });

}  // namespace quarn::test
