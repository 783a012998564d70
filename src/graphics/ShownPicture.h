#pragma once
// A copy of the picture a window shows, so that a frame whose picture is the same is not
// presented again (presenting is the dear part of a frame that changes nothing).
#include <cstdint>
#include <vector>

#include "graphics/PixelFormat.h"

namespace quarn {

class ShownPicture {
public:
    // True when picture has the kept picture's size, format and every pixel.
    bool Same(const SurfaceView& picture) const;
    // Keeps a copy of picture as the one shown.
    void Keep(const SurfaceView& picture);
    // Nothing is known to be shown (the window was uncovered, resized or switched).
    void Forget() { known_ = false; }

private:
    bool known_ = false;
    int width_ = 0, height_ = 0;
    PixelFormat format_ = PixelFormat::Rgb565();
    std::vector<uint8_t> pixels_;  // packed rows
};

}  // namespace quarn
