/*
 * Reads pixels of pictures stored blue, green, red, writes solid 24-bit BMP fixtures through
 * WriteBmp24, and names and loads the numbered BMP frames a player records.
 */
#include "support/Frames.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace quarn::test {

Rgb PixelAt(const Picture& picture, int x, int y) {
    const uint8_t* p = picture.Row(y) + x * 3;
    // Pictures store blue, green, red, so the bytes are reversed into Rgb order.
    return {p[2], p[1], p[0]};
}

void WriteSolidBmp(const std::filesystem::path& path, int w, int h, Rgb colour) {
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * 3);
    for (size_t i = 0; i < rows.size(); i += 3) rows[i] = colour.B, rows[i + 1] = colour.G, rows[i + 2] = colour.R;
    if (!WriteBmp24(path.string(), w, h, rows.data())) throw std::runtime_error("cannot write " + path.string());
}

std::string FrameName(std::string_view caption, int n) {
    char number[16];
    // Six zero-padded digits: caption shot with n 12 gives shot000012.bmp.
    std::snprintf(number, sizeof number, "%06d", n);
    return std::string(caption) + number + ".bmp";
}

Picture ReadFrame(const std::filesystem::path& path) { return LoadPictureFile(path.string(), PictureKind::Bmp); }

}  // namespace quarn::test
