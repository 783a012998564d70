// Sprites loaded from package entries: the picture kinds, frame sheets, tags and the failures.
#include <gtest/gtest.h>

#include <fstream>

#include "ddraw/SpriteFixture.h"
#include "media/picture/Picture.h"

namespace quarn::test {
namespace {

// Writes a real 24-bit BMP with WriteBmp24 into the temporary directory and returns its bytes, so
// a kind-1 entry holds a whole BMP file and not bare pixels.
std::vector<uint8_t> BmpBytes(int32_t w, int32_t h, const std::vector<uint8_t>& bgr) {
    EXPECT_TRUE(WriteBmp24("tmp.bmp", w, h, bgr.data()));
    return ReadBytes("tmp.bmp");
}

TEST(SpritePackage, EntryKindsSizesFramesAndTags) {
    TempDir dir;
    Screen screen(64, 48, 16);
    // Pixel bytes come as blue, green, red triples: two equal pixels, then a black one.
    const std::vector<uint8_t> redBmp = BmpBytes(3, 1, {8, 128, 255, 8, 128, 255, 0, 0, 0});
    const std::string jpegPath = std::string(QUARN_SOURCE_DIR) + "/tests/data/media/flat-red-16x8.jpg";
    // One case per entry: whether it loads, the size it ends with, how many frames it is split
    // into, and the pixel checked first.
    struct Case {
        TestEntry entry;
        bool loaded;
        int32_t width, height;  // after loading (one frame's size for sheets)
        int32_t frames;         // 0: not split
        uint32_t firstPixel;    // pixel (0, 0) of the picture or of frame 0
    } cases[] = {
        {{"raw", 3, 2, 2, RawBytes16({0x1234, 0, 5, 6})}, true, 2, 2, 0, 0x1234},
        {{"packed", 3, 2, 2, RawBytes16({0x4321, 0, 5, 6}), -1, -1, false, true}, true, 2, 2, 0, 0x4321},
        {{"bmp", 1, 3, 1, redBmp}, true, 3, 1, 0, 0xFC01},
        // a header that disagrees with its picture: the picture's size wins
        {{"liar", 1, 100, 100, redBmp}, true, 3, 1, 0, 0xFC01},
        {{"jpeg", 2, 16, 8, ReadBytes(jpegPath)}, true, 16, 8, 0, 0},
        {{"sheet", 3, 256, 64, RawBytes16(Numbered(256, 64, 0xFFFF)), 64, 64}, true, 64, 64, 4, 1},
        {{"tagged", 3, 256, 64, RawBytes16(Numbered(256, 64, 0xFFFF)), 64, 64, true}, true, 256, 64, 0, 1},
        {{"bytes", 4, 2, 2, {1, 2, 3, 4}}, true, 2, 2, 0, 0},
        // fewer bytes than Width x Height pixels
        {{"short", 3, 2, 2, RawBytes16({1, 2, 3})}, false, 0, 0, 0, 0},
    };
    std::vector<TestEntry> entries;
    for (const Case& c : cases) entries.push_back(c.entry);
    // Every case goes into one package, so each load has to find its own entry by name among the
    // others.
    WritePackage("p.vtr", entries);
    for (const Case& c : cases) {
        const std::string& name = c.entry.Name;
        TVTSprite sprite(&screen.Draw);
        testing::internal::CaptureStderr();
        // The package was written as p.vtr and is opened as P.VTR, so the load is expected to find
        // the file whatever the case of its name.
        EXPECT_EQ(sprite.LoadFromPackage("P.VTR", name), c.loaded) << name;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(sprite.Loaded, c.loaded) << name;
        if (!c.loaded) {
            // The failure text ends with the entry's name, and the same text must also reach
            // stderr.
            EXPECT_EQ(sprite.ErrorText, "[VT Sprite] Load error! File: " + name);
            EXPECT_NE(err.find(sprite.ErrorText), std::string::npos);
            continue;
        }
        // A successful load prints nothing.
        EXPECT_TRUE(err.empty()) << err;
        EXPECT_EQ(sprite.Width, c.width) << name;
        EXPECT_EQ(sprite.Height, c.height) << name;
        EXPECT_EQ(int(sprite.Frames().size()), c.frames) << name;
        // Only a split sheet animates. Its frames change every 40 ms, and frame 0 starts with
        // Numbered's first value, 1.
        if (c.frames) {
            EXPECT_EQ(sprite.FrameInterval, 40u);
            EXPECT_TRUE(sprite.Animate);
            EXPECT_EQ(sprite.Frames()[0][0], c.firstPixel) << name;
        } else if (name == "jpeg") {
            // JPEG is lossy, so only the red field at the top of the 16-bit pixel is checked,
            // along with a bound on the low bits.
            const uint32_t p = sprite.GetPixel(0, 0);  // flat red, within the codec's rounding
            EXPECT_GE(p >> 11, 29u) << std::hex << p;
            EXPECT_LE(p & 0x7FF, 0x41u) << std::hex << p;
        } else if (name == "bytes") {
            // A kind-4 entry loads with its size but no pixel buffer.
            EXPECT_EQ(sprite.Pixels(), nullptr);
        } else {
            EXPECT_EQ(sprite.GetPixel(0, 0), c.firstPixel) << name;
        }
        // WritePackage gives every entry TagA 7, but only the entry written with UseTags is
        // expected to keep it.
        if (name == "tagged") {
            EXPECT_EQ(sprite.TagA, 7);
        }
    }
}

TEST(SpritePackage, SheetFramesAdvanceEvery40MsWhenDrawn) {
    TempDir dir;
    Screen screen(64, 48, 16);
    std::vector<uint32_t> pixels(256 * 64);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 256; ++x) pixels[size_t(y * 256 + x)] = uint32_t(x / 64 + 1);  // frame number + 1
    WritePackage("anim.vtr", {{"walk", 3, 256, 64, RawBytes16(pixels), 64, 64}});
    TVTSprite sprite(&screen.Draw);
    // Written as "walk", looked up as "WALK": the entry name is matched whatever its case.
    ASSERT_TRUE(sprite.LoadFromPackage("anim.vtr", "WALK"));
    std::vector<uint32_t> shown;
    // The shown frame is clock / 40, wrapped over 4 frames. For example, 20 gives 0, 60 gives 1,
    // 120 gives 3, 160 wraps to 0, and 200 gives 1.
    for (uint32_t clock : {20u, 40u, 60u, 80u, 120u, 160u, 200u}) {
        screen.Draw.FrameClock = clock;
        sprite.DrawFrame();
        shown.push_back(screen.At(0, 0) - 1);
    }
    EXPECT_EQ(shown, (std::vector<uint32_t>{0, 1, 1, 2, 3, 0, 1}));
}

// An entry without pixels may claim any frame size (a font sheet's): whatever it claims, every
// way of drawing it draws nothing and reckons no size from the claim.
TEST(SpritePackage, AnEntryWithoutPixelsClaimingAHugeSizeDrawsNothing) {
    TempDir dir;
    Screen screen(64, 48, 16);
    // A kind-4 entry with no data whose display size is the largest int32 in both directions.
    WritePackage("p.vtr", {{"empty", 4, 0, 0, {}, 0x7FFFFFFF, 0x7FFFFFFF}});
    TVTSprite sprite(&screen.Draw);
    ASSERT_TRUE(sprite.LoadFromPackage("p.vtr", "empty"));
    screen.Fill(0x7777);
    // The sprite sits partly off the left edge, and every drawing method runs once.
    sprite.X = -3;
    sprite.Y = 5;
    sprite.DrawSprite();
    sprite.PutSprite();
    sprite.DrawScaled(71, 9);
    sprite.PutScaled(71, 9);
    sprite.DrawFrame();
    sprite.DrawRect({0, 0, 4, 4});
    for (int32_t row = 0; row < 48; ++row) ASSERT_EQ(screen.Row(row), std::vector<uint32_t>(64, 0x7777)) << row;
}

// Covers three failures: a missing file, a file the loader rejects as not a package, and an entry
// the package does not have.
TEST(SpritePackage, PackageFailuresAreReportedAndPlayGoesOn) {
    TempDir dir;
    Screen screen(64, 48, 16);
    WritePackage("p.vtr", {{"raw", 3, 1, 1, RawBytes16({1})}});
    std::ofstream("not.vtr") << "VTResource1.01 and more";
    struct Case {
        const char* package;
        const char* entry;
        std::string text;
    } cases[] = {
        {"missing.vtr", "raw", "Cannot open file missing.vtr"},
        {"not.vtr", "raw", "Not Vantor resource file! (Open/Load)"},
        {"p.vtr", "nothing", "nothing resource not found! (ReadByName, ReadByNumber)"},
    };
    for (const Case& c : cases) {
        TVTSprite sprite(&screen.Draw);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(sprite.LoadFromPackage(c.package, c.entry));
        const std::string err = testing::internal::GetCapturedStderr();
        // Ok goes false, and ErrorText holds the same message that went to stderr.
        EXPECT_FALSE(sprite.Ok);
        EXPECT_EQ(sprite.ErrorText, c.text);
        EXPECT_NE(err.find(c.text), std::string::npos) << err;
        // Drawing a sprite that failed to load must neither draw nor throw.
        sprite.DrawSprite();  // draws nothing, raises nothing
    }
}

}  // namespace
}  // namespace quarn::test
