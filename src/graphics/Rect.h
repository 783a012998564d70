#pragma once
// The rectangle type of the drawing code.
#include <cstdint>

namespace quarn {

// A rectangle by its edges; Right and Bottom are exclusive.
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
};

}  // namespace quarn
