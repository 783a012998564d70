// BMP and JPEG decoding: every BMP variant made here from the stated layouts, JPEGs made by the
// command-line encoder and compared with its own decoder, and damaged input of every kind.
#include <gtest/gtest.h>
#include <jpeglib.h>

#include <array>
#include <cstdlib>
#include <functional>

#include "support/MediaTestSupport.h"
#include "media/picture/Picture.h"
#include "media/picture/PictureLimits.h"
#include "media/package/Resource.h"
#include "platform/Spawn.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

// Appends the low `bytes` bytes of v, least significant first. Put(out, 0x1234, 2) adds 0x34 then
// 0x12, and a negative int passed in comes out as its two's-complement bytes, so -3 in four bytes
// is FD FF FF FF.
void Put(Bytes& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

// How a BMP is laid out: everything the decoder has to understand.
struct BmpSpec {
    // Decides the rest of the layout. At 12, width, height, planes and bit count take 2 bytes each
    // and palette entries 3 bytes. At 108 and 124 the masks sit inside the header. At 40 they
    // follow the header, and only for compression 3.
    int headerSize = 40;  // 12 (core), 40, 108 or 124
    int bitCount = 24;
    uint32_t compression = 0;
    bool topDown = false;
    // Header sizes of 52 or more always carry these masks, whatever the compression.
    uint32_t masks[3] = {0, 0, 0};  // red, green, blue; written for compression 3
    // Put writes each entry little-endian, so the file holds blue, green, red, then a zero byte
    // that core headers leave out.
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    // Goes into the info header's colours-used field. Core headers have no such field, so there it
    // is not written.
    uint32_t colorsUsed = 0;
};

// Writes a BMP whose pixel (x, y) (top row 0) has the raw value pixel(x, y): a palette index or a
// packed pixel of bitCount bits.
Bytes MakeBmp(const BmpSpec& s, int width, int height, const std::function<uint32_t(int, int)>& pixel) {
    // Chooses 16-bit header fields and 3-byte palette entries below.
    const bool core = s.headerSize == 12;
    // A 40-byte header has no room for the masks, so with compression 3 they follow it as 12 bytes
    // ahead of the palette.
    const bool masksAfterHeader = s.compression == 3 && s.headerSize == 40;
    // Bytes between the header and the pixels. 256 entries take 1024 bytes after a 40-byte header
    // and 768 after a core one. A 40-byte header with bit fields and no palette takes 12.
    const uint32_t tableSize = uint32_t(s.palette.size()) * (core ? 3 : 4) + (masksAfterHeader ? 12 : 0);
    // The 14-byte file header comes first. A 40-byte header with no tables gives 54.
    const uint32_t offset = 14 + s.headerSize + tableSize;
    // Rows are padded to whole 32-bit words. Width 5 at 24 bits is 120 bits, rounded up to 4
    // words, so 16 bytes. Width 33 at 1 bit takes 2 words, so 8 bytes.
    const uint32_t stride = ((uint32_t(width) * s.bitCount + 31) / 32) * 4;
    Bytes out{'B', 'M'};
    // The file-size field: the pixel offset plus every padded row.
    Put(out, offset + stride * height, 4);
    // The two 2-byte reserved fields, written as zero.
    Put(out, 0, 4);
    // Where the pixel rows start. The damaged-file cases patch this field at byte 10.
    Put(out, offset, 4);
    // Header size at byte 14, followed by width at 18 and height at 22 in info headers. The
    // damaged-file cases patch these offsets.
    Put(out, s.headerSize, 4);
    if (core) {
        // A core header holds only these four fields, and its height cannot be negative, so
        // topDown has no effect on the header here.
        Put(out, width, 2), Put(out, height, 2), Put(out, 1, 2), Put(out, s.bitCount, 2);
    } else {
        // A negative height marks a top-down file. Bit count lands at byte 28 and compression at
        // byte 30.
        Put(out, width, 4), Put(out, s.topDown ? -height : height, 4), Put(out, 1, 2), Put(out, s.bitCount, 2);
        // Image size, then the two resolution fields.
        Put(out, s.compression, 4), Put(out, stride * height, 4), Put(out, 2835, 4), Put(out, 2835, 4);
        // Colours used, then colours important, written as zero.
        Put(out, s.colorsUsed, 4), Put(out, 0, 4);
        // The masks start at byte 54, straight after the 40-byte part, for both 108 and 124
        // headers.
        if (s.headerSize >= 52)
            for (uint32_t m : s.masks) Put(out, m, 4);
        // Fills the rest of a longer header with zeros and leaves a 40-byte header as it is.
        out.resize(14 + s.headerSize, 0);
    }
    if (masksAfterHeader)
        for (uint32_t m : s.masks) Put(out, m, 4);
    for (uint32_t c : s.palette) Put(out, c, core ? 3 : 4);
    // File row 0 is the bottom picture row unless topDown is set, so y runs backwards for
    // bottom-up files.
    for (int row = 0; row < height; ++row) {
        const int y = s.topDown ? row : height - 1 - row;
        // Starts zeroed, so the padding at the end of each row is zero.
        Bytes line(stride, 0);
        for (int x = 0; x < width; ++x) {
            const uint32_t v = pixel(x, y);
            const size_t bit = size_t(x) * s.bitCount;
            // Pixels narrower than a byte are packed from the high bits down. At 4 bits, x = 0
            // shifts by 4 into the high nibble and x = 1 shifts by 0. At 1 bit, x = 0 lands in bit
            // 7.
            if (s.bitCount < 8)
                line[bit / 8] |= uint8_t(v << (8 - s.bitCount - bit % 8));
            else
                for (int b = 0; b < s.bitCount / 8; ++b) line[bit / 8 + b] = uint8_t(v >> (8 * b));
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

// A bit-field channel widened to 8 bits: v * 255 / max, rounded.
uint32_t Widen(uint32_t pixel, uint32_t mask) {
    // Counts the mask's trailing zero bits, so the channel can be moved down to bit 0.
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    const uint64_t max = mask >> shift;
    // Adding max / 2 rounds to nearest. For mask 0x07E0 the shift is 5 and max is 63, so a channel
    // of 40 gives (40 x 255 + 31) / 63 = 162.
    return uint32_t((((pixel & mask) >> shift) * 255 + max / 2) / max);
}

std::vector<uint32_t> Palette(int n) {
    std::vector<uint32_t> p;
    // Blue is 255 - i, so any palette of up to 256 entries has a different colour at every index,
    // and reading the wrong index shows up as a wrong colour.
    for (int i = 0; i < n; ++i) p.push_back(uint32_t((i * 37 + 11) & 255) << 16 | uint32_t((i * 91 + 3) & 255) << 8 | uint32_t(255 - i));
    return p;
}

// One BMP layout, with its own description of the expected result.
struct BmpCase {
    std::string what;
    BmpSpec spec;
    // The raw value MakeBmp writes at (x, y): a palette index or a packed pixel.
    std::function<uint32_t(int, int)> pixel;
    std::function<uint32_t(uint32_t)> expected;  // raw value to 0x00RRGGBB
};

std::vector<BmpCase> BmpCases() {
    // Looks up the same palette MakeBmp writes. Indices past its end expect black, which is what
    // the short-palette case relies on.
    auto indexed = [](int n) {
        const std::vector<uint32_t> palette = Palette(n);
        return [palette](uint32_t i) { return i < palette.size() ? palette[i] : 0u; };
    };
    // The expected colour of a bit-field pixel, each channel widened the way Widen does it, packed
    // as 0x00RRGGBB.
    auto fields = [](uint32_t r, uint32_t g, uint32_t b) {
        return [=](uint32_t v) { return Widen(v, r) << 16 | Widen(v, g) << 8 | Widen(v, b); };
    };
    // Builds a spec with no palette, no masks and bottom-up rows. The next two helpers take a copy
    // and return it changed.
    auto spec = [](int headerSize, int bitCount, uint32_t compression = 0) {
        BmpSpec s;
        s.headerSize = headerSize, s.bitCount = bitCount, s.compression = compression;
        return s;
    };
    auto withPalette = [](BmpSpec s, int n, uint32_t colorsUsed = 0) {
        s.palette = Palette(n);
        s.colorsUsed = colorsUsed;
        return s;
    };
    auto withMasks = [](BmpSpec s, uint32_t r, uint32_t g, uint32_t b) {
        s.masks[0] = r, s.masks[1] = g, s.masks[2] = b;
        return s;
    };
    // Built outside the list because topDown has no helper of its own.
    BmpSpec topDown = spec(40, 24);
    topDown.topDown = true;
    BmpSpec topDown8 = withPalette(spec(40, 8), 256);
    topDown8.topDown = true;
    // The low, middle and high bytes of the value end up in the file as blue, green and red.
    const auto bgr = [](int x, int y) { return uint32_t(x * 40 + 1) | uint32_t(y * 60 + 2) << 8 | uint32_t(x * y * 9 + 3) << 16; };
    // Keeps 24 bits, so the 0xAB put in the top byte of the 32-bit case does not change the
    // expected colour.
    const auto identity = [](uint32_t v) { return v & 0xFFFFFF; };
    // Short palette case: 4 entries with colorsUsed 4, and pixel values up to 5. The 5-5-5 case
    // writes no masks, and the expected colours use the 0x7C00, 0x03E0, 0x001F fields.
    return {
        {"1-bit palette", withPalette(spec(40, 1), 2), [](int x, int y) { return uint32_t(x + y) % 2; }, indexed(2)},
        {"4-bit palette", withPalette(spec(40, 4), 16), [](int x, int y) { return uint32_t(x * 3 + y) % 16; }, indexed(16)},
        {"8-bit palette", withPalette(spec(40, 8), 256), [](int x, int y) { return uint32_t(x * 50 + y * 7) % 256; }, indexed(256)},
        {"8-bit top-down", topDown8, [](int x, int y) { return uint32_t(x * 50 + y * 7) % 256; }, indexed(256)},
        {"8-bit short palette, indices past it are black", withPalette(spec(40, 8), 4, 4),
         [](int x, int y) { return uint32_t(x + y) % 6; }, indexed(4)},
        {"8-bit core header", withPalette(spec(12, 8), 256), [](int x, int y) { return uint32_t(x * 31 + y * 5) % 256; }, indexed(256)},
        {"16-bit 5-5-5", spec(40, 16), [](int x, int y) { return uint32_t((x * 6) & 31) << 10 | uint32_t((y * 10 + 1) & 31) << 5 | uint32_t((x + y * 5) & 31); },
         fields(0x7C00, 0x03E0, 0x001F)},
        {"16-bit 5-6-5 bit fields", withMasks(spec(40, 16, 3), 0xF800, 0x07E0, 0x001F),
         [](int x, int y) { return uint32_t((x * 7) & 31) << 11 | uint32_t((y * 21 + x) & 63) << 5 | uint32_t(31 - x); },
         fields(0xF800, 0x07E0, 0x001F)},
        {"24-bit bottom-up", spec(40, 24), bgr, identity},
        {"24-bit top-down", topDown, bgr, identity},
        {"24-bit version-5 header", spec(124, 24), bgr, identity},
        {"32-bit", spec(40, 32), [&](int x, int y) { return bgr(x, y) | 0xAB000000; }, identity},
        {"32-bit bit fields, red in the low byte", withMasks(spec(108, 32, 3), 0x000000FF, 0x0000FF00, 0x00FF0000),
         [](int x, int y) { return uint32_t(x * 50) | uint32_t(y * 70) << 8 | uint32_t(x + y) << 16; },
         fields(0x000000FF, 0x0000FF00, 0x00FF0000)},
        {"32-bit 10-10-10 bit fields", withMasks(spec(124, 32, 3), 0x3FF00000, 0x000FFC00, 0x000003FF),
         [](int x, int y) { return uint32_t(x * 200 + 7) << 20 | uint32_t(y * 300 + 1) << 10 | uint32_t(1023 - x * y); },
         fields(0x3FF00000, 0x000FFC00, 0x000003FF)},
    };
}

// Builds the expected picture from each case's own raw values, so no expected pixel is computed by
// the decoder under test.
Picture Expected(const BmpCase& c, int width, int height) {
    return MakePicture(width, height, [&](int x, int y) {
        return c.expected(c.pixel(x, y));  // 0x00RRGGBB is blue, green, red in byte order
    });
}

TEST(BmpTest, DecodesEveryLayout) {
    for (const BmpCase& c : BmpCases()) {
        // At 5 x 3, most bit counts need row padding. 1 x 1 is the smallest picture. At 33 wide, a
        // 1-bit row runs into a second 32-bit word.
        for (const auto& [width, height] : {std::pair{5, 3}, std::pair{1, 1}, std::pair{33, 2}}) {
            SCOPED_TRACE(c.what + " " + std::to_string(width) + "x" + std::to_string(height));
            const Bytes file = MakeBmp(c.spec, width, height, c.pixel);
            const Picture pic = DecodeBmp(file.data(), file.size());
            EXPECT_TRUE(SamePixels(Expected(c, width, height), pic));
        }
    }
}

TEST(BmpTest, DecodesRunLengthEncodings) {
    // Every case looks up the same 16 colours. In the first case, skipped pixels show entry 0.
    const std::vector<uint32_t> palette = Palette(16);
    struct Case {
        const char* what;
        int bitCount, compression, width, height;
        Bytes data;
        std::vector<std::vector<int>> rows;  // expected indices, top row first
    } cases[] = {
        {"RLE8: runs, odd absolute run, delta, end of line, end of bitmap", 8, 1, 5, 3,
         {2, 1, 0, 3, 2, 3, 4, 0, 0, 0,  // bottom row: 1 1 then 2 3 4 (padded), end of line
          0, 2, 2, 0, 3, 5, 0, 0,        // skip two pixels, three of 5, end of line
          5, 7, 0, 1},                   // top row, end of bitmap
         {{7, 7, 7, 7, 7}, {0, 0, 5, 5, 5}, {1, 1, 2, 3, 4}}},
        {"RLE8: delta across rows, run past the right edge clipped", 8, 1, 3, 3,
         {0, 2, 1, 1, 4, 9, 0, 1},
         {{0, 0, 0}, {0, 9, 9}, {0, 0, 0}}},
        {"RLE4: alternating run, absolute run, missing end marker after the last row", 4, 2, 5, 2,
         {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 2, 0x66, 0, 0},
         {{3, 4, 5, 6, 6}, {1, 2, 1, 2, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BmpSpec s;
        s.bitCount = c.bitCount, s.compression = uint32_t(c.compression), s.palette = palette;
        // Height 0 gives the headers and palette with no rows. The run-length bytes are then
        // appended by hand, because MakeBmp cannot encode them.
        Bytes file = MakeBmp(s, c.width, 0, [](int, int) { return 0u; });  // headers and palette only
        // Writes the real height into the little-endian field at byte 22. The file-size and
        // image-size fields keep the values they had for height 0.
        for (int i = 0; i < 4; ++i) file[22 + i] = uint8_t(c.height >> (8 * i));
        file.insert(file.end(), c.data.begin(), c.data.end());
        const Picture pic = DecodeBmp(file.data(), file.size());
        // rows[y] lists indices from the top row down, which is the reverse of the order the data
        // is stored in.
        const Picture expected = MakePicture(c.width, c.height, [&](int x, int y) {
            return palette[size_t(c.rows[size_t(y)][size_t(x)])];
        });
        EXPECT_TRUE(SamePixels(expected, pic));
    }
}

// Damaged files: each must give PictureError, never a crash or a read outside the bytes (the
// sanitizer build checks the latter).
TEST(BmpTest, RefusesDamagedFiles) {
    // Both good files are 5 x 3 and are patched below. good8 has a full 256-entry palette.
    BmpSpec palette8;
    palette8.bitCount = 8, palette8.palette = Palette(256);
    const Bytes good8 = MakeBmp(palette8, 5, 3, [](int x, int) { return uint32_t(x); });
    const Bytes good24 = MakeBmp(BmpSpec{}, 5, 3, [](int x, int y) { return uint32_t(x + y); });
    // Takes a copy and overwrites `bytes` little-endian bytes at offset `at`.
    auto patched = [](Bytes b, size_t at, uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b[at + i] = uint8_t(v >> (8 * i));
        return b;
    };
    BmpSpec rle = palette8;
    rle.compression = 1;
    // Built with height 0 like the run-length test, then given height 3 by setting the low byte,
    // since the upper three bytes are already zero.
    Bytes rleCut = MakeBmp(rle, 5, 0, [](int, int) { return 0u; });
    rleCut[22] = 3;
    // Five of index 1, end of line, then five of index 2, after which the data just stops.
    rleCut.insert(rleCut.end(), {5, 1, 0, 0, 5, 2});  // two of three rows, no end marker
    Bytes rleAbsoluteCut = rleCut;
    // Adds an end of line, then an absolute run that announces 9 indices but has only 2 bytes
    // left.
    rleAbsoluteCut.insert(rleAbsoluteCut.end(), {0, 0, 0, 9, 1, 2});
    BmpSpec gappy;
    // The red mask 0xF00F has two separate groups of bits.
    gappy.bitCount = 16, gappy.compression = 3, gappy.masks[0] = 0xF00F, gappy.masks[1] = 0x00F0, gappy.masks[2] = 0x0F00;
    struct Case {
        const char* what;
        // Offsets patched in the cases below: 10 pixel offset, 14 header size, 18 width, 22
        // height, 28 bit count, 30 compression.
        Bytes file;
    } cases[] = {
        {"empty", {}},
        {"signature", patched(good24, 0, 'X', 1)},
        {"header size", patched(good24, 14, 41, 4)},
        {"header cut short", Bytes(good24.begin(), good24.begin() + 30)},
        {"zero width", patched(good24, 18, 0, 4)},
        {"negative width", patched(good24, 18, uint32_t(-5), 4)},
        {"zero height", patched(good24, 22, 0, 4)},
        {"absurd height", patched(good24, 22, 1509949441, 4)},
        {"absurd area", patched(patched(good24, 18, 30000, 4), 22, 30000, 4)},
        {"bit count 7", patched(good24, 28, 7, 2)},
        {"JPEG inside", patched(good24, 30, 4, 4)},
        {"unknown compression", patched(good24, 30, 0x99000000, 4)},
        {"RLE8 with 24 bits", patched(good24, 30, 1, 4)},
        {"top-down RLE", patched(patched(good8, 30, 1, 4), 22, uint32_t(-3), 4)},
        {"pixel offset past the end", patched(good24, 10, uint32_t(good24.size() + 1), 4)},
        {"pixel offset inside the header", patched(good24, 10, 20, 4)},
        {"palette missing", patched(good8, 10, 54, 4)},
        {"pixels cut short", Bytes(good24.begin(), good24.end() - 20)},
        {"bit-field mask with a gap", MakeBmp(gappy, 2, 2, [](int, int) { return 0u; })},
        {"run-length data cut short", rleCut},
        {"absolute run past the end", rleAbsoluteCut},
    };
    // Any other exception type, or none at all, fails the test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(DecodeBmp(c.file.data(), c.file.size()), PictureError);
    }
}

// Every prefix and many single-byte changes of every layout: decoded or refused, nothing else.
TEST(BmpTest, SurvivesTruncationAndCorruption) {
    for (const BmpCase& c : BmpCases()) {
        SCOPED_TRACE(c.what);
        const Bytes file = MakeBmp(c.spec, 5, 3, c.pixel);
        // One padded row of the 5-pixel-wide file, worked out the same way as in MakeBmp.
        const size_t stride = ((5 * size_t(c.spec.bitCount) + 31) / 32) * 4;
        for (size_t n = 0; n < file.size(); ++n) {
            const Bytes prefix(file.begin(), file.begin() + n);
            // If at least a whole row is missing, the prefix must be refused. A prefix that ends
            // inside the last row may be either decoded or refused.
            if (n + stride <= file.size()) {  // a whole row or more is missing
                EXPECT_THROW(DecodeBmp(prefix.data(), prefix.size()), PictureError) << n;
                continue;
            }
            try {
                DecodeBmp(prefix.data(), prefix.size());
            } catch (const PictureError&) {
            }
        }
        for (size_t i = 0; i < file.size(); ++i)
            for (uint8_t v : {uint8_t(0), uint8_t(0xFF), uint8_t(file[i] ^ 0x80), uint8_t(file[i] + 1)}) {
                Bytes bad = file;
                bad[i] = v;
                try {
                    const Picture pic = DecodeBmp(bad.data(), bad.size());
                    // Whatever the header now says, a picture that is returned must hold exactly 3
                    // bytes per pixel.
                    EXPECT_EQ(pic.Pixels.size(), size_t(pic.Width) * pic.Height * 3);
                } catch (const PictureError&) {
                }
            }
    }
}

class JpegTest : public ::testing::Test {
protected:
    TempDir dir;
    // Made fresh for every test, so Encode always starts from the same pixels.
    Picture source = Gradient(37, 21);  // sizes that are not multiples of the 8 x 8 blocks

    // Encodes source with cjpeg (extra options) and returns the file's bytes.
    Bytes Encode(const std::string& options) {
        // The file names are relative, so the PPM, the JPEG and the reference BMP all go in the
        // current directory.
        WriteBytes("in.ppm", EncodePpm(source));
        std::vector<std::string> argv{"cjpeg"};
        // SplitCommandLine turns the options string into separate arguments. An empty string adds
        // none, so cjpeg uses its defaults.
        for (std::string& option : SplitCommandLine(options)) argv.push_back(std::move(option));
        argv.insert(argv.end(), {"-outfile", "out.jpg", "in.ppm"});
        const RunResult r = RunProcess(argv);
        // Uses EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in
        // functions that return void.
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        return ReadBytes("out.jpg");
    }
};

// The reference decoder of the same codec library gives exactly the same pixels.
TEST_F(JpegTest, MatchesTheReferenceDecoder) {
    // Default settings; progressive; one grey channel; no chroma subsampling at top quality;
    // horizontal subsampling only with optimised Huffman tables.
    for (const std::string options : {"", "-progressive", "-grayscale", "-sample 1x1 -quality 100", "-sample 2x1 -optimize"}) {
        SCOPED_TRACE("cjpeg " + options);
        const Bytes jpeg = Encode(options);
        // djpeg writes its result as a BMP. This test reads that BMP with DecodeBmp, so it also
        // relies on the BMP decoder being right.
        const RunResult r = RunProcess({"djpeg", "-bmp", "-outfile", "ref.bmp", "out.jpg"});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        const Bytes reference = ReadBytes("ref.bmp");
        const Picture expected = DecodeBmp(reference.data(), reference.size());
        const Picture pic = DecodeJpeg(jpeg.data(), jpeg.size());
        // No tolerance is passed, so the pixels are compared exactly.
        EXPECT_TRUE(SamePixels(expected, pic));
    }
}

// A JPEG encoded here through the library: width x height pixels of the colour space's samples,
// each row filled by row(y, samples); configure may change the settings before compressing.
Bytes EncodeWithLibrary(int width, int height, int components, J_COLOR_SPACE space,
                        const std::function<void(int, uint8_t*)>& row,
                        const std::function<void(jpeg_compress_struct&)>& configure = {}) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The library's standard error manager handles errors by printing a message and exiting, so a
    // failure here ends the test program.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates the output buffer and grows it as needed. It stays valid after the
    // object is destroyed, and std::free releases it below.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(width), c.image_height = JDIMENSION(height);
    // These must be set before jpeg_set_defaults, because the defaults are chosen from
    // in_color_space.
    c.input_components = components, c.in_color_space = space;
    jpeg_set_defaults(&c);
    // TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&c, 100, TRUE);
    // Runs after the defaults so its changes win, and before jpeg_start_compress, after which the
    // settings are fixed.
    if (configure) configure(c);
    jpeg_start_compress(&c, TRUE);
    // One row of samples, refilled by row() and written out for each scanline.
    std::vector<uint8_t> samples(size_t(width) * size_t(components));
    for (int y = 0; y < height; ++y) {
        row(y, samples.data());
        JSAMPROW rows[] = {samples.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    // Copies the data out before the compress object and its buffer are released.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return out;
}

// A CMYK JPEG, flat patches of stored ink values.
Bytes EncodeCmykJpeg(int width, int height, bool adobeMarker, const std::function<std::array<uint8_t, 4>(int, int)>& ink) {
    return EncodeWithLibrary(
        width, height, 4, JCS_CMYK,
        [&](int y, uint8_t* row) {
            for (int x = 0; x < width; ++x) {
                const auto v = ink(x, y);
                // Stores the four ink values of each pixel one after another, in C, M, Y, K order.
                std::copy(v.begin(), v.end(), row + 4 * x);
            }
        },
        [&](jpeg_compress_struct& c) { c.write_Adobe_marker = adobeMarker ? TRUE : FALSE; });
}

// A grey JPEG whose samples step along each row.
Bytes EncodeGreyJpeg(int width, int height, const std::function<void(jpeg_compress_struct&)>& configure = {}) {
    return EncodeWithLibrary(
        width, height, 1, JCS_GRAYSCALE,
        [&](int y, uint8_t* row) {
            // Wraps modulo 256, so very wide test pictures repeat the ramp.
            for (int x = 0; x < width; ++x) row[x] = uint8_t(x * 5 + y * 3);
        },
        configure);
}

TEST(JpegCmykTest, ConvertsInkToColour) {
    // Four 8 x 8 patches of stored values C, M, Y, K. With an Adobe marker the values are inverted
    // inks (255 = none), as editors write them: red = C x K / 255. Without one they are plain inks:
    // red = (255 - C) x (255 - K) / 255.
    const std::array<uint8_t, 4> patches[4] = {{255, 255, 255, 255}, {255, 0, 255, 255}, {0, 255, 255, 255}, {128, 255, 200, 128}};
    for (const bool adobe : {true, false}) {
        SCOPED_TRACE(adobe ? "Adobe marker" : "plain");
        // Patch 0 is top left, 1 top right, 2 bottom left and 3 bottom right.
        const auto patch = [&](int x, int y) { return patches[(y / 8) * 2 + x / 8]; };
        const Bytes jpeg = EncodeCmykJpeg(16, 16, adobe, patch);
        const Picture expected = MakePicture(16, 16, [&](int x, int y) {
            auto ink = patch(x, y);
            if (!adobe)
                for (auto& v : ink) v = uint8_t(255 - v);
            // Rounds a x b / 255 to nearest. With the Adobe marker, patch 3 gives red mul(128,
            // 128) = 64, green 128 and blue mul(200, 128) = 100.
            auto mul = [](int a, int b) { return uint32_t((a * b + 127) / 255); };
            // Blue comes from Y, green from M and red from C, each multiplied by K and packed as
            // 0x00RRGGBB.
            return mul(ink[2], ink[3]) | mul(ink[1], ink[3]) << 8 | mul(ink[0], ink[3]) << 16;
        });
        // Allows a difference of up to 3 per channel, because JPEG loses some detail even at
        // quality 100.
        EXPECT_TRUE(SamePixels(expected, DecodeJpeg(jpeg.data(), jpeg.size()), 3));
    }
}

TEST_F(JpegTest, RefusesDamagedStreams) {
    const Bytes jpeg = Encode("");
    const Bytes progressive = Encode("-progressive");
    Bytes noHeight = jpeg, unsupported = jpeg;
    // Starts after the two-byte start-of-image marker. Bytes 2 and 3 after the frame marker hold
    // its length and byte 4 the sample precision, so bytes 5 and 6 are the picture height.
    for (size_t i = 2; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {  // the frame header
            noHeight[i + 5] = noHeight[i + 6] = 0;
            // Changes the frame marker from baseline to the lossless process, and leaves the rest
            // of the frame as it was.
            unsupported[i + 1] = 0xC3;  // lossless process
        }
    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"not a JPEG", ToBytes("BM this is something else")},
        {"headers only", Bytes(jpeg.begin(), jpeg.begin() + 100)},
        {"cut in the middle", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
        {"end marker missing", Bytes(jpeg.begin(), jpeg.end() - 2)},
        {"progressive cut in the middle", Bytes(progressive.begin(), progressive.begin() + progressive.size() / 2)},
        {"zero height in the frame header", noHeight},
        {"lossless process", unsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            DecodeJpeg(c.bytes.data(), c.bytes.size());
            ADD_FAILURE() << "decoded";
        } catch (const PictureError& e) {
            // rfind with position 0 only matches at the very start, so this checks that every
            // refusal message begins with the "[Picture] " prefix.
            EXPECT_EQ(std::string(e.what()).rfind("[Picture] ", 0), 0u) << e.what();
        }
    }
}

TEST_F(JpegTest, SurvivesCorruption) {
    for (const std::string options : {"", "-progressive"}) {
        const Bytes jpeg = Encode(options);
        // Tries every third byte with three values, in both a baseline and a progressive stream.
        for (size_t i = 0; i < jpeg.size(); i += 3)
            for (uint8_t v : {uint8_t(0), uint8_t(0xFF), uint8_t(jpeg[i] ^ 0x10)}) {
                Bytes bad = jpeg;
                bad[i] = v;
                try {
                    const Picture pic = DecodeJpeg(bad.data(), bad.size());
                    EXPECT_EQ(pic.Pixels.size(), size_t(pic.Width) * pic.Height * 3);
                } catch (const PictureError&) {
                }
            }
    }
}

TEST_F(JpegTest, LoadsPictureFilesByKind) {
    const Bytes jpeg = Encode("");
    // EncodeBmp24 makes a file the BMP decoder can read back exactly, so the loaded picture must
    // equal source.
    WriteBytes("pic.bmp", EncodeBmp24(source));
    EXPECT_TRUE(SamePixels(source, LoadPictureFile("pic.bmp", PictureKind::Bmp)));
    EXPECT_TRUE(SamePixels(DecodeJpeg(jpeg.data(), jpeg.size()), LoadPictureFile("out.jpg", PictureKind::Jpeg)));
    // The kind passed in picks the decoder, so a JPEG file read as a BMP is refused.
    EXPECT_THROW(LoadPictureFile("out.jpg", PictureKind::Bmp), PictureError);
    // A file that cannot be opened throws a different exception type from a file whose contents
    // are refused.
    EXPECT_THROW(LoadPictureFile("missing.bmp", PictureKind::Bmp), FileOpenError);
}

// A flat grey progressive JPEG of `scans` scans: the DC coefficients, then all AC coefficients
// in as many identical scans as it takes. Each repeat decodes to the same coefficients: only the
// count grows.
Bytes ProgressiveWithScans(int scans, int side = 16) {
    // Each entry is components in the scan, component indices, first and last coefficient, and the
    // two successive-approximation bit positions. The first scan holds coefficient 0 only, the
    // second coefficients 1 to 63, both at full precision.
    static const jpeg_scan_info script[] = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
    Bytes jpeg = EncodeWithLibrary(
        side, side, 1, JCS_GRAYSCALE, [&](int, uint8_t* row) { std::fill(row, row + side, uint8_t(128)); },
        [](jpeg_compress_struct& c) {
            c.scan_info = script;
            c.num_scans = 2;
        });
    // Starts at the end-of-image marker and searches backwards for the start-of-scan marker 0xFF
    // 0xDA of the AC scan.
    size_t sos = jpeg.size() - 2;  // the last scan runs from its marker to the end-of-image marker
    while (sos > 0 && !(jpeg[sos] == 0xFF && jpeg[sos + 1] == 0xDA)) --sos;
    // The whole AC scan: its marker, its header and its data.
    const Bytes scan(jpeg.begin() + std::ptrdiff_t(sos), jpeg.end() - 2);
    // Inserts scans - 2 copies ahead of the end marker. scans = 5 gives the DC scan and four AC
    // scans. For 2 or fewer scans the file is left as encoded.
    for (int i = 2; i < scans; ++i) jpeg.insert(jpeg.end() - 2, scan.begin(), scan.end());
    return jpeg;
}

// Encoders write a handful of scans; a file with scans beyond the bound is refused before they
// are decoded (each one costs a pass over the whole picture). Large pictures have a lower bound:
// 64 scans at 4096 x 4096, 16 at the largest size.
TEST(PictureLimitsTest, AJpegWithScansBeyondTheBoundIsRefused) {
    // A 16 x 16 picture is well under any area limit, so it gets the full bound.
    EXPECT_EQ(MaxJpegScans(16 * 16), kMaxJpegScans);
    EXPECT_EQ(MaxJpegScans(int64_t(8192) * 8192), 16);
    for (const int side : {16, 4096}) {
        SCOPED_TRACE(side);
        const int most = MaxJpegScans(int64_t(side) * side);
        const Bytes two = ProgressiveWithScans(2, side);
        // The two-scan file is the reference. Repeating the AC scan must not change any pixel.
        const Picture expected = DecodeJpeg(two.data(), two.size());
        const Bytes mostScans = ProgressiveWithScans(most, side);
        EXPECT_TRUE(SamePixels(expected, DecodeJpeg(mostScans.data(), mostScans.size())));
        const Bytes tooMany = ProgressiveWithScans(most + 1, side);
        // One scan over the bound must be refused, even though every scan in it is valid.
        EXPECT_THROW(DecodeJpeg(tooMany.data(), tooMany.size()), PictureError);
    }
}

// Every decoder applies the same limits: a side of kMaxPictureSide pixels is taken, a longer one is
// refused whatever the picture's area.
TEST(PictureLimitsTest, EveryDecoderRefusesASideAboveTheLimit) {
    struct Decoder {
        const char* name;
        std::function<Bytes(int, int)> encode;
        Picture (*decode)(const uint8_t*, size_t);
    } const decoders[] = {
        {"BMP", [](int w, int h) { return MakeBmp(BmpSpec{}, w, h, [](int x, int y) { return uint32_t(x + y); }); },
         DecodeBmp},
        {"JPEG", [](int w, int h) { return EncodeGreyJpeg(w, h); }, DecodeJpeg},
    };
    const struct {
        int width, height;
        bool taken;
    } sizes[] = {{kMaxPictureSide, 8, true}, {8, kMaxPictureSide, true}, {kMaxPictureSide + 1, 8, false},
                 {8, kMaxPictureSide + 1, false}};
    for (const Decoder& d : decoders)
        for (const auto& size : sizes) {
            SCOPED_TRACE(std::string(d.name) + " " + std::to_string(size.width) + " x " + std::to_string(size.height));
            const Bytes file = d.encode(size.width, size.height);
            if (size.taken) {
                // At the limit, the decoder must return exactly the size that was asked for.
                const Picture pic = d.decode(file.data(), file.size());
                EXPECT_EQ(pic.Width, size.width);
                EXPECT_EQ(pic.Height, size.height);
            } else {
                EXPECT_THROW(d.decode(file.data(), file.size()), PictureError);
            }
        }
}

TEST(WriteBmp24Test, WritesWhatTheDecoderReads) {
    TempDir dir;
    // At 3 bytes per pixel these widths need 1, 2, 3, 0 and 3 bytes of row padding, so every
    // padding size is tried.
    for (const int width : {1, 2, 3, 4, 7}) {
        SCOPED_TRACE(width);
        const Picture pic = Gradient(width, 5);
        ASSERT_TRUE(WriteBmp24("frame.bmp", width, 5, pic.Pixels.data()));
        const Bytes file = ReadBytes("frame.bmp");
        // Must be the same size as the in-memory encoder's output for the same picture.
        EXPECT_EQ(file.size(), EncodeBmp24(pic).size());
        const Picture back = DecodeBmp(file.data(), file.size());
        EXPECT_TRUE(SamePixels(pic, back));
        // Byte 28 is the info header's bit-count field.
        EXPECT_EQ(file[28], 24);  // bits per pixel
        // The low two bytes of the file-size field at byte 2. That is enough here, since the
        // largest file, 7 x 5, is 174 bytes.
        EXPECT_EQ(file[2] | file[3] << 8, int(file.size()));
    }
    const Picture pic = Gradient(2, 2);
    // WriteBmp24 reports failure by returning false: when the file cannot be created, or when the
    // width is zero.
    EXPECT_FALSE(WriteBmp24("no-such-folder/frame.bmp", 2, 2, pic.Pixels.data()));
    EXPECT_FALSE(WriteBmp24("empty.bmp", 0, 2, pic.Pixels.data()));
}

}  // namespace
}  // namespace quarn::test
