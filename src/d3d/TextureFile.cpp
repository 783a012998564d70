/*
 * Reads a script-named picture into 32-bit ARGB texture pixels, choosing the decoder by the file's
 * leading bytes. BMP and JPEG go through the project's decoders and come out fully opaque; any
 * other file is handed to LoadAlphaPicture. Failures return false with a reason in error.
 * ApplyColorKey then clears pixels that equal a key.
 */
#include "d3d/TextureFile.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "platform/ReadOnlyFile.h"
#include "media/picture/Picture.h"
#include "platform/FileErrors.h"
#include "platform/ResolvePath.h"
#include "platform/Cp1250.h"

namespace quarn {
namespace {

// A file shorter than the magic never matches.
bool StartsWith(const std::vector<uint8_t>& bytes, std::initializer_list<uint8_t> magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// The decoded rows hold three bytes per pixel in blue, green, red order. For example, bytes 10,
// 20, 30 become 0xFF1E140A.
void TakeOpaque(const Picture& picture, AlphaPicture& image) {
    image.Width = picture.Width;
    image.Height = picture.Height;
    image.Pixels.resize(size_t(picture.Width) * picture.Height);
    uint32_t* out = image.Pixels.data();
    for (int y = 0; y < picture.Height; ++y) {
        // Each row is fetched through Row rather than by stepping one flat buffer.
        const uint8_t* p = picture.Row(y);
        for (int x = 0; x < picture.Width; ++x, p += 3)
            *out++ = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    }
}

}  // namespace

bool LoadTexturePicture(const std::string& fileName, AlphaPicture& image, std::string& error) {
    const std::string path = ResolveScriptPath(fileName);
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadWholeFile(path, path);
    } catch (const FileOpenError&) {
        error = "cannot open " + Cp1250ToUtf8(fileName);
        return false;
    }
    try {
        // "BM" starts a BMP file, and FF D8 FF starts a JPEG file.
        if (StartsWith(bytes, {'B', 'M'})) {
            TakeOpaque(DecodeBmp(bytes.data(), bytes.size()), image);
            return true;
        }
        if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) {
            TakeOpaque(DecodeJpeg(bytes.data(), bytes.size()), image);
            return true;
        }
    } catch (const PictureError& e) {
        error = e.what();
        return false;
    }
    // PNG and TGA, with their alpha; anything else is refused there with the decoder's reason.
    return LoadAlphaPicture(path, image, error);
}

void ApplyColorKey(AlphaPicture& image, uint32_t colorKey) {
    // A key of 0 means no key. A matching pixel becomes 0, which is transparent black; for
    // example, a key of 0xFF000000 clears opaque black.
    if (colorKey == 0) return;
    for (uint32_t& p : image.Pixels)
        if (p == colorKey) p = 0;
}

}  // namespace quarn
