// PNG and TGA pictures with their alpha, decoded to straight-alpha ARGB words. The files are made
// here: by the ffmpeg command line from known RGBA bytes, or written byte by byte for the layouts
// ffmpeg does not write (palette transparency, bottom-up and 24-bit TGA).
#include "platform/AlphaPicture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "support/Files.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using test::Bytes;

constexpr int kW = 5, kH = 3;

// Straight-alpha ARGB words with alpha 0, 1, 128, 255 and more among them.
std::vector<uint32_t> Expected(bool withAlpha) {
    const uint8_t alphas[] = {0, 1, 64, 128, 200, 255, 254, 30};
    std::vector<uint32_t> px;
    for (int i = 0; i < kW * kH; ++i) {
        const uint32_t a = withAlpha ? alphas[i % 8] : 255;
        px.push_back(a << 24 | uint32_t(40 * i + 7) % 256 << 16 | uint32_t(255 - 17 * i) << 8 | uint32_t(i * 53 % 256));
    }
    return px;
}

// The words as bytes in the order given ("RGBA", "BGRA", "BGR"), rows top first or bottom first.
Bytes Packed(const std::vector<uint32_t>& px, const std::string& order, bool bottomUp) {
    Bytes out;
    for (int row = 0; row < kH; ++row) {
        const int y = bottomUp ? kH - 1 - row : row;
        for (int x = 0; x < kW; ++x)
            for (char c : order) {
                const int shift = c == 'A' ? 24 : c == 'R' ? 16 : c == 'G' ? 8 : 0;
                out.push_back(uint8_t(px[y * kW + x] >> shift));
            }
    }
    return out;
}

void Put16(Bytes& b, int v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void PutBe32(Bytes& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

// An uncompressed true-colour TGA of the picture.
Bytes Tga(const std::vector<uint32_t>& px, bool withAlpha, bool bottomUp) {
    Bytes b = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(b, kW);
    Put16(b, kH);
    b.push_back(withAlpha ? 32 : 24);
    b.push_back(uint8_t((withAlpha ? 8 : 0) | (bottomUp ? 0 : 0x20)));
    const Bytes pixels = Packed(px, withAlpha ? "BGRA" : "BGR", bottomUp);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

void PngChunk(Bytes& png, const char* type, const Bytes& data) {
    PutBe32(png, uint32_t(data.size()));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    PutBe32(png, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// An 8-bit palette PNG whose index i (of x + y) takes palette[i] with alpha transparency[i] (255
// beyond the list).
Bytes PalettePng(const std::vector<uint32_t>& palette, const Bytes& transparency) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    PutBe32(header, kW);
    PutBe32(header, kH);
    header.insert(header.end(), {8, 3, 0, 0, 0});
    PngChunk(png, "IHDR", header);
    Bytes plte;
    for (uint32_t c : palette) plte.insert(plte.end(), {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    PngChunk(png, "PLTE", plte);
    PngChunk(png, "tRNS", transparency);
    Bytes rows;
    for (int y = 0; y < kH; ++y) {
        rows.push_back(0);  // no filter
        for (int x = 0; x < kW; ++x) rows.push_back(uint8_t((x + y) % palette.size()));
    }
    uLongf size = compressBound(uLong(rows.size()));
    Bytes packed(size);
    EXPECT_EQ(compress(packed.data(), &size, rows.data(), uLong(rows.size())), Z_OK);
    packed.resize(size);
    PngChunk(png, "IDAT", packed);
    PngChunk(png, "IEND", {});
    return png;
}

std::vector<uint32_t> PaletteExpected(const std::vector<uint32_t>& palette, const Bytes& transparency) {
    std::vector<uint32_t> px;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const size_t i = (x + y) % palette.size();
            const uint32_t a = i < transparency.size() ? transparency[i] : 255;
            px.push_back(a << 24 | (palette[i] & 0xFFFFFF));
        }
    return px;
}

// The RGBA bytes of the picture turned into another file by the ffmpeg command line.
void Ffmpeg(const std::string& out, const std::vector<std::string>& outputOptions) {
    test::WriteBytes("in.rgba", Packed(Expected(true), "RGBA", false));
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "rawvideo", "-pix_fmt", "rgba",
                                     "-s", std::to_string(kW) + "x" + std::to_string(kH), "-i", "in.rgba"};
    argv.insert(argv.end(), outputOptions.begin(), outputOptions.end());
    argv.push_back(out);
    const test::RunResult r = test::RunProcess(argv);
    ASSERT_EQ(r.ExitCode, 0) << r.Ending() << ": " << r.Err;
}

TEST(AlphaPicture, DecodesPngAndTgaWithTheirAlpha) {
    test::TempDir dir;
    const std::vector<uint32_t> palette = {0x102030, 0xFF8000, 0x00FF7F, 0xABCDEF};
    struct Case {
        const char* file;
        std::vector<uint32_t> expected;
    };
    std::vector<Case> cases;
    Ffmpeg("rgba.png", {"-pix_fmt", "rgba"});
    cases.push_back({"rgba.png", Expected(true)});
    Ffmpeg("rgb.png", {"-pix_fmt", "rgb24"});
    cases.push_back({"rgb.png", Expected(false)});
    Ffmpeg("packed.tga", {"-pix_fmt", "bgra"});  // ffmpeg packs runs (RLE) by default
    cases.push_back({"packed.tga", Expected(true)});
    Ffmpeg("PLAIN.TGA", {"-pix_fmt", "bgra", "-rle", "0"});
    cases.push_back({"PLAIN.TGA", Expected(true)});
    test::WriteBytes("bottomup.tga", Tga(Expected(true), true, true));
    cases.push_back({"bottomup.tga", Expected(true)});
    test::WriteBytes("rgb.tga", Tga(Expected(false), false, false));
    cases.push_back({"rgb.tga", Expected(false)});
    // One fully transparent entry (a colour key to the decoder), then partial transparency.
    test::WriteBytes("key.png", PalettePng(palette, {255, 0}));
    cases.push_back({"key.png", PaletteExpected(palette, {255, 0})});
    test::WriteBytes("glass.png", PalettePng(palette, {0, 128, 77}));
    cases.push_back({"glass.png", PaletteExpected(palette, {0, 128, 77})});
    // A PNG is known by its content whatever its name.
    test::WriteBytes("renamed.tga", test::ReadBytes("rgba.png"));
    cases.push_back({"renamed.tga", Expected(true)});

    for (const Case& c : cases) {
        AlphaPicture picture;
        std::string error;
        ASSERT_TRUE(LoadAlphaPicture(c.file, picture, error)) << c.file << ": " << error;
        EXPECT_EQ(picture.Width, kW) << c.file;
        EXPECT_EQ(picture.Height, kH) << c.file;
        EXPECT_EQ(picture.Pixels, c.expected) << c.file;
    }
}

TEST(AlphaPicture, RefusesOtherAndDamagedFilesWithAReason) {
    test::TempDir dir;
    Ffmpeg("good.png", {"-pix_fmt", "rgba"});
    const Bytes good = test::ReadBytes("good.png");
    test::WriteBytes("cut.png", Bytes(good.begin(), good.begin() + 60));
    test::WriteBytes("text.png", Bytes{'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
    test::WriteBytes("short.tga", Bytes{0, 0, 2, 0, 0, 0});
    Bytes bmp(58, 0);  // a 1 x 1 BMP: not decoded here, whatever it holds
    bmp[0] = 'B', bmp[1] = 'M', bmp[2] = 58, bmp[10] = 54, bmp[14] = 40, bmp[18] = 1, bmp[22] = 1, bmp[26] = 1, bmp[28] = 24;
    test::WriteBytes("picture.bmp", bmp);
    for (const char* file : {"missing.png", "cut.png", "text.png", "short.tga", "picture.bmp"}) {
        AlphaPicture picture;
        std::string error;
        EXPECT_FALSE(LoadAlphaPicture(file, picture, error)) << file;
        EXPECT_FALSE(error.empty()) << file;
    }
}

}  // namespace
}  // namespace quarn
