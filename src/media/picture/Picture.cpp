/*
 * Reads a picture file into memory and passes it to the BMP or JPEG decoder. Also writes 24-bit
 * pictures back out as uncompressed bottom-up BMP files. The writer takes top-first rows without
 * padding and emits a 54-byte header, then padded rows with the bottom row first.
 */
#include "media/picture/Picture.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/ReadOnlyFile.h"

namespace quarn {
namespace {

void PutLe(uint8_t* p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

Picture LoadPictureFile(const std::string& path, PictureKind kind) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path, path);
    return kind == PictureKind::Bmp ? DecodeBmp(bytes.data(), bytes.size()) : DecodeJpeg(bytes.data(), bytes.size());
}

bool WriteBmp24(const std::string& path, int width, int height, const uint8_t* rows) {
    if (width <= 0 || height <= 0) return false;
    const size_t rowBytes = size_t(width) * 3;
    // Rows are padded to 4 bytes: a width of 3 gives 9 bytes, stored in 12.
    const size_t stride = (rowBytes + 3) & ~size_t(3);
    const uint64_t imageSize = uint64_t(stride) * uint64_t(height);
    // The header's file size field is 32 bits, so larger images are refused.
    if (imageSize + 54 > UINT32_MAX) return false;

    // Every other header byte starts at zero, which leaves compression and the colour counts at 0.
    uint8_t header[54] = {'B', 'M'};
    PutLe(header + 2, uint32_t(54 + imageSize), 4);  // file size
    PutLe(header + 10, 54, 4);                        // pixel data offset
    PutLe(header + 14, 40, 4);                        // info header size
    PutLe(header + 18, uint32_t(width), 4);
    PutLe(header + 22, uint32_t(height), 4);          // positive: bottom-up
    PutLe(header + 26, 1, 2);                         // planes
    PutLe(header + 28, 24, 2);                        // bits per pixel
    PutLe(header + 34, uint32_t(imageSize), 4);
    PutLe(header + 38, 2835, 4);                      // 72 dots per inch
    PutLe(header + 42, 2835, 4);

    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return false;
    bool ok = std::fwrite(header, sizeof header, 1, file.get()) == 1;
    // Padding bytes stay zero, since each copy fills only the first rowBytes.
    std::vector<uint8_t> line(stride, 0);
    // The file is bottom-up, so the last input row is written first.
    for (int y = height - 1; ok && y >= 0; --y) {
        std::copy_n(rows + rowBytes * size_t(y), rowBytes, line.begin());
        ok = std::fwrite(line.data(), stride, 1, file.get()) == 1;
    }
    // release hands the stream to fclose here so that a failed final flush is reported. After this
    // the unique_ptr closes nothing.
    return std::fclose(file.release()) == 0 && ok;
}

}  // namespace quarn
