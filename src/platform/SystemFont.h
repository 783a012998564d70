#pragma once
// System text: a fontconfig match of a family name and FreeType rendering into any pixel buffer.
#include <memory>
#include <string>

#include "platform/AlphaPicture.h"
#include "graphics/PixelFormat.h"

namespace quarn {

struct SystemFontSpec {
    std::string Family = "MS Sans Serif";  // matched by fontconfig, which substitutes a face
    int Points = 8;
    int PixelsPerInch = 96;
    bool Bold = false;
    // When above 0, the size instead of Points: the character cell's height in pixels (ascent
    // plus descent, as the old font requests gave it), which is then the line height.
    int CellHeight = 0;
};

class SystemFont {
public:
    // Null with error set when no face can be found or loaded.
    static std::unique_ptr<SystemFont> Open(const SystemFontSpec& spec, std::string& error);
    ~SystemFont();
    SystemFont(const SystemFont&) = delete;
    SystemFont& operator=(const SystemFont&) = delete;

    // Size of the text's box: advance width and line height, in pixels. Text is UTF-8.
    void Measure(const std::string& text, int& width, int& height) const;
    // Draws text with its box's top-left at (x, y), in colour r, g, b, over a transparent
    // background (anti-aliased edges blend into what is there). Clipped to the target.
    void Draw(const SurfaceView& target, int x, int y, uint8_t r, uint8_t g, uint8_t b,
              const std::string& text) const;

    // One line of text for a texture: Measure's width x height, every pixel in colour r, g, b with
    // the glyphs' coverage as its alpha (0 between and around them). Empty text gives width 0.
    AlphaPicture RenderCoverage(const std::string& text, uint8_t r, uint8_t g, uint8_t b) const;


private:
    struct Impl;
    explicit SystemFont(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace quarn
