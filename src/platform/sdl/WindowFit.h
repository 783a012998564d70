#pragma once
// Where a window starts on its screen: the picture times the largest scale, up to the one asked
// for, whose window fits the usable part of the display with its frame, centred there.
#include <string>

namespace quarn {

struct ScreenRect {
    int X = 0, Y = 0, W = 0, H = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The window manager's frame around the client area; all 0 without one (or before it is known).
struct FrameBorders {
    int Top = 0, Left = 0, Bottom = 0, Right = 0;
    bool operator==(const FrameBorders&) const = default;
};

struct WindowFit {
    int Scale = 1;
    ScreenRect Client;  // the client area on the screen
    std::string Reason;  // which scale was taken and why, for the debug output
};

// Scale 1 is taken even when it does not fit; such a window is put at the usable area's top left
// (frame included), so that its caption and its top-left corner stay reachable.
WindowFit FitWindow(int width, int height, int requestedScale, const FrameBorders& frame, const ScreenRect& usable);

}  // namespace quarn
