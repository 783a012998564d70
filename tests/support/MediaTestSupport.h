#pragma once
// Helpers of the media tests: pictures made in the test, encoded independently of the decoders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/picture/Picture.h"
#include "support/Files.h"

namespace quarn::test {

inline Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// A picture from a function of (x, y) giving blue, green, red.
template <class F>
Picture MakePicture(int width, int height, F color) {
    Picture pic;
    pic.Width = width;
    pic.Height = height;
    pic.Pixels.resize(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t bgr = color(x, y);
            uint8_t* p = pic.Row(y) + 3 * x;
            p[0] = uint8_t(bgr), p[1] = uint8_t(bgr >> 8), p[2] = uint8_t(bgr >> 16);
        }
    return pic;
}

// A gradient with some structure, so that misplaced rows, columns or channels show.
inline Picture Gradient(int width, int height) {
    return MakePicture(width, height, [&](int x, int y) {
        return uint32_t((x * 255 / std::max(1, width - 1)) | ((y * 255 / std::max(1, height - 1)) << 8) |
                        (((x * 7 + y * 13) & 255) << 16));
    });
}

// Encodes a plain bottom-up 24-bit BMP (the layout the system stores), independently of the
// decoder under test.
Bytes EncodeBmp24(const Picture& pic);

// A PPM file of the picture, for the command-line JPEG encoder.
Bytes EncodePpm(const Picture& pic);

inline ::testing::AssertionResult SamePixels(const Picture& expected, const Picture& actual, int tolerance = 0) {
    if (expected.Width != actual.Width || expected.Height != actual.Height)
        return ::testing::AssertionFailure() << "size " << actual.Width << "x" << actual.Height << ", expected "
                                             << expected.Width << "x" << expected.Height;
    if (actual.Pixels.size() != size_t(actual.Width) * actual.Height * 3)
        return ::testing::AssertionFailure() << "pixel buffer of " << actual.Pixels.size() << " bytes";
    for (size_t i = 0; i < expected.Pixels.size(); ++i)
        if (std::abs(int(expected.Pixels[i]) - int(actual.Pixels[i])) > tolerance) {
            const size_t px = i / 3;
            return ::testing::AssertionFailure()
                   << "pixel (" << px % expected.Width << ", " << px / expected.Width << ") channel " << i % 3
                   << ": " << int(actual.Pixels[i]) << ", expected " << int(expected.Pixels[i]);
        }
    return ::testing::AssertionSuccess();
}

}  // namespace quarn::test
