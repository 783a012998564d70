/*
 * Runs a private Xvfb server for window tests and reads what it shows. XvfbSession picks a free
 * display number, starts the server, waits for its socket and points DISPLAY at it until it is
 * destroyed. StartWindowManager adds evilwm on that display. The free functions run the xwd,
 * xdotool and xprop tools, which find the server through DISPLAY. They parse the tools' output and
 * poll until a window shows an expected pixel, size or name.
 */
#include "support/XvfbSession.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "support/Files.h"

namespace quarn::test {
namespace {

bool Exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

// Reads four bytes at off as a big-endian number, the way XWD headers store their fields. The
// caller ensures that off + 4 fits.
uint32_t Be32(const std::vector<uint8_t>& d, size_t off) {
    return uint32_t(d[off]) << 24 | uint32_t(d[off + 1]) << 16 | uint32_t(d[off + 2]) << 8 | d[off + 3];
}

// Counts the zero bits below a mask, so (v & mask) >> Shift(mask) moves a channel down to bit 0:
// 0xFF00 gives 8. A zero mask gives 0.
int Shift(uint32_t mask) {
    int s = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++s;
    return s;
}

}  // namespace

XvfbSession::XvfbSession(int width, int height) {
    // The first number falls between 90 and 489 according to the process id, so tests running side
    // by side mostly try different displays. A socket or lock file marks a number as taken.
    int n = 90 + static_cast<int>(::getpid() % 400);
    for (int tries = 0; tries < 200; ++tries, ++n) {
        if (Exists("/tmp/.X11-unix/X" + std::to_string(n)) || Exists("/tmp/.X" + std::to_string(n) + "-lock")) continue;
        display_ = ":" + std::to_string(n);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        auto server = std::make_unique<ChildProcess>(
            std::vector<std::string>{"Xvfb", display_, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"});
        if (!server->Started()) {
            error_ = "cannot start Xvfb (is the xvfb package installed?): " + server->StartError();
            return;
        }
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        // Waits up to about 5 seconds for the server's socket and stops early if the server exits.
        for (int i = 0; i < 500 && !Exists(socket) && server->Running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // On continue, server goes out of scope, so a server still running is stopped before the
        // next number is tried.
        if (!server->Running() || !Exists(socket)) continue;  // display taken meanwhile: try the next number
        server_ = std::move(server);
        // The earlier DISPLAY is kept so the destructor can restore it, or remove the variable if
        // there was none.
        if (const char* old = std::getenv("DISPLAY")) hadDisplay_ = true, oldDisplay_ = old;
        ::setenv("DISPLAY", display_.c_str(), 1);
        return;
    }
    error_ = "no free display number for Xvfb";
}

bool XvfbSession::StartWindowManager() {
    if (!Ok()) return false;
    // evilwm wants a core font for its own labels; "fixed" is the one every X server has.
    windowManager_ = std::make_unique<ChildProcess>(std::vector<std::string>{"evilwm", "-fn", "fixed"});
    if (!windowManager_->Started()) {
        error_ = "cannot start evilwm (is the evilwm package installed?): " + windowManager_->StartError();
        return false;
    }
    // It is up once it has announced itself on the root window.
    for (int i = 0; i < 200 && windowManager_->Running(); ++i) {
        // Up to 200 checks 50 ms apart, about 10 seconds, ending early if evilwm exits.
        const RunResult check = RunProcess({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
        if (check.ExitCode == 0 && check.Out.find("window id") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error_ = "evilwm did not come up: " + windowManager_->Err();
    return false;
}

XvfbSession::~XvfbSession() {
    // The window manager goes before the server it is a client of, and DISPLAY is restored last.
    windowManager_.reset();
    server_.reset();
    if (hadDisplay_)
        ::setenv("DISPLAY", oldDisplay_.c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}

bool ReadXwd(const std::string& path, XwdImage& image, std::string& error) {
    Bytes d;
    try {
        d = ReadBytes(path);
    } catch (const std::runtime_error& e) {
        error = e.what();
        return false;
    }
    // 100 bytes covers every header field read below, the highest being ncolors at offset 76.
    if (d.size() < 100) {
        error = "XWD file too short";
        return false;
    }
    const uint32_t headerSize = Be32(d, 0), version = Be32(d, 4), format = Be32(d, 8);
    const uint32_t width = Be32(d, 16), height = Be32(d, 20), byteOrder = Be32(d, 28);
    const uint32_t bpp = Be32(d, 44), bytesPerLine = Be32(d, 48);
    const uint32_t redMask = Be32(d, 56), greenMask = Be32(d, 60), blueMask = Be32(d, 64);
    const uint32_t ncolors = Be32(d, 76);
    if (version != 7 || format != 2 || (bpp != 24 && bpp != 32)) {
        error = "unsupported XWD layout";
        return false;
    }
    // Pixels follow the header and a colour map of 12 bytes per entry.
    const size_t data = size_t(headerSize) + size_t(ncolors) * 12;
    if (data + size_t(bytesPerLine) * height > d.size()) {
        error = "XWD file truncated";
        return false;
    }
    image.Width = static_cast<int>(width);
    image.Height = static_cast<int>(height);
    image.Pixels.resize(size_t(width) * height * 3);
    const int bytes = static_cast<int>(bpp / 8);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = &d[data + size_t(y) * bytesPerLine + size_t(x) * bytes];
            uint32_t v = 0;
            // byteOrder 0 puts the least significant byte first: bytes 11 22 33 give v = 0x332211,
            // and the other order gives 0x112233.
            for (int k = 0; k < bytes; ++k) v |= uint32_t(p[k]) << (byteOrder == 0 ? 8 * k : 8 * (bytes - 1 - k));
            uint8_t* o = &image.Pixels[(size_t(y) * width + x) * 3];
            // Output is R, G, B. With redMask 0xFF0000 and v 0x336699, red is 0x33.
            o[0] = uint8_t((v & redMask) >> Shift(redMask));
            o[1] = uint8_t((v & greenMask) >> Shift(greenMask));
            o[2] = uint8_t((v & blueMask) >> Shift(blueMask));
        }
    return true;
}

bool ScreenshotWindow(const std::string& windowId, XwdImage& image, std::string& error) {
    // The dump goes to shot.xwd in the current folder and replaces any earlier one.
    const RunResult shot = RunProcess({"xwd", "-silent", "-id", windowId, "-out", "shot.xwd"});
    if (shot.ExitCode != 0) {
        error = "xwd could not take a screenshot of window " + windowId + " (" + shot.Ending() + "): " + shot.Err;
        return false;
    }
    return ReadXwd("shot.xwd", image, error);
}

int ScreenPixel565(const std::string& windowId, int x, int y) {
    XwdImage shot;
    std::string error;
    // -1 stands for no answer, which no 565 colour (0 to 65535) can be.
    if (!ScreenshotWindow(windowId, shot, error) || x >= shot.Width || y >= shot.Height) return -1;
    return Rgb565(shot.Pixel(x, y));
}

int AwaitScreenPixel565(const std::string& windowId, int x, int y, int expected) {
    // By the clock, not by tries: under a loaded machine a sanitizer build of the player may take
    // seconds to map its window and draw, and each try takes a screenshot.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // One try comes before the loop. The last value seen is returned whether or not it matches
    // expected.
    int seen = ScreenPixel565(windowId, x, y);
    while (seen != expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        seen = ScreenPixel565(windowId, x, y);
    }
    return seen;
}

std::ostream& operator<<(std::ostream& out, const WindowGeometry& g) {
    return out << g.Width << " x " << g.Height << " at (" << g.X << ", " << g.Y << ")";
}

WindowGeometry GetWindowGeometry(const std::string& windowId) {
    const RunResult r = RunProcess({"xdotool", "getwindowgeometry", "--shell", windowId});
    WindowGeometry g;
    // A failed run or a missing key gives zeros. In value, key.size() + 2 skips the newline and
    // the '='.
    if (r.ExitCode != 0) return g;
    auto value = [&](const std::string& key) {
        const size_t at = r.Out.find("\n" + key + "=");
        return at == std::string::npos ? 0 : std::atoi(r.Out.c_str() + at + key.size() + 2);
    };
    g.X = value("X");
    g.Y = value("Y");
    g.Width = value("WIDTH");
    g.Height = value("HEIGHT");
    return g;
}

WindowGeometry AwaitWindowGeometry(const std::string& windowId, const std::function<bool(const WindowGeometry&)>& done) {
    WindowGeometry seen;
    // Up to 100 tries 50 ms apart. The last geometry is returned even when done never held.
    for (int i = 0; i < 100; ++i) {
        seen = GetWindowGeometry(windowId);
        if (done(seen)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return seen;
}

WindowGeometry AwaitWindowSize(const std::string& windowId, int width, int height) {
    return AwaitWindowGeometry(windowId, [&](const WindowGeometry& g) { return g.Width == width && g.Height == height; });
}

std::string FindWindowId(const std::string& caption, const std::function<bool()>& stillWaiting) {
    // Stops early once stillWaiting returns false. It returns the first id that xdotool lists, or
    // an empty string.
    for (int i = 0; i < 200 && stillWaiting(); ++i) {
        const RunResult search = RunProcess({"xdotool", "search", "--onlyvisible", "--name", caption});
        if (search.ExitCode == 0 && !search.Out.empty()) return search.Out.substr(0, search.Out.find('\n'));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return {};
}

}  // namespace quarn::test
