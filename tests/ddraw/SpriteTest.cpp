// Sprites: loading by name, frame sheets, animation steps, the draw families, clipping and blending.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <filesystem>
#include <random>

#include "graphics/blend/BlendReference.h"
#include "ddraw/SpriteFixture.h"
#include "media/picture/Picture.h"

namespace quarn::test {
namespace {

// Screen size in pixels shared by every case below; positions such as kW - 20 or kH - 3 are
// derived from it so that they land on or across the right and bottom edges.
constexpr int32_t kW = 64, kH = 48;

// Each case writes a file of the given kind under its name, loads it and checks success, width and
// the first pixel; the cases show that ".SPR" is matched anywhere in the name regardless of case,
// that it wins over ".BMP", and that ".JPG" wins over ".BMP".
TEST(SpriteLoad, KindIsChosenByTheUpperCasedName) {
    enum class Written { Raw, Bmp, Jpeg };
    struct Case {
        const char* name;
        Written written;
        bool loaded;
        int32_t width;
    } cases[] = {
        {"title.spr", Written::Raw, true, 2},
        {"a.SPR.bmp", Written::Raw, true, 2},   // ".SPR" is looked for first
        {"x.Spr.old", Written::Raw, true, 2},   // anywhere in the name
        {"pic.bmp", Written::Bmp, true, 2},
        {"pic.BMP.txt", Written::Bmp, true, 2},
        {"photo.JPG", Written::Jpeg, true, 16},
        {"photo.jpg.bmp", Written::Jpeg, true, 16},  // ".JPG" before ".BMP"
        {"notes.txt", Written::Raw, false, 0},  // none of the three: a load error
    };
    // A 16-bit display, so pictures come out as 5-6-5 pixels and the raw 0x1234 is read back as
    // stored.
    Screen screen(kW, kH, 16);
    TempDir dir;
    // Two pixels stored blue, green, red: in 5-6-5 the first becomes (255 >> 3) << 11 | (128 >> 2)
    // << 5 | (8 >> 3) = 0xF800 | 0x400 | 1 = 0xFC01.
    const uint8_t bgr[6] = {8, 128, 255, 0, 0, 0};  // (R 255, G 128, B 8) and black
    const std::string jpeg = std::string(QUARN_SOURCE_DIR) + "/tests/data/media/flat-red-16x8.jpg";
    for (const Case& c : cases) {
        switch (c.written) {
            // Arguments are width 2, height 1 and 2 bytes per pixel, matching the 16-bit display.
            case Written::Raw: WriteSpr(c.name, 2, 1, 2, {0x1234, 0x0001}); break;
            case Written::Bmp: ASSERT_TRUE(WriteBmp24(c.name, 2, 1, bgr)); break;
            // The copied picture is 16 pixels wide, which is the width this case expects.
            case Written::Jpeg: std::filesystem::copy_file(jpeg, c.name); break;
        }
        TVTSprite sprite(&screen.Draw);
        EXPECT_EQ(sprite.LoadFromFile(c.name), c.loaded) << c.name;
        EXPECT_EQ(sprite.Loaded, c.loaded) << c.name;
        if (!c.loaded) continue;
        EXPECT_EQ(sprite.Width, c.width) << c.name;
        const uint32_t p = sprite.GetPixel(0, 0);
        switch (c.written) {
            case Written::Raw: EXPECT_EQ(p, 0x1234u) << c.name; break;
            case Written::Bmp: EXPECT_EQ(p, 0xFC01u) << c.name; break;
            // p >> 11 keeps the five red bits of a 5-6-5 pixel; at least 29 out of a possible 31
            // allows for lossy coding.
            case Written::Jpeg: EXPECT_GE(p >> 11, 29u) << c.name; break;  // red, within the codec's rounding
        }
    }
}

// Each case must fail to load, report the same message in ErrorText and on stderr, clear Ok, and
// leave the screen untouched when drawn with either the keyed or the opaque call.
TEST(SpriteLoad, FailuresAreReportedAndDrawNothing) {
    struct Case {
        const char* name;
        // A 4 x 2 raw file at 2 bytes per pixel holds 16 pixel bytes, so cutting 19 removes every
        // pixel and part of the header as well.
        size_t dropBytes;  // bytes cut from a raw file of 4 x 2 pixels
    } cases[] = {
        {"missing.bmp", 0},
        {"short.spr", 1},     // one byte short of Width x Height pixels
        {"header.spr", 19},   // not even a whole header
    };
    Screen screen(kW, kH, 16);
    TempDir dir;
    for (const Case& c : cases) {
        // A zero cut writes nothing, so "missing.bmp" stays absent on disk.
        if (c.dropBytes) WriteSpr(c.name, 4, 2, 2, Numbered(4, 2), c.dropBytes);
        TVTSprite sprite(&screen.Draw);
        // The message is printed to stderr, so it is captured here and searched for below.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(sprite.LoadFromFile(c.name)) << c.name;
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string text = std::string("[VT Sprite] Load error! File: ") + c.name;
        EXPECT_FALSE(sprite.Ok);
        EXPECT_EQ(sprite.ErrorText, text);
        EXPECT_NE(err.find(text), std::string::npos) << err;
        // A known fill shows whether either draw call wrote anything after the failed load.
        screen.Fill(0x5555);
        sprite.DrawSprite();
        sprite.PutSprite();
        EXPECT_EQ(screen.At(0, 0), 0x5555u);
    }
}

// Pictures are converted to the display format; raw pixels are converted only when a 16-bit
// display has 5-5-5 masks; for example, raw 0xFFFF becomes 0x7FFF there but is kept as 0xFFFF on a
// 15-bit display.
TEST(SpriteLoad, PicturesAndRawPixelsFollowTheDisplayFormat) {
    const uint8_t bgr[3] = {8, 128, 255};  // R 255, G 128, B 8
    struct Case {
        int32_t bits;
        bool forceIs555;  // a 16-bit display whose masks are 5-5-5
        uint32_t picture;
        uint32_t raw565;  // 0xFFFF stored in a raw file
    } cases[] = {
        {16, false, 0xFC01, 0xFFFF},
        {16, true, 0x7E01, 0x7FFF},  // pictures converted to 5-5-5, raw 5-6-5 converted too
        {15, false, 0x7E01, 0xFFFF}, // a 15-bit display copies raw pixels unchanged
        {24, false, 0xFF8008, 0xFFFF},
        {32, false, 0xFF8008, 0xFFFF},
    };
    TempDir dir;
    ASSERT_TRUE(WriteBmp24("p.bmp", 1, 1, bgr));
    for (const Case& c : cases) {
        Screen screen(kW, kH, c.bits);
        // Is555 is set by hand after the screen is made, so a 16-bit screen can be given 5-5-5
        // masks; a 15-bit screen always gets them.
        screen.Draw.Is555 = c.forceIs555 || c.bits == 15;
        TVTSprite picture(&screen.Draw);
        ASSERT_TRUE(picture.LoadFromFile("p.bmp"));
        EXPECT_EQ(picture.GetPixel(0, 0), c.picture) << c.bits;
        // The raw file is written with the display's bytes per pixel, so the same single 0xFFFF
        // pixel is read back whole on 24 and 32 bits.
        WriteSpr("r.spr", 1, 1, screen.Draw.BytesPerPixel, {0xFFFF});
        TVTSprite raw(&screen.Draw);
        ASSERT_TRUE(raw.LoadFromFile("r.spr"));
        EXPECT_EQ(raw.GetPixel(0, 0), c.raw565) << c.bits;
    }
}

// A 100 x 40 sheet is cut into whole frames only: 30 x 20 gives 100 / 30 = 3 columns with 10
// pixels left over, and 40 x 15 gives 40 / 15 = 2 rows with 10 rows dropped.
TEST(SpriteFrames, SheetsSplitRowMajorAndDropLeftovers) {
    struct Case {
        int32_t fw, fh, cols, rows;
    } cases[] = {{25, 20, 4, 2}, {30, 20, 3, 2}, {100, 40, 1, 1}, {40, 15, 2, 2}};
    Screen screen(kW, kH, 16);
    TempDir dir;
    const std::vector<uint32_t> pixels = Numbered(100, 40, 0xFFFF);
    for (const Case& c : cases) {
        auto sprite = MakeSprite(screen.Draw, dir, 100, 40, pixels);
        // The 40 is the frame interval used by the advance tests; the last argument is passed as
        // given.
        sprite->SetFrames(c.fw, c.fh, 40, true);
        EXPECT_EQ(sprite->FrameCols, c.cols);
        EXPECT_EQ(sprite->FrameRows, c.rows);
        EXPECT_EQ(sprite->Width, c.fw);
        EXPECT_EQ(sprite->Height, c.fh);
        EXPECT_EQ(sprite->PixelsSize(), 0u);  // the picture is replaced by its frames
        // Frames are stored row by row, so frame r * cols + col covers sheet pixels from (col *
        // fw, r * fh).
        ASSERT_EQ(sprite->Frames().size(), size_t(c.cols * c.rows));
        for (int32_t r = 0; r < c.rows; ++r)
            for (int32_t col = 0; col < c.cols; ++col) {
                const auto& frame = sprite->Frames()[size_t(r * c.cols + col)];
                // the frame's first and last pixels come from the right place of the picture
                auto at = [&](int32_t x, int32_t y) { return pixels[size_t((r * c.fh + y) * 100 + col * c.fw + x)]; };
                // Frames hold raw bytes; a 16-bit pixel is rebuilt from its low and high bytes.
                EXPECT_EQ(frame[0] | frame[1] << 8, at(0, 0));
                // The last pixel of a frame occupies its final two bytes.
                const size_t last = frame.size() - 2;
                EXPECT_EQ(frame[last] | frame[last + 1] << 8, at(c.fw - 1, c.fh - 1));
            }
    }
}

// A frame size given before any picture is kept and applied once the load succeeds.
TEST(SpriteFrames, FrameSizeGivenBeforeLoadingSplitsOnLoad) {
    Screen screen(kW, kH, 16);
    TempDir dir;
    WriteSpr("sheet.spr", 100, 40, 2, Numbered(100, 40, 0xFFFF));
    TVTSprite sprite(&screen.Draw);
    sprite.SetFrames(25, 20, 40, true);
    // With no pixels yet, no columns can be counted.
    EXPECT_EQ(sprite.FrameCols, 0);  // nothing to split yet
    ASSERT_TRUE(sprite.LoadFromFile("sheet.spr"));
    // The sheet is 100 / 25 = 4 frames across and 40 / 20 = 2 down, giving the 8 frames checked
    // next.
    EXPECT_EQ(sprite.FrameCols, 4);
    EXPECT_EQ(sprite.Frames().size(), 8u);
    // Frames[6] starts at picture pixel (50, 20).
    EXPECT_EQ(sprite.Frames()[6][0] | sprite.Frames()[6][1] << 8, Numbered(100, 40, 0xFFFF)[20 * 100 + 50]);
}

// After a first split and a draw, a second SetFrames cuts from the whole sheet, not from the
// current frame; a size of 0 x 0 keeps the earlier 25 x 20 frames, so the result is again 4 x 2.
TEST(SpriteFrames, SettingFramesAgainCutsTheWholeSheet) {
    struct Case {
        int32_t fw, fh, cols, rows;
    } cases[] = {{0, 0, 4, 2}, {25, 20, 4, 2}, {50, 40, 2, 1}, {20, 10, 5, 4}};
    Screen screen(kW, kH, 16);
    TempDir dir;
    const std::vector<uint32_t> pixels = Numbered(100, 40, 0xFFFF);
    for (const Case& c : cases) {
        auto sprite = MakeSprite(screen.Draw, dir, 100, 40, pixels);
        sprite->SetFrames(25, 20, 40, true);
        // After this draw, the pixels the sprite draws from are those of one frame, which is what
        // a second split must not cut from.
        sprite->DrawFrame();  // the drawn pixels now point into a frame
        sprite->SetFrames(c.fw, c.fh, 100, true);
        EXPECT_EQ(sprite->FrameCols, c.cols) << c.fw;
        EXPECT_EQ(sprite->FrameRows, c.rows) << c.fw;
        ASSERT_EQ(sprite->Frames().size(), size_t(c.cols * c.rows)) << c.fw;
        // Width and Height now hold the frame size, including the size kept by the 0 x 0 case.
        const int32_t fw = sprite->Width, fh = sprite->Height;
        const auto& last = sprite->Frames().back();
        const size_t end = last.size() - 2;
        // The last frame ends at sheet pixel (cols * fw - 1, rows * fh - 1); for 20 x 10 frames
        // this is (99, 39).
        EXPECT_EQ(last[end] | last[end + 1] << 8, pixels[size_t((c.rows * fh - 1) * 100 + c.cols * fw - 1)]) << c.fw;
    }
}

// Step sequences: a plain loop wraps to 0; a stop holds the last frame; ping-pong shows the end
// frame twice before turning back but turns at frame 0 without a repeat; ping-pong with a stop
// halts on 0; with one frame the index never moves.
TEST(SpriteFrames, AdvanceSequences) {
    struct Case {
        const char* name;
        bool pingPong, stopAtEnd;
        std::vector<int32_t> want;
        int32_t frames = 4;
    } cases[] = {
        {"wrap", false, false, {1, 2, 3, 0, 1, 2}},
        {"stop", false, true, {1, 2, 3, 3, 3, 3}},
        {"ping-pong", true, false, {1, 2, 3, 3, 2, 1, 0, 1, 2, 3, 3}},
        {"ping-pong stop", true, true, {1, 2, 3, 3, 2, 1, 0, 0, 0}},
        {"ping-pong, two frames", true, false, {1, 1, 0, 1, 1, 0}, 2},
        {"ping-pong, one frame", true, false, {0, 0, 0, 0}, 1},
    };
    Screen screen(kW, kH, 16);
    TempDir dir;
    for (const Case& c : cases) {
        auto sprite = MakeSprite(screen.Draw, dir, 40, 10, Numbered(40, 10));
        // The 40 x 10 picture is cut into c.frames frames side by side, each 40 / c.frames wide.
        sprite->SetFrames(40 / c.frames, 10, 40, false);
        sprite->PingPong = c.pingPong;
        sprite->StopAtEnd = c.stopAtEnd;
        screen.Draw.FrameClock = 0;
        std::vector<int32_t> got;
        for (size_t i = 0; i < c.want.size(); ++i) {
            // The clock moves by exactly the 40 ms interval before each call, so every call is
            // due.
            screen.Draw.FrameClock += 40;
            sprite->AdvanceFrame(1);
            got.push_back(sprite->FrameIndex);
        }
        EXPECT_EQ(got, c.want) << c.name;
    }
}

// A frame changes only once 40 ms have passed since LastFrameTime, and the elapsed time is counted
// with unsigned wrap.
TEST(SpriteFrames, AdvanceWaitsForTheIntervalAcrossClockWrap) {
    Screen screen(kW, kH, 16);
    TempDir dir;
    auto sprite = MakeSprite(screen.Draw, dir, 40, 10, Numbered(40, 10));
    sprite->SetFrames(10, 10, 40, true);
    screen.Draw.FrameClock = 39;
    sprite->DrawFrame();  // LastFrameTime starts at 0: not due yet
    EXPECT_EQ(sprite->FrameIndex, 0);
    screen.Draw.FrameClock = 40;
    sprite->DrawFrame();
    EXPECT_EQ(sprite->FrameIndex, 1);
    // Numbered values are the pixel index plus one, so picture pixel (10, 0) reads 11.
    EXPECT_EQ(screen.At(0, 0), 11u);  // frame 1 drawn: its first pixel is picture pixel (10, 0)
    // From 0xFFFFFFF0, 16 ms reach the wrap to 0, so a clock of 0x17 is 16 + 23 = 39 ms later.
    sprite->LastFrameTime = 0xFFFFFFF0u;
    screen.Draw.FrameClock = 0x17;  // 39 ms later through the wrap: not due
    sprite->DrawFrame();
    EXPECT_EQ(sprite->FrameIndex, 1);
    // 16 + 0x18 = 40 ms, exactly the interval, so the frame advances.
    screen.Draw.FrameClock = 0x18;
    sprite->DrawFrame();
    EXPECT_EQ(sprite->FrameIndex, 2);
}

// On every format, both the keyed and the opaque copy must match a per-pixel reference; {-49, -9}
// leaves only sprite column 49 of row 9 at screen (0, 0), and {kW - 1, 0} leaves one column.
TEST(SpriteDraw, OpaqueAndKeyedCopiesClipOnEveryFormat) {
    struct Case {
        int32_t x, y;
    } positions[] = {{5, 7}, {-10, 3}, {kW - 20, kH - 3}, {-49, -9}, {kW - 1, 0}, {0, 0}};
    for (int32_t bits : {15, 16, 24, 32}) {
        Screen screen(kW, kH, bits);
        TempDir dir;
        // Pixel values are masked to the format's bits; 24 and 32 bits share the 24-bit mask.
        const uint32_t mask = bits == 15 ? 0x7FFF : bits == 16 ? 0xFFFF : 0xFFFFFF;
        std::vector<uint32_t> pixels = Numbered(50, 10, mask);
        // Every third pixel is 0, the value a keyed draw skips.
        for (size_t i = 0; i < pixels.size(); i += 3) pixels[i] = 0;  // transparent pixels
        auto sprite = MakeSprite(screen.Draw, dir, 50, 10, pixels);
        for (const auto& pos : positions)
            for (bool keyed : {false, true}) {
                const uint32_t background = 0x1111;
                screen.Fill(background);
                sprite->X = pos.x;
                sprite->Y = pos.y;
                // DrawSprite is the keyed draw and PutSprite the opaque one, as the reference
                // below expects.
                keyed ? sprite->DrawSprite() : sprite->PutSprite();
                for (int32_t y = 0; y < kH; ++y)
                    for (int32_t x = 0; x < kW; ++x) {
                        // Sprite coordinates of this screen pixel; outside 0..49 by 0..9 the
                        // background must remain.
                        const int32_t sx = x - pos.x, sy = y - pos.y;
                        uint32_t want = background;
                        if (sx >= 0 && sx < 50 && sy >= 0 && sy < 10) {
                            const uint32_t p = pixels[size_t(sy * 50 + sx)];
                            if (!(keyed && p == 0)) want = p;
                        }
                        ASSERT_EQ(screen.At(x, y), want) << bits << " bits at (" << x << "," << y << ") sprite at "
                                                         << pos.x << "," << pos.y << " keyed " << keyed;
                    }
            }
    }
}

// A hidden sprite draws nothing through any call; with alpha 0 or below, every call draws nothing
// except a keyed scaled draw at a size other than natural, which ignores alpha.
TEST(SpriteDraw, HiddenOrTransparentDrawsNothing) {
    Screen screen(kW, kH, 16);
    TempDir dir;
    auto sprite = MakeSprite(screen.Draw, dir, 4, 4, Numbered(4, 4));
    struct Case {
        bool visible;
        int32_t alpha;
        bool scaledKeyedDraws;  // a keyed scaled draw ignores alpha
    } cases[] = {{false, 255, false}, {true, 0, true}, {true, -5, true}};
    for (const Case& c : cases) {
        screen.Fill(0x2222);
        sprite->Visible = c.visible;
        sprite->Alpha = c.alpha;
        sprite->DrawSprite();
        sprite->PutSprite();
        sprite->PutScaled(8, 8);
        // At its natural 4 x 4 size, DrawScaled behaves like DrawSprite and so draws nothing when
        // alpha is zero or negative.
        sprite->DrawScaled(4, 4);
        EXPECT_EQ(screen.At(0, 0), 0x2222u) << c.visible << " " << c.alpha;
        sprite->DrawScaled(8, 8);
        // A drawn pixel at (0, 0) is the first Numbered value, 1.
        EXPECT_EQ(screen.At(0, 0), c.scaledKeyedDraws ? 1u : 0x2222u) << c.visible << " " << c.alpha;
    }
}

// Positions at the limits of int32_t, where adding the width would overflow, must draw nothing
// through every draw call, including DrawRect.
TEST(SpriteDraw, FarPositionsDrawNothing) {
    Screen screen(kW, kH, 16);
    TempDir dir;
    auto sprite = MakeSprite(screen.Draw, dir, 4, 4, Numbered(4, 4));
    const int32_t far[] = {INT32_MIN, INT32_MAX, -(1 << 30), 1 << 30};
    for (int32_t x : far)
        for (int32_t y : {0, x}) {
            screen.Fill(0x2222);
            sprite->X = x;
            sprite->Y = y;
            sprite->DrawSprite();
            sprite->PutSprite();
            sprite->DrawScaled(8, 8);
            sprite->PutScaled(8, 8);
            sprite->DrawRect({0, 0, 4, 4});
            for (int32_t row = 0; row < kH; ++row)
                ASSERT_EQ(screen.Row(row), std::vector<uint32_t>(kW, 0x2222)) << x << "," << y;
        }
}

// Blending through the sprite: the path follows HasMMX and visibility; the colours follow the
// formula on every path, and the keying follows the path's rule.
TEST(SpriteBlend, PathsKeyAndBlendAsTheirRulesSay) {
    // The chosen path depends on HasMMX and on whether the whole sprite is on the screen; colours
    // must match BlendReference on every path, and keying differs by path.
    struct Case {
        const char* name;
        bool hasMMX;
        int32_t x;          // -1 puts the sprite partly off the screen
        // In the two-pixel path a pair is skipped only when both pixels are 0; otherwise a 0 in
        // the pair is blended as black.
        bool pairKeying;    // a 0 beside a colour is blended as black
    } cases[] = {
        {"wide", true, 4, false},
        {"two-pixel", false, 4, true},
        {"per-pixel, partly visible", false, -1, false},
        {"per-pixel, touching the right edge", true, kW - 9, false},
    };
    for (int32_t bits : {15, 16}) {
        const blend::Layout layout = bits == 15 ? blend::Layout::Rgb555 : blend::Layout::Rgb565;
        const uint32_t white = bits == 15 ? 0x7FFF : 0xFFFF;
        // pairs: (0, white), (white, white), (0, 0), then an odd last pixel
        const std::vector<uint32_t> pixels = {0, white, white, white, 0, 0, 0x1234 & white, white, 0x0421};
        for (const Case& c : cases)
            for (int32_t alpha : {1, 128, 254}) {
                Screen screen(kW, kH, bits);
                TempDir dir;
                screen.Draw.HasMMX = c.hasMMX;
                auto sprite = MakeSprite(screen.Draw, dir, 9, 1, pixels);
                sprite->Alpha = alpha;
                sprite->X = c.x;
                sprite->Y = 2;
                const uint16_t background = 0x4210;
                for (bool keyed : {true, false}) {
                    screen.Fill(background);
                    keyed ? sprite->DrawSprite() : sprite->PutSprite();
                    for (int32_t i = 0; i < 9; ++i) {
                        // Pixels left of the screen, as with x = -1, are not checked.
                        if (c.x + i < 0) continue;
                        const uint32_t s = pixels[size_t(i)];
                        // The pair's first index; for example, i = 5 gives 4.
                        const size_t pair = size_t(i & ~1);
                        // For index 8 the partner would be index 9, which does not exist, so the
                        // pair is never counted as zero.
                        const bool pairZero = pair + 1 < pixels.size() && pixels[pair] == 0 && pixels[pair + 1] == 0;
                        // Pair keying covers indexes 0 to 7 only; the unpaired pixel and the other
                        // paths skip a pixel by its own value being 0.
                        const bool skip = keyed && (c.pairKeying && i < 8 ? pairZero : s == 0);
                        // Unkeyed draws blend every pixel, 0 included, against the background.
                        const uint32_t want = skip ? background : BlendReference(uint16_t(s), background, alpha, layout);
                        EXPECT_EQ(screen.At(c.x + i, 2), want)
                            << c.name << " bits " << bits << " alpha " << alpha << " keyed " << keyed << " pixel " << i;
                    }
                }
            }
    }
}

// On 24 and 32 bits a sprite with alpha below 255 draws nothing through either call, and an opaque
// one draws normally.
TEST(SpriteBlend, TrueColourModesDrawNothingBlended) {
    for (int32_t bits : {24, 32}) {
        Screen screen(kW, kH, bits);
        TempDir dir;
        auto sprite = MakeSprite(screen.Draw, dir, 4, 4, Numbered(4, 4, 0xFFFFFF));
        screen.Fill(0x2222);
        sprite->Alpha = 128;
        sprite->DrawSprite();
        sprite->PutSprite();
        EXPECT_EQ(screen.At(0, 0), 0x2222u);
        sprite->Alpha = 255;
        sprite->PutSprite();
        // The first Numbered pixel is 1.
        EXPECT_EQ(screen.At(0, 0), 1u);
    }
}

// At natural size DrawScaled blends with Alpha like DrawSprite and keeps 0 transparent; at 4 x 4
// it ignores alpha and doubles each pixel, so source row {0xFFFF, 0} becomes {0xFFFF, 0xFFFF, 0,
// 0} on screen rows 0 and 1.
TEST(SpriteScaled, NaturalSizeIsDrawSpriteWithAlphaOtherSizesIgnoreIt) {
    Screen screen(kW, kH, 16);
    TempDir dir;
    auto sprite = MakeSprite(screen.Draw, dir, 2, 2, {0xFFFF, 0, 0xFFFF, 0xFFFF});
    sprite->Alpha = 128;
    screen.Fill(0);
    sprite->DrawScaled(2, 2);
    EXPECT_EQ(screen.At(0, 0), BlendReference(0xFFFF, 0, 128, blend::Layout::Rgb565));
    EXPECT_EQ(screen.At(1, 0), 0u);
    screen.Fill(0);
    sprite->DrawScaled(4, 4);
    const std::vector<uint32_t> want = {0xFFFF, 0xFFFF, 0, 0};
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 4; ++x) EXPECT_EQ(screen.At(x, y), want[size_t(x)]) << x << "," << y;
    EXPECT_EQ(screen.At(3, 3), 0xFFFFu);
    // Column 4 lies beyond the 4-pixel scaled width and keeps the fill.
    EXPECT_EQ(screen.At(4, 0), 0u);
}

// The step is (srcW << 16) / dstW: for 8 to 3 it is 174762, so column 1 takes 174762 >> 16 = 2 and
// column 2 takes 349524 >> 16 = 5; clipped columns are stepped over, not redistributed.
TEST(SpriteScaled, SteppingAndClippingFollowTheUnclippedSizes) {
    // 8 source columns to 3: destination columns take 0, 2 and 5; 4 to 8 doubles them.
    struct Case {
        int32_t srcW, dstW, x;
        std::vector<int32_t> columns;  // source column per visible destination column from x (or 0)
    } cases[] = {
        {8, 3, 0, {0, 2, 5}},
        {4, 8, 0, {0, 0, 1, 1, 2, 2, 3, 3}},
        {4, 8, -5, {2, 3, 3}},  // the first five destination columns are stepped over
        {4, 8, kW - 3, {0, 0, 1}},
    };
    Screen screen(kW, kH, 16);
    TempDir dir;
    for (const Case& c : cases) {
        // Numbered makes each source column's value its index plus one, which is what the
        // expectations add.
        auto sprite = MakeSprite(screen.Draw, dir, c.srcW, 1, Numbered(c.srcW, 1));
        for (bool keyed : {true, false}) {
            screen.Fill(0);
            sprite->X = c.x;
            keyed ? sprite->DrawScaled(c.dstW, 1) : sprite->PutScaled(c.dstW, 1);
            // The first visible screen column; a negative x starts drawing at column 0.
            const int32_t first = std::max(c.x, 0);
            for (size_t i = 0; i < c.columns.size(); ++i)
                EXPECT_EQ(screen.At(first + int32_t(i), 0), uint32_t(c.columns[i] + 1))
                    << c.srcW << "->" << c.dstW << " at " << c.x << " keyed " << keyed << " column " << i;
            // The column after the last drawn one must keep the 0 fill when it is on the screen.
            if (first + int32_t(c.columns.size()) < kW) {
                EXPECT_EQ(screen.At(first + int32_t(c.columns.size()), 0), 0u);
            }
        }
    }
}

// Pictures with transparent pixels, enlarged and reduced (beyond half the size too) at places that
// clip every edge, against the stepping written out pixel by pixel.
TEST(SpriteScaled, KeyedAndOpaqueDrawsMatchTheSteppingPixelByPixel) {
    // A random picture with about one pixel in four set to 0 is drawn enlarged, reduced and
    // clipped, and every screen pixel is compared with a reference built from the same 16.16
    // fixed-point stepping.
    struct Case {
        int32_t srcW, srcH, dstW, dstH, x, y;
    } cases[] = {
        {20, 10, 50, 31, 3, 2},            // enlarged, inside
        {40, 30, 17, 11, 5, 5},            // reduced
        {60, 40, 7, 9, 0, 0},              // reduced to an eighth of the width
        {33, 9, 33, 20, 10, 3},            // only taller
        {16, 16, 70, 60, -5, -7},          // larger than the screen: every edge clipped
        {25, 13, 40, 26, kW - 30, kH - 10},  // past the right and bottom edges
    };
    Screen screen(kW, kH, 16);
    TempDir dir;
    std::mt19937 rng(5);
    for (const Case& c : cases) {
        std::vector<uint32_t> pixels(size_t(c.srcW) * c.srcH);
        for (auto& p : pixels) p = rng() % 4 == 0 ? 0 : (rng() & 0xFFFF);
        auto sprite = MakeSprite(screen.Draw, dir, c.srcW, c.srcH, pixels);
        sprite->X = c.x;
        sprite->Y = c.y;
        // 16.16 fixed-point steps, computed in 64 bits the way the scaled draws step.
        const int64_t stepX = (int64_t(c.srcW) << 16) / c.dstW, stepY = (int64_t(c.srcH) << 16) / c.dstH;
        for (bool keyed : {true, false}) {
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x) screen.Draw.WorkDesc.Set(x, y, uint32_t(x * 7 + y * 131 + 1));
            std::vector<uint32_t> want(size_t(kW) * kH);
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x) want[size_t(y * kW + x)] = screen.At(x, y);
            for (int32_t j = 0; j < c.dstH; ++j)
                for (int32_t i = 0; i < c.dstW; ++i) {
                    const int32_t tx = c.x + i, ty = c.y + j;
                    if (tx < 0 || ty < 0 || tx >= kW || ty >= kH) continue;
                    // Destination (i, j) takes source (i * stepX >> 16, j * stepY >> 16).
                    const uint32_t p = pixels[size_t((j * stepY >> 16) * c.srcW + (i * stepX >> 16))];
                    // The keyed draw leaves 0 pixels showing the background; the opaque draw
                    // copies them.
                    if (!keyed || p != 0) want[size_t(ty * kW + tx)] = p;
                }
            keyed ? sprite->DrawScaled(c.dstW, c.dstH) : sprite->PutScaled(c.dstW, c.dstH);
            for (int32_t y = 0; y < kH; ++y)
                for (int32_t x = 0; x < kW; ++x)
                    ASSERT_EQ(screen.At(x, y), want[size_t(y * kW + x)])
                        << c.srcW << "x" << c.srcH << "->" << c.dstW << "x" << c.dstH << " keyed " << keyed << " at "
                        << x << "," << y;
        }
    }
}

// DrawRect draws a sub-rectangle of the sheet keyed at X, Y and clips at the screen edges; a
// rectangle that is empty or reaches past the sheet's right or bottom draws nothing.
TEST(SpriteRect, ClipsAtTheEdgesAndRefusesRectanglesBeyondThePicture) {
    Screen screen(kW, kH, 16);
    TempDir dir;
    std::vector<uint32_t> pixels = Numbered(14, 13);
    // Index 8 is column 8 of row 0, inside the rectangle's columns 7 to 13.
    pixels[8] = 0;  // a transparent pixel in the glyph's first row
    auto sheet = MakeSprite(screen.Draw, dir, 14, 13, pixels);
    struct Case {
        const char* name;
        TRect src;
        int32_t x, y;
        // For X = -3 this is 7 + 3 = 10, the first source column still on the screen.
        int32_t firstColumn;  // source column drawn at the first visible target column; -1 none
    } cases[] = {
        {"inside", {7, 0, 14, 13}, 10, 0, 7},
        {"X = -3", {7, 0, 14, 13}, -3, 0, 10},
        {"right edge", {7, 0, 14, 13}, kW - 2, 0, 7},
        {"past the sheet's right edge", {7, 0, 15, 13}, 10, 0, -1},
        {"past the sheet's bottom", {7, 0, 14, 14}, 10, 0, -1},
        {"empty", {7, 0, 7, 13}, 10, 0, -1},
    };
    for (const Case& c : cases) {
        screen.Fill(0x3333);
        sheet->X = c.x;
        sheet->Y = c.y;
        sheet->DrawRect(c.src);
        const int32_t first = std::max(c.x, 0);
        if (c.firstColumn < 0) {
            EXPECT_EQ(screen.At(first, 0), 0x3333u) << c.name;
            continue;
        }
        // Columns drawn: up to the rectangle's right edge, cut at the screen; at kW - 2 only 2
        // remain.
        const int32_t visible = std::min(c.src.Right - c.firstColumn, kW - first);
        for (int32_t y = 0; y < kH; ++y)
            for (int32_t i = 0; i < visible; ++i) {
                // Rows 13 and below lie under the 13-row sheet, so 0 stands for "background
                // expected".
                const uint32_t p = y < 13 ? pixels[size_t(y * 14 + c.firstColumn + i)] : 0;
                EXPECT_EQ(screen.At(first + i, y), p == 0 ? 0x3333u : p) << c.name << " (" << i << "," << y << ")";
            }
        if (first + visible < kW) {
            EXPECT_EQ(screen.At(first + visible, 0), 0x3333u) << c.name;
        }
    }
}

// GetPixel returns the stored value in the display's width and 0 both for a stored 0, as at (2,
// 1), and for any coordinate outside the picture.
TEST(SpritePixel, GetPixelReadsTheRawValueOrZeroOutside) {
    for (int32_t bits : {16, 24, 32}) {
        Screen screen(kW, kH, bits);
        TempDir dir;
        const uint32_t mask = bits == 16 ? 0xFFFF : 0xFFFFFF;
        auto sprite = MakeSprite(screen.Draw, dir, 3, 2, {1, 2, 3, 0xABCDEF & mask, 5, 0});
        EXPECT_EQ(sprite->GetPixel(0, 1), 0xABCDEFu & mask);
        EXPECT_EQ(sprite->GetPixel(2, 1), 0u);
        EXPECT_EQ(sprite->GetPixel(3, 0), 0u);
        EXPECT_EQ(sprite->GetPixel(-1, 0), 0u);
    }
}

// The list owns its sprites: Remove gives ownership back to the caller, returns nullptr for a
// sprite no longer listed, and Clear empties the list.
TEST(SpriteList, OwnsClearsAndGivesUpItsSprites) {
    Screen screen(kW, kH, 16);
    TVTSprites list(&screen.Draw);
    TVTSprite* a = list.Add(std::make_unique<TVTSprite>(&screen.Draw));
    list.Add(std::make_unique<TVTSprite>(&screen.Draw));
    std::unique_ptr<TVTSprite> taken = list.Remove(a);
    EXPECT_EQ(taken.get(), a);
    EXPECT_EQ(list.Items.size(), 1u);
    EXPECT_EQ(list.Remove(a), nullptr);
    list.Clear();
    EXPECT_TRUE(list.Items.empty());
}

}  // namespace
}  // namespace quarn::test
