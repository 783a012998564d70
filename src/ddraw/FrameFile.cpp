/*
 * Writes one frame as an uncompressed 24-bit BMP file. It builds the 54-byte little-endian header,
 * then writes the rows bottom first, each padded to a multiple of four bytes.
 */
#include "ddraw/FrameFile.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace quarn {

namespace {

// Low byte first, as BMP fields are stored.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

bool WriteFrameFile(const std::string& path, int width, int height, const uint8_t* rows) {
    // Rows round up to four bytes: width 5 gives 15, then 16.
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t imageBytes = stride * uint32_t(height);
    std::vector<uint8_t> header;
    header.push_back('B');
    header.push_back('M');
    // 54 is the 14-byte file header plus the 40-byte info header.
    Put32(header, 54 + imageBytes);
    Put32(header, 0);
    Put32(header, 54);
    Put32(header, 40);
    Put32(header, uint32_t(width));
    Put32(header, uint32_t(height));
    Put16(header, 1);
    Put16(header, 24);
    // 2835 pixels per metre is about 72 dpi.
    for (uint32_t v : {0u, imageBytes, 2835u, 2835u, 0u, 0u}) Put32(header, v);

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return false;
    bool ok = std::fwrite(header.data(), 1, header.size(), file.get()) == header.size();
    // The padding bytes stay zero, since each copy fills only width * 3 bytes.
    std::vector<uint8_t> line(stride, 0);
    // A positive height means the file stores the bottom row first.
    for (int y = height - 1; ok && y >= 0; --y) {
        std::copy_n(rows + static_cast<size_t>(y) * width * 3, static_cast<size_t>(width) * 3, line.begin());
        ok = std::fwrite(line.data(), 1, stride, file.get()) == stride;
    }
    // Buffered write errors may surface only at close; release keeps the pointer from closing the
    // file twice.
    return std::fclose(file.release()) == 0 && ok;
}

}  // namespace quarn
