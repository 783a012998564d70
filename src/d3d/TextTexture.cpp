/*
 * Opens the system font with the engine's family and cell height on each call, and renders the
 * text's glyph coverage over the colour's red, green and blue.
 */
#include "d3d/TextTexture.h"

#include "platform/SystemFont.h"

namespace quarn {

bool RenderTextPixels(const std::string& utf8, uint32_t color, AlphaPicture& out, std::string& error) {
    SystemFontSpec spec;
    spec.Family = kTextFontFamily;
    spec.CellHeight = kTextCellHeight;
    auto font = SystemFont::Open(spec, error);
    if (!font) return false;
    // The top byte of color is dropped, so only the glyph coverage sets alpha.
    out = font->RenderCoverage(utf8, uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color));
    return true;
}

}  // namespace quarn
