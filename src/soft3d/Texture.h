#pragma once
// Texture blocks of the scene: 256 x 256 texels of 16 bits in the frame buffer's format (plus the
// spare texels of kTexturePadding), made from pictures (ObjectFiles.h reads them). A picture of
// another size lands in the top-left corner of a zeroed block; what lies beyond 256 is cut off.
#include <cstdint>
#include <vector>

#include "soft3d/Span.h"

namespace quarn {

struct Picture;

namespace soft3d {

// A block, or none (empty).
using TTextureBlock = std::vector<uint16_t>;

// A block of zero texels.
TTextureBlock ZeroTextureBlock();

// A picture converted row by row with the row converter of 15 or 16 bits (any other depth gives
// none); with convert555, texels converted at 16 bits are then turned into 5-5-5.
TTextureBlock TextureFromPicture(const Picture& picture, int32_t bitsPerPixel, bool convert555);
// A whole block's 5-6-5 texels turned into 5-5-5.
void To555(TTextureBlock& block);

}  // namespace soft3d
}  // namespace quarn
