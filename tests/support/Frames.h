#pragma once
// Pictures of the tests in 8-bit colour: solid fixture pictures written as BMP files, and the
// frames the player records read back.
#include <filesystem>
#include <string>
#include <string_view>

#include "media/Picture.h"
#include "support/Rgb.h"

namespace quarn::test {

// The colour of pixel (x, y).
Rgb PixelAt(const Picture& picture, int x, int y);

// A 24-bit BMP of w x h pixels of one colour. Throws when it cannot be written.
void WriteSolidBmp(const std::filesystem::path& path, int w, int h, Rgb colour);

// The name of recorded frame n (from 1) of an engine with this caption.
std::string FrameName(std::string_view caption, int n);

// A recorded frame (a 24-bit BMP). Throws when it is missing or cannot be decoded.
Picture ReadFrame(const std::filesystem::path& path);

}  // namespace quarn::test
