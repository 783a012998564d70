#pragma once
// Limits every picture decoder applies before it allocates, so that a few damaged bytes cannot ask
// for gigabytes.
#include <cstdint>

namespace quarn {

inline constexpr int kMaxPictureSide = 32767;
inline constexpr int64_t kMaxPicturePixels = int64_t(1) << 26;  // 64 million pixels, 192 MB decoded

}  // namespace quarn
