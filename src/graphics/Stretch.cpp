#include "graphics/Stretch.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "graphics/blend/Blend.h"

namespace quarn {

void StretchClipped(const SurfaceView& target, const uint8_t* pixels, int32_t srcPitch, int32_t x, int32_t y,
                    int32_t srcWidth, int32_t srcHeight, int32_t dstWidth, int32_t dstHeight, StretchKey key) {
    if (target.Pixels == nullptr || pixels == nullptr || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 ||
        dstHeight <= 0)
        return;
    const int64_t stepX = (int64_t(srcWidth) * 65536) / dstWidth;
    const int64_t stepY = (int64_t(srcHeight) * 65536) / dstHeight;
    // Destination columns and rows that fall inside the target.
    const int64_t firstCol = std::max<int64_t>(0, -int64_t(x));
    const int64_t endCol = std::min<int64_t>(dstWidth, int64_t(target.Width) - x);
    const int64_t firstRow = std::max<int64_t>(0, -int64_t(y));
    const int64_t endRow = std::min<int64_t>(dstHeight, int64_t(target.Height) - y);
    if (firstCol >= endCol || firstRow >= endRow) return;

    const int bpp = target.Format.BytesPerPixel;
    const int count = int(endCol - firstCol);
    const size_t rowBytes = size_t(count) * size_t(bpp);
    // Destination column i takes source column floor(i * stepX / 65536), the same for every row:
    // the table is made once per draw (an unscaled width needs none).
    std::vector<int32_t> columns;
    if (stepX != 65536) {
        columns.resize(size_t(count));
        int64_t at = firstCol * stepX;
        for (int32_t& column : columns) column = int32_t(at >> 16), at += stepX;
    }
    const blend::SampleFn sample = blend::SampleFor(bpp);
    // A keyed draw samples each source row once into a row of its own and key-copies it.
    std::vector<uint8_t> sampled(key == StretchKey::Keyed && !columns.empty() ? rowBytes : 0);
    for (int64_t r = firstRow; r < endRow;) {
        const int64_t sourceRow = (r * stepY) >> 16;
        // Enlarged rows repeat the one before: the run of rows that show this source row.
        int64_t end = r + 1;
        while (end < endRow && ((end * stepY) >> 16) == sourceRow) ++end;
        const uint8_t* src = pixels + sourceRow * int64_t(srcPitch);
        uint8_t* dst = target.At(int(x + firstCol), int(y + r));
        const int rows = int(end - r);
        if (key == StretchKey::Keyed) {
            const uint8_t* row = src + firstCol * bpp;
            if (!columns.empty()) {
                sample(sampled.data(), src, srcWidth, columns.data(), count);
                row = sampled.data();
            }
            blend::KeyCopy({dst, target.Pitch, row, 0, count, rows}, bpp);
        } else {
            if (columns.empty())
                std::memcpy(dst, src + firstCol * bpp, rowBytes);
            else
                sample(dst, src, srcWidth, columns.data(), count);
            for (int i = 1; i < rows; ++i) std::memcpy(dst + ptrdiff_t(i) * target.Pitch, dst, rowBytes);
        }
        r = end;
    }
}

void StretchSurfaceInto(const SurfaceView& target, const SurfaceView& surface, const TRect& srcRect,
                        const TRect& dstRect) {
    if (target.Format.BytesPerPixel != 2 || surface.Pixels == nullptr) return;
    // The source rectangle must lie in the surface: nothing is read outside it.
    if (srcRect.Left < 0 || srcRect.Top < 0 || srcRect.Right > surface.Width || srcRect.Bottom > surface.Height)
        return;
    StretchClipped(target, surface.At(srcRect.Left, srcRect.Top), surface.Pitch, dstRect.Left, dstRect.Top,
                   srcRect.Width(), srcRect.Height(), dstRect.Width(), dstRect.Height());
}

}  // namespace quarn
