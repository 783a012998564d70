#pragma once
#include <cstdint>
#include <vector>

namespace quarn {

// Width x Height pixels as 0xAARRGGBB words with straight alpha, rows top first: what textures
// are made from.
struct ArgbImage {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;
};

}  // namespace quarn
