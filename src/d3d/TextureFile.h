#pragma once
// Pictures for the accelerated engine's textures: BMP and JPEG through the project's decoders
// (opaque), PNG and TGA with their alpha.
#include <string>

#include "platform/AlphaPicture.h"

namespace quarn {

// Loads the picture file named by the script (Windows-1250, found through ResolveScriptPath).
// False with error set (the decoder's reason) when it is missing, damaged or of another kind.
bool LoadTexturePicture(const std::string& fileName, AlphaPicture& image, std::string& error);

// Pure opaque black (0xFF000000) becomes fully transparent; every other pixel stays.
void ApplyColorKey(AlphaPicture& image, uint32_t colorKey);

}  // namespace quarn
