#pragma once
// Limits every picture decoder applies before it allocates or decodes, so that a few damaged bytes
// cannot ask for gigabytes or minutes.
#include <cstdint>

namespace quarn {

inline constexpr int kMaxPictureSide = 32767;
inline constexpr int64_t kMaxPicturePixels = int64_t(1) << 26;  // 64 million pixels, 192 MB decoded
// Encoders write up to about ten scans; a progressive JPEG decodes each scan over the whole
// picture, so a small file of thousands of empty scans would take minutes. Large pictures get
// fewer: all the scans together pass over no more than 16 pictures of the largest size.
inline constexpr int kMaxJpegScans = 100;
inline constexpr int64_t kMaxJpegScanPixels = int64_t(16) << 26;

// The most scans a progressive JPEG of this many pixels may have.
constexpr int MaxJpegScans(int64_t pixels) {
    if (pixels <= 0 || pixels * kMaxJpegScans <= kMaxJpegScanPixels) return kMaxJpegScans;
    return int(kMaxJpegScanPixels / pixels);
}

// True when a picture of width x height pixels may be decoded: each side from 1 to
// kMaxPictureSide, and no more than kMaxPicturePixels in all.
constexpr bool PictureSizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height <= kMaxPicturePixels;
}

}  // namespace quarn
