/*
 * Encodes a picture stored blue, green, red into BMP and PPM bytes by hand, so tests can feed
 * decoders files they did not make.
 */
#include "support/MediaTestSupport.h"

namespace quarn::test {
namespace {

void Put(Bytes& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

Bytes EncodeBmp24(const Picture& pic) {
    // BMP rows are padded to a multiple of 4 bytes: width 5 gives 15 bytes, rounded up to 16.
    const uint32_t stride = (uint32_t(pic.Width) * 3 + 3) & ~3u;
    Bytes out{'B', 'M'};
    Put(out, 54 + stride * pic.Height, 4);
    Put(out, 0, 4);
    Put(out, 54, 4);
    Put(out, 40, 4);
    Put(out, pic.Width, 4);
    Put(out, pic.Height, 4);
    Put(out, 1, 2);
    Put(out, 24, 2);
    for (int i = 0; i < 6; ++i) Put(out, 0, 4);
    // Rows are written bottom first, each followed by zero bytes up to the stride.
    for (int y = pic.Height - 1; y >= 0; --y) {
        out.insert(out.end(), pic.Row(y), pic.Row(y) + pic.Pitch());
        out.resize(out.size() + stride - pic.Pitch(), 0);
    }
    return out;
}

Bytes EncodePpm(const Picture& pic) {
    const std::string head = "P6\n" + std::to_string(pic.Width) + " " + std::to_string(pic.Height) + "\n255\n";
    Bytes out(head.begin(), head.end());
    for (int y = 0; y < pic.Height; ++y)
        for (int x = 0; x < pic.Width; ++x) {
            const uint8_t* p = pic.Row(y) + 3 * x;
            // PPM stores red, green, blue, so each pixel's bytes are reversed.
            out.insert(out.end(), {p[2], p[1], p[0]});
        }
    return out;
}

}  // namespace quarn::test
