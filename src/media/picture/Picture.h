#pragma once
// Decoded pictures: every BMP and JPEG the system reads becomes one 24-bit picture that the 2D
// and 3D loaders convert to their own pixel formats.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "graphics/PixelFormat.h"

namespace quarn {

// Width x Height pixels of three bytes (blue, green, red), rows top first, Width * 3 bytes per row
// with no padding.
struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Pixels;

    int Pitch() const { return Width * 3; }
    const uint8_t* Row(int y) const { return Pixels.data() + static_cast<std::ptrdiff_t>(y) * Pitch(); }
    uint8_t* Row(int y) { return Pixels.data() + static_cast<std::ptrdiff_t>(y) * Pitch(); }
    // The picture as a read-only 24-bit surface for the row converters.
    SurfaceView View() const {
        return {Width, Height, Pitch(), const_cast<uint8_t*>(Pixels.data()), PixelFormat::Bgr24()};
    }
};

// A picture that cannot be decoded (damaged, truncated, unsupported, or absurdly large). The text
// begins with "[Picture] " and says what is wrong.
class PictureError : public std::runtime_error {
public:
    explicit PictureError(const std::string& what) : std::runtime_error("[Picture] " + what) {}
};

// Decode a complete BMP file held in [data, data + size): 1-, 4- and 8-bit palettes, RLE4 and
// RLE8, 16 bits (5-5-5 or bit fields), 24 bits, 32 bits (plain or bit fields), bottom-up or
// top-down; core (12-byte) to version-5 info headers. No byte outside the range is read.
// Throws PictureError.
Picture DecodeBmp(const uint8_t* data, size_t size);

// Decode a JPEG (baseline or progressive; colour, grayscale or CMYK) held in [data, data + size).
// A damaged or truncated stream throws PictureError; the process never exits from inside the codec.
Picture DecodeJpeg(const uint8_t* data, size_t size);

enum class PictureKind { Bmp, Jpeg };

// Loads a picture file (a file-system path, already resolved by the caller) as the given kind.
// A file that cannot be opened throws FileOpenError (Resource.h); one that cannot be decoded
// throws PictureError.
Picture LoadPictureFile(const std::string& path, PictureKind kind);

// Writes a 24-bit bottom-up BMP file. rows holds height rows of width * 3 bytes (blue, green, red),
// top row first, no padding. Returns false when the file cannot be written.
bool WriteBmp24(const std::string& path, int width, int height, const uint8_t* rows);

}  // namespace quarn
