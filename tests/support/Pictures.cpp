/*
 * Reads pixels of pictures stored blue, green, red and writes solid BMP fixtures. Builds a
 * one-font package by writing a glyph sheet and passing it to the pack tool, and names and loads
 * the BMP frames a player records.
 */
#include "support/Pictures.h"

#include <cstdio>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "pack/PackTool.h"

namespace quarn::test {

Rgb PixelAt(const Picture& picture, int x, int y) {
    const uint8_t* p = picture.Row(y) + x * 3;
    return {p[2], p[1], p[0]};
}

void WriteSolidBmp(const std::filesystem::path& path, int w, int h, Rgb colour) {
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * 3);
    for (size_t i = 0; i < rows.size(); i += 3) rows[i] = colour.B, rows[i + 1] = colour.G, rows[i + 2] = colour.R;
    if (!WriteBmp24(path.string(), w, h, rows.data())) throw std::runtime_error("cannot write " + path.string());
}

void WriteBlockFontPackage(const std::filesystem::path& package) {
    // 96 cells of 7 x 13 sit side by side in one sheet of 672 x 13 pixels.
    constexpr int kCells = 96, kCellWidth = 7, kHeight = 13;
    std::vector<uint8_t> sheet(size_t(kCells) * kCellWidth * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kCells * kCellWidth; ++x)
            sheet[(size_t(y) * kCells * kCellWidth + x) * 3] = uint8_t((x / kCellWidth + 1) << 3);
    // The sheet is written in the package's folder and left there after packing.
    const std::filesystem::path bmp = package.parent_path() / "Currier12.bmp";
    if (!WriteBmp24(bmp.string(), kCells * kCellWidth, kHeight, sheet.data()))
        throw std::runtime_error("cannot write " + bmp.string());
    std::ostringstream out, err;
    // The create command gets the package path and a name=file pair; the tool's error stream goes
    // into the exception.
    if (RunPackTool({"create", package.string(), "Currier12=" + bmp.string()}, out, err) != 0)
        throw std::runtime_error("cannot make the font package: " + err.str());
}

std::string FrameName(std::string_view caption, int n) {
    char number[16];
    std::snprintf(number, sizeof number, "%06d", n);
    return std::string(caption) + number + ".bmp";
}

Picture ReadFrame(const std::filesystem::path& path) { return LoadPictureFile(path.string(), PictureKind::Bmp); }

}  // namespace quarn::test
