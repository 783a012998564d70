#pragma once
// Saving one recorded frame: rows of blue-green-red bytes to a 24-bit BMP file.
#include <cstdint>
#include <string>

namespace quarn {

// rows: height rows of width * 3 bytes, top row first. False when the file cannot be written.
bool WriteFrameFile(const std::string& path, int width, int height, const uint8_t* rows);

}  // namespace quarn
