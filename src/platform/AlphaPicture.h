#pragma once
// Pictures that carry their own alpha, PNG and TGA, for the accelerated engine's textures. BMP and
// JPEG pictures have decoders of their own in src/media and are refused here.
#include <cstdint>
#include <string>
#include <vector>

namespace quarn {

// 0xAARRGGBB words with straight (not premultiplied) alpha, rows top first. A picture without
// alpha is opaque; one with a transparent palette entry or colour has alpha 0 there.
struct AlphaPicture {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;
};

// A PNG is known by its content, a TGA (which has no signature) by the extension ".tga" in any
// letter case. False with the decoder's reason in error for anything else or a damaged file.
bool LoadAlphaPicture(const std::string& path, AlphaPicture& picture, std::string& error);

}  // namespace quarn
