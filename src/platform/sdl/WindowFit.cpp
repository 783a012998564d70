#include "platform/sdl/WindowFit.h"

#include <algorithm>
#include <cstdint>

namespace quarn {
namespace {

// The client's offset along one axis: centred with its frame, or at the start when too large.
int Place(int start, int room, int client, int before, int after) {
    const int outer = client + before + after;
    return start + std::max(0, (room - outer) / 2) + before;
}

std::string Size(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

}  // namespace

WindowFit FitWindow(int width, int height, int requestedScale, const FrameBorders& frame, const ScreenRect& usable) {
    const int frameW = frame.Left + frame.Right, frameH = frame.Top + frame.Bottom;
    auto fits = [&](int scale) {
        return int64_t(width) * scale + frameW <= usable.W && int64_t(height) * scale + frameH <= usable.H;
    };
    WindowFit fit;
    const int requested = std::max(1, requestedScale);
    fit.Scale = requested;
    while (fit.Scale > 1 && !fits(fit.Scale)) --fit.Scale;
    const int w = width * fit.Scale, h = height * fit.Scale;
    fit.Client = {Place(usable.X, usable.W, w, frame.Left, frame.Right),
                  Place(usable.Y, usable.H, h, frame.Top, frame.Bottom), w, h};

    // "scale 1 instead of 2: 1280 x 960 is larger than the usable screen 1024 x 768 with a frame of 2 x 2"
    fit.Reason = "scale " + std::to_string(fit.Scale) +
                 (fit.Scale == requested ? "" : " instead of " + std::to_string(requested)) + ": " +
                 Size(width * requested, height * requested) + (fits(requested) ? " fits" : " is larger than") +
                 " the usable screen " + Size(usable.W, usable.H) + " with a frame of " + Size(frameW, frameH);
    return fit;
}

}  // namespace quarn
