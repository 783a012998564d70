#pragma once
// Texture blocks of the scene: 256 x 256 texels of 16 bits in the frame buffer's format (plus the
// spare texels of kTexturePadding), made from pictures and raw package entries. A picture of
// another size lands in the top-left corner of a zeroed block; what lies beyond 256 is cut off.
#include <cstdint>
#include <string>
#include <vector>

#include "soft3d/Span.h"

namespace quarn {

struct Picture;
struct TVTResourceEntry;

namespace soft3d {

// A block, or none (empty).
using TTextureBlock = std::vector<uint16_t>;

// A block of zero texels.
TTextureBlock ZeroTextureBlock();

// A picture converted row by row with the row converter of 15 or 16 bits (any other depth gives
// none); with convert555, texels converted at 16 bits are then turned into 5-5-5.
TTextureBlock TextureFromPicture(const Picture& picture, int32_t bitsPerPixel, bool convert555);
// A package entry: pictures (kinds 1 and 2) as above; raw entries (kinds 3 to 5) are Width x Height
// 5-6-5 texels copied as stored (converted to 5-5-5 with convert555). An entry whose data is
// shorter than its size gives none.
TTextureBlock TextureFromEntry(const TVTResourceEntry& entry, int32_t bitsPerPixel, bool convert555);
// A picture file: a name containing ".BMP" (in upper case) is a bitmap, one containing ".JPG" a
// JPEG; any other name, a missing file and a picture that cannot be decoded give none. The name is
// script data (Windows-1250).
TTextureBlock TextureFromFile(const std::string& name, int32_t bitsPerPixel, bool convert555);

}  // namespace soft3d
}  // namespace quarn
