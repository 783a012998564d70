#pragma once
// What every render device decides the same way before it draws.
#include <cstdint>

#include "platform/RenderDevice.h"

namespace quarn {

// The largest side of a software target or texture: the same bound GL drivers commonly give, and
// one that keeps every pixel count within 32 bits.
inline constexpr int kSoftwareSizeLimit = 16384;

// A draw shows something only with a visible alpha, a non-empty destination, and a non-empty
// source rectangle lying wholly inside the texture (anything else is the caller's mistake, and
// drawing a part of it would hide that).
inline bool DrawsSomething(const RenderTexture& texture, const RenderRect& source, const RenderRect& destination,
                           uint8_t alpha) {
    return alpha > 0 && destination.W > 0 && destination.H > 0 && source.W > 0 && source.H > 0 && source.X >= 0 &&
           source.Y >= 0 && source.X <= texture.Width() - source.W && source.Y <= texture.Height() - source.H;
}

}  // namespace quarn
