#pragma once
// A private X server for real-window tests: Xvfb on a free display number, DISPLAY pointing at it
// while the session lives. Tests fail (never skip) when it cannot start.
#include <sys/types.h>

#include <cstdint>

#include <string>
#include <vector>

namespace quarn::test {

class XvfbSession {
public:
    XvfbSession(int width = 800, int height = 600);
    ~XvfbSession();
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    bool Ok() const { return pid_ > 0; }
    const std::string& Error() const { return error_; }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string oldDisplay_;
    bool hadDisplay_ = false;
    std::string error_;
};

// Runs a program (no shell) with DISPLAY set, returns its exit code and what it printed.
int RunProgram(const std::vector<std::string>& args, std::string* output = nullptr);

// A window dump made by xwd, read into 8-bit R, G, B per pixel.
struct XwdImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Rgb;
    void Pixel(int x, int y, uint8_t& r, uint8_t& g, uint8_t& b) const {
        const uint8_t* p = &Rgb[(static_cast<size_t>(y) * Width + x) * 3];
        r = p[0], g = p[1], b = p[2];
    }
};
// Parses an XWD file (TrueColor, 24 or 32 bits per pixel). False with error set otherwise.
bool ReadXwd(const std::string& path, XwdImage& image, std::string& error);

// A screenshot of one window (xwd -id) in the current folder, read back.
bool ScreenshotWindow(const std::string& windowId, XwdImage& image, std::string& error);

// The id of the first window with this caption; waits until one exists (xdotool search --sync).
std::string FindWindowId(const std::string& caption);

// 5-6-5 of an 8-bit colour: screens are compared at the precision of the pictures, since
// renderers widen 5-6-5 green 63 to 252 or 254.
inline uint16_t Rgb565(uint8_t r, uint8_t g, uint8_t b) { return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); }

}  // namespace quarn::test
