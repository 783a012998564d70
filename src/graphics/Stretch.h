#pragma once
// Nearest-neighbour stretching by 16.16 stepping, clipped to the target.
#include <cstdint>

#include "graphics/PixelFormat.h"
#include "graphics/Rect.h"

namespace quarn {

enum class StretchKey : uint8_t { Opaque, Keyed };

// Draws a packed block scaled by 16.16 stepping into target; columns and rows outside target are
// stepped over (the source position still advances). Keyed leaves the target's pixel wherever the
// source pixel is 0. Shared by StretchImage, StretchSurface and the scaled sprites.
void StretchClipped(const SurfaceView& target, const uint8_t* pixels, int32_t srcPitch, int32_t x, int32_t y,
                    int32_t srcWidth, int32_t srcHeight, int32_t dstWidth, int32_t dstHeight,
                    StretchKey key = StretchKey::Opaque);

// StretchSurface into any target of the display's format (the video player draws into the work
// buffer it is given): 15 and 16 bits only, nothing read outside the surface or written outside
// the target.
void StretchSurfaceInto(const SurfaceView& target, const SurfaceView& surface, const TRect& srcRect,
                        const TRect& dstRect);

}  // namespace quarn
