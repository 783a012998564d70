/*
 * Keeps a packed copy of a shown picture and compares later pictures with it row by row. Only
 * width * bytes-per-pixel of each row is kept or compared, so pitch padding never matters. Same
 * stays false before the first Keep and after Forget.
 */
#include "graphics/ShownPicture.h"

#include <cstring>

namespace quarn {
namespace {

size_t RowBytes(const SurfaceView& picture) { return size_t(picture.Width) * picture.Format.BytesPerPixel; }

}  // namespace

bool ShownPicture::Same(const SurfaceView& picture) const {
    if (!known_ || picture.Width != width_ || picture.Height != height_ || !(picture.Format == format_)) return false;
    const size_t rowBytes = RowBytes(picture);
    for (int y = 0; y < picture.Height; ++y)
        if (std::memcmp(picture.Row(y), &pixels_[y * rowBytes], rowBytes) != 0) return false;
    return true;
}

void ShownPicture::Keep(const SurfaceView& picture) {
    const size_t rowBytes = RowBytes(picture);
    pixels_.resize(rowBytes * picture.Height);
    for (int y = 0; y < picture.Height; ++y) std::memcpy(&pixels_[y * rowBytes], picture.Row(y), rowBytes);
    width_ = picture.Width;
    height_ = picture.Height;
    format_ = picture.Format;
    known_ = true;
}

}  // namespace quarn
