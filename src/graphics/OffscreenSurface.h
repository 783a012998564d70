#pragma once
// A picture buffer of its own in a given format: the video player's current frame.
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/PixelFormat.h"

namespace quarn {

// An off-screen surface in system memory, in the display's format (video frames land here).
struct TVTOffscreenSurface {
    std::vector<uint8_t> Pixels;
    SurfaceView Desc;
};

// A zeroed surface of width x height pixels of format; width and height must be positive.
std::unique_ptr<TVTOffscreenSurface> MakeOffscreenSurface(int32_t width, int32_t height, const PixelFormat& format);

}  // namespace quarn
