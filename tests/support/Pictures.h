#pragma once
// Pictures of the tests in 8-bit colour: fixture pictures and fonts written as files, and the
// frames the player records read back.
#include <filesystem>
#include <string>
#include <string_view>

#include "media/picture/Picture.h"
#include "support/Rgb.h"

namespace quarn::test {

// The colour of pixel (x, y).
Rgb PixelAt(const Picture& picture, int x, int y);

// A 24-bit BMP of w x h pixels of one colour. Throws when it cannot be written.
void WriteSolidBmp(const std::filesystem::path& path, int w, int h, Rgb colour);

// A font package holding one font, Currier12: fixed 7 x 13 cells whose glyph g is a solid block
// of blue level g + 1, so that each glyph drawn shows which one it is. Its sheet is left beside
// it as Currier12.bmp. Throws when the package cannot be made.
void WriteBlockFontPackage(const std::filesystem::path& package);

// The name of recorded frame n (from 1) of an engine with this caption.
std::string FrameName(std::string_view caption, int n);

// A recorded frame (a 24-bit BMP). Throws when it is missing or cannot be decoded.
Picture ReadFrame(const std::filesystem::path& path);

}  // namespace quarn::test
