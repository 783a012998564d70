/*
 * Builds 256 x 256 texture blocks from pictures. Each picture row passes through the 15- or 16-bit
 * row converter into a zeroed, padded block, and a 16-bit block can then be turned into 5-5-5 as a
 * whole.
 */
#include "soft3d/Texture.h"

#include <algorithm>

#include "graphics/RowConverters.h"
#include "media/picture/Picture.h"

namespace quarn::soft3d {

// Converts only the kTextureTexels texels, given as a byte count (two bytes each), so the padding
// is left as it was.
void To555(TTextureBlock& block) { Convert565To555(reinterpret_cast<uint8_t*>(block.data()), kTextureTexels * 2); }

TTextureBlock ZeroTextureBlock() { return TTextureBlock(kTextureTexels + kTexturePadding, 0); }

TTextureBlock TextureFromPicture(const Picture& picture, int32_t bitsPerPixel, bool convert555) {
    // Any other depth yields an empty block, which stands for no texture.
    if (bitsPerPixel != 15 && bitsPerPixel != 16) return {};
    const auto convert = bitsPerPixel == 15 ? &RowBgrTo555 : &RowBgrTo565;
    TTextureBlock block = ZeroTextureBlock();
    const int32_t width = std::min(picture.Width, kTextureSide);
    const int32_t height = std::min(picture.Height, kTextureSide);
    // Rows past height and columns past width keep the zero texels of ZeroTextureBlock.
    for (int32_t row = 0; row < height; ++row)
        convert(width, 0, reinterpret_cast<uint8_t*>(block.data() + row * kTextureSide), picture.Row(row));
    // A 15-bit block is already 5-5-5, so only the 16-bit one is converted.
    if (convert555 && bitsPerPixel == 16) To555(block);
    return block;
}

}  // namespace quarn::soft3d
