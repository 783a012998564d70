#pragma once
// The message box that the player draws itself, as a screen under a private X server should show
// it: the painter's own drawing over a picture of one colour, compared with a window's screenshot.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/MessageBoxPainter.h"

namespace quarn::test {

struct MessageBoxScreen {
    int Width = 0;
    int Height = 0;
    std::vector<uint16_t> Pixels;  // 5-6-5, rows top first
    MessageBoxLayout Layout;
};

// The box of message over a width x height picture of the pixel value ground in format, drawn in
// that format as the player draws it. Empty pixels when no painter can be opened.
MessageBoxScreen DrawnMessageBox(const Message& message, int width, int height, const PixelFormat& format,
                                 uint32_t ground);

// Pixels of the window's screenshot that differ from the expected screen (compared in 5-6-5); -1
// when no screenshot of that size could be taken.
int DifferingPixels(const std::string& windowId, const MessageBoxScreen& expected);

// Polls the window until it shows the expected screen (a player draws on its own clock, a window
// manager maps in its own time), for up to 15 seconds; the last count of differing pixels.
int AwaitMessageBoxScreen(const std::string& windowId, const MessageBoxScreen& expected);

}  // namespace quarn::test
