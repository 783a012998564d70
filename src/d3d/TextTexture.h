#pragma once
// The engine's line of text as texture pixels: the font of the face name "MS Sans Seriff" (which
// fontconfig replaces with an installed face) at a cell height of 16 pixels, the glyphs' coverage
// as alpha over the text's colour.
#include <cstdint>
#include <string>

#include "platform/AlphaPicture.h"

namespace quarn {


inline constexpr const char* kTextFontFamily = "MS Sans Seriff";
inline constexpr int kTextCellHeight = 16;

// The text (UTF-8) in the colour's red, green and blue. False with error set when no face loads.
bool RenderTextPixels(const std::string& utf8, uint32_t color, AlphaPicture& out, std::string& error);

}  // namespace quarn
