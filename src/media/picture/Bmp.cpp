// BMP decoding: every variant authors produce, converted to the one 24-bit picture layout.
#include <algorithm>
#include <bit>
#include <cstring>

#include "media/picture/Picture.h"
#include "media/picture/PictureLimits.h"

namespace quarn {
namespace {

// Values of the info header's compression field. ReadLayout accepts only these five and throws for
// any other value.
enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6 };

// Little-endian reads. Callers check that the bytes lie inside the buffer before calling these.
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// One colour channel given by a bit mask, widened to 8 bits (a full-scale value gives 255).
class Channel {
public:
    // Finds the field's lowest bit and its largest value. A mask of 0 leaves max_ at 0, so the
    // channel always reads 0. A run of ones plus one shares no bit with it, so 0x7C00 gives shift
    // 10 and max 31 (31 & 32 is 0). A mask of 0x5 gives max 5, and 5 & 6 is 4, so it throws.
    explicit Channel(uint32_t mask) : mask_(mask) {
        if (mask == 0) return;
        shift_ = std::countr_zero(mask);
        max_ = mask >> shift_;
        if ((max_ & (max_ + 1)) != 0) throw PictureError("BMP bit-field mask is not contiguous");
    }
    uint8_t operator()(uint32_t pixel) const {
        if (max_ == 0) return 0;
        const uint64_t v = (pixel & mask_) >> shift_;
        // Rounds to the nearest 8-bit value, using 64 bits so a 32-bit field times 255 cannot
        // overflow. With max 31, a field of 31 gives (7905 + 15) / 31 = 255, and a field of 16
        // gives (4080 + 15) / 31 = 132.
        return uint8_t((v * 255 + max_ / 2) / max_);
    }

private:
    uint32_t mask_ = 0;
    int shift_ = 0;
    uint64_t max_ = 0;
};

// Holds everything the decoders need from the headers. height counts rows, and the row order is
// kept in topDown. masks matter only at 16 and 32 bits, and palette is either empty or 256 entries
// of three bytes.
struct Layout {
    int width = 0;
    int height = 0;  // rows, positive
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = kRgb;
    uint32_t masks[3] = {};  // red, green, blue
    std::vector<uint8_t> palette;  // blue, green, red per entry
    size_t dataOffset = 0;
};

// Checks the file and info headers, then reads masks and palette. Each offset is checked against
// size before anything is read from it.
Layout ReadLayout(const uint8_t* data, size_t size) {
    if (size < 18 || data[0] != 'B' || data[1] != 'M') throw PictureError("not a BMP file");
    const uint32_t headerSize = U32(data + 14);
    // A 12-byte core header has 16-bit width and height and no compression field. 16- and 64-byte
    // headers are treated as OS/2 variants.
    const bool core = headerSize == 12;
    const bool os2 = headerSize == 16 || headerSize == 64;
    if (!core && !os2 && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124)
        throw PictureError("unknown BMP header size " + std::to_string(headerSize));
    if (14 + size_t(headerSize) > size) throw PictureError("BMP header cut short");
    const uint8_t* h = data + 14;

    Layout l;
    int64_t width, height;
    uint32_t colorsUsed = 0;
    if (core) {
        width = U16(h + 4);
        height = U16(h + 6);
        l.bitCount = U16(h + 10);
    } else {
        width = int32_t(U32(h + 4));
        height = int32_t(U32(h + 8));
        l.bitCount = U16(h + 14);
        // Headers too short to reach these fields keep kRgb and a colour count of 0.
        if (headerSize >= 20) l.compression = U32(h + 16);
        if (headerSize >= 36) colorsUsed = U32(h + 32);
    }
    if (os2 && l.compression > kRle4) throw PictureError("unsupported OS/2 BMP compression");
    // A negative height means rows are stored top first. Core headers read the height unsigned, so
    // they are always bottom-up.
    l.topDown = height < 0;
    const int64_t rows = l.topDown ? -height : height;
    if (!PictureSizeAllowed(width, rows)) throw PictureError("BMP size out of range");
    l.width = int(width);
    l.height = int(rows);

    // tableStart marks where masks or palette begin. It moves past any masks that follow a 40-byte
    // header, so the palette and the data offset are checked from there.
    size_t tableStart = 14 + headerSize;
    switch (l.compression) {
        case kRgb:
            if (l.bitCount != 1 && l.bitCount != 4 && l.bitCount != 8 && l.bitCount != 16 && l.bitCount != 24 &&
                l.bitCount != 32)
                throw PictureError("unsupported BMP bit count " + std::to_string(l.bitCount));
            // Uncompressed 16 and 32 bits get fixed 5-5-5 and 8-8-8 masks, so DecodeRows converts
            // them exactly as it converts bit fields.
            if (l.bitCount == 16) {
                l.masks[0] = 0x7C00, l.masks[1] = 0x03E0, l.masks[2] = 0x001F;
            } else if (l.bitCount == 32) {
                l.masks[0] = 0xFF0000, l.masks[1] = 0x00FF00, l.masks[2] = 0x0000FF;
            }
            break;
        case kRle8:
        case kRle4:
            if (l.bitCount != (l.compression == kRle8 ? 8 : 4)) throw PictureError("BMP RLE with wrong bit count");
            // DecodeRle always fills rows bottom first, so a top-down RLE file is refused.
            if (l.topDown) throw PictureError("top-down BMP cannot be run-length encoded");
            break;
        case kBitFields:
        case kAlphaBitFields: {
            if (l.bitCount != 16 && l.bitCount != 32) throw PictureError("BMP bit fields need 16 or 32 bits");
            // Version 2 and later headers hold the masks; a 40-byte header is followed by them.
            const size_t maskAt = headerSize >= 52 ? 14 + 40 : tableStart;
            // Example: a 40-byte header with kBitFields holds its masks at bytes 54 to 65. Pixel
            // data may then start no earlier than byte 66.
            if (headerSize < 52) tableStart += l.compression == kAlphaBitFields ? 16 : 12;
            if (tableStart > size) throw PictureError("BMP bit-field masks cut short");
            for (int i = 0; i < 3; ++i) l.masks[i] = U32(data + maskAt + 4 * i);
            break;
        }
        default:
            throw PictureError("unsupported BMP compression " + std::to_string(l.compression));
    }

    // The pixel data must start after the header, masks and palette space, and inside the file.
    l.dataOffset = U32(data + 10);
    if (l.dataOffset < tableStart || l.dataOffset > size) throw PictureError("BMP pixel data outside the file");

    if (l.bitCount <= 8) {
        const size_t entrySize = core ? 3 : 4;
        // colorsUsed counts only when it is below the full table size. The count is then capped by
        // the room before the pixel data: an 8-bit file with 512 bytes there and 4-byte entries
        // keeps 128 of its 256 entries.
        size_t count = colorsUsed != 0 && colorsUsed < (1u << l.bitCount) ? colorsUsed : (1u << l.bitCount);
        count = std::min(count, (l.dataOffset - tableStart) / entrySize);
        if (count == 0) throw PictureError("BMP palette missing");
        // Always 256 entries, so any index of up to 8 bits reads inside the table. Entries keep
        // the file's blue, green, red order, which is also the picture's.
        l.palette.resize(256 * 3, 0);  // indices past the table are black
        for (size_t i = 0; i < count; ++i) std::memcpy(&l.palette[i * 3], data + tableStart + i * entrySize, 3);
    }
    return l;
}

// Uncompressed rows, in file order, converted into the picture.
void DecodeRows(const Layout& l, const uint8_t* data, size_t size, Picture& pic) {
    // Rows are padded to a multiple of 4 bytes. Three pixels at 24 bits are 9 bytes, stored in 12.
    const size_t stride = ((size_t(l.width) * l.bitCount + 31) / 32) * 4;
    const size_t lastRow = (size_t(l.width) * l.bitCount + 7) / 8;  // the final row may lack its padding
    // height is at least 1 here. The check covers every full row plus the last row's pixels, so
    // the 3-pixel example needs dataOffset + 12 * (height - 1) + 9 bytes.
    if (l.dataOffset + stride * (l.height - 1) + lastRow > size) throw PictureError("BMP pixel data cut short");
    const Channel red(l.masks[0]), green(l.masks[1]), blue(l.masks[2]);
    for (int row = 0; row < l.height; ++row) {
        const uint8_t* src = data + l.dataOffset + stride * row;
        // File row 0 is the picture's bottom row, unless the file is top-down.
        uint8_t* dst = pic.Row(l.topDown ? row : l.height - 1 - row);
        switch (l.bitCount) {
            case 24:
                // File pixels are already blue, green, red, so 24-bit rows are copied unchanged.
                std::memcpy(dst, src, size_t(l.width) * 3);
                break;
            case 16:
            case 32:
                for (int x = 0; x < l.width; ++x, dst += 3) {
                    // Any alpha bits fall outside the three masks and are dropped.
                    const uint32_t p = l.bitCount == 16 ? U16(src + 2 * x) : U32(src + 4 * x);
                    dst[0] = blue(p), dst[1] = green(p), dst[2] = red(p);
                }
                break;
            default: {  // 1, 4 or 8 bits per palette index, leftmost pixel in the high bits
                const int perByte = 8 / l.bitCount;
                const unsigned mask = (1u << l.bitCount) - 1;
                for (int x = 0; x < l.width; ++x, dst += 3) {
                    // Example at 4 bits: perByte is 2, so x = 0 shifts by 4 to take the high
                    // nibble, and x = 1 shifts by 0 to take the low one.
                    const int shift = (perByte - 1 - x % perByte) * l.bitCount;
                    std::memcpy(dst, &l.palette[((src[x / perByte] >> shift) & mask) * 3], 3);
                }
            }
        }
    }
}

// Run-length encoded indices (RLE8 or RLE4), rows bottom first. Pixels the runs skip keep index 0.
void DecodeRle(const Layout& l, const uint8_t* data, size_t size, Picture& pic) {
    const bool rle4 = l.compression == kRle4;
    // Indices are gathered first, bottom row first. Skipped pixels stay 0, and the palette lookup
    // happens once at the end.
    std::vector<uint8_t> indices(size_t(l.width) * l.height, 0);
    int64_t x = 0, y = 0;  // y counts rows from the bottom
    // Pixels past the right edge or the top are dropped but still advance x, so no run can write
    // outside indices.
    auto put = [&](uint8_t index) {
        if (x < l.width && y < l.height) indices[size_t(y) * l.width + x] = index;
        ++x;
    };
    size_t pos = l.dataOffset;
    // Each pass consumes at least two bytes, so the loop ends even when the end marker is absent.
    for (;;) {
        if (pos + 2 > size) {
            if (y >= l.height) break;  // every row done; the end marker is missing only
            throw PictureError("BMP run-length data cut short");
        }
        // A count of 0 is an escape. Its value selects end of line (0), end of picture (1), a
        // delta (2), or an absolute run of that many literal indices.
        const uint8_t count = data[pos], value = data[pos + 1];
        pos += 2;
        if (count > 0) {
            // In RLE4 an encoded run alternates the high and low nibbles: count 5 with value 0x12
            // gives 1, 2, 1, 2, 1.
            for (int i = 0; i < count; ++i) put(rle4 ? (i % 2 ? value & 15 : value >> 4) : value);
        } else if (value == 0) {
            x = 0, ++y;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (pos + 2 > size) throw PictureError("BMP run-length data cut short");
            // A delta moves right by the first byte and up by the second. Pixels it passes over
            // keep index 0.
            x += data[pos], y += data[pos + 1];
            pos += 2;
        } else {
            // RLE4 packs two indices per byte, so an absolute run of 5 reads 3 bytes. pos then
            // skips one more byte to stay 16-bit aligned.
            const size_t bytes = rle4 ? (value + 1) / 2 : value;
            if (pos + bytes > size) throw PictureError("BMP run-length data cut short");
            for (int i = 0; i < value; ++i)
                put(rle4 ? (i % 2 ? data[pos + i / 2] & 15 : data[pos + i / 2] >> 4) : data[pos + i]);
            pos += bytes + (bytes & 1);  // absolute runs are padded to a 16-bit boundary
        }
    }
    for (int row = 0; row < l.height; ++row) {
        // indices row 0 is the bottom row, which is the picture's last row.
        uint8_t* dst = pic.Row(l.height - 1 - row);
        const uint8_t* src = &indices[size_t(row) * l.width];
        for (int i = 0; i < l.width; ++i, dst += 3) std::memcpy(dst, &l.palette[src[i] * 3], 3);
    }
}

}  // namespace

// The layout is read first, so the size is range-checked before the pixel buffer is allocated.
Picture DecodeBmp(const uint8_t* data, size_t size) {
    const Layout l = ReadLayout(data, size);
    Picture pic;
    pic.Width = l.width;
    pic.Height = l.height;
    pic.Pixels.resize(size_t(l.width) * l.height * 3);
    // RLE files go through DecodeRle. All others, bit fields included, go through DecodeRows.
    if (l.compression == kRle8 || l.compression == kRle4)
        DecodeRle(l, data, size, pic);
    else
        DecodeRows(l, data, size, pic);
    return pic;
}

}  // namespace quarn
