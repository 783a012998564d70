// Sprites on the recording fake device: textures of exact size from BMP and JPEG files, the colour
// key, the source rectangle of both draws, the alpha held to a byte's range, and failed loads.
#include <gtest/gtest.h>

#include <vector>

#include "d3d/DeviceFixture.h"
#include "d3d/Sprite.h"
#include "media/picture/Picture.h"
#include "support/Pictures.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using test::FakeDeviceLog;
using test::FakeOpener;
using test::FakeRenderDevice;

// A 24-bit BMP whose pixels are given as 0xRRGGBB, rows top first.
void WriteBmp(const std::string& name, int w, int h, const std::vector<uint32_t>& rgb) {
    // The bytes go out blue, green, red for each pixel, the order a 24-bit BMP stores, so a value
    // such as 0x010000 keeps its red byte on disk.
    std::vector<uint8_t> rows;
    for (const uint32_t p : rgb) rows.insert(rows.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)});
    // An ASSERT inside a void helper returns only from the helper; the calling test carries on and
    // fails later, at the load.
    ASSERT_TRUE(WriteBmp24(name, w, h, rows.data()));
}

class SpriteTest : public ::testing::Test {
protected:
    // log_ and device_ are declared before d3d_, so they already exist when its constructor hands
    // them to FakeOpener; the 8 x 8 target is cleared to 0 before any test draws.
    SpriteTest() : d3d_(FakeOpener(log_, &device_), 8, 8, true, true, true, true) { d3d_.Clear(0); }

    test::TempDir dir_;
    FakeDeviceLog log_;
    FakeRenderDevice* device_ = nullptr;
    TZRD3D d3d_;
};

TEST_F(SpriteTest, NewSpriteIsOpaqueWhiteVisibleAtTheOrigin) {
    const TZRSprite s(d3d_);
    EXPECT_TRUE(s.Ok);
    EXPECT_EQ(s.Color, 0xFFFFFFFFu);
    EXPECT_EQ(s.Alpha, 255);
    EXPECT_TRUE(s.Visible);
    EXPECT_EQ(s.X, 0);
    EXPECT_EQ(s.Y, 0);
}

TEST_F(SpriteTest, ColourKeyClearsOnlyPureBlack) {
    // Pure black, near-black in each channel, and a colour.
    WriteBmp("k.bmp", 4, 1, {0x000000, 0x010000, 0x000001, 0x808080});
    // The same picture is loaded once with kOpaqueBlackKey and once with key 0, and only the keyed
    // pass may let pure black through.
    for (const uint32_t key : {kOpaqueBlackKey, 0u}) {
        TZRSprite s(d3d_);
        s.LoadFromFile("k.bmp", key);
        ASSERT_TRUE(s.Ok) << s.ErrorText;
        // The fake's Clear ORs in 0xFF000000, so this blue frame reads back as 0xFF0000FF wherever
        // the sprite leaves it showing.
        d3d_.Clear(0xFF0000FFu);
        s.Draw();
        // With the key, pixel 0 is transparent and the blue frame shows; with key 0 it is drawn as
        // opaque black. Pixels 1 and 2 are off black by one in a single channel and must survive
        // both passes.
        EXPECT_EQ(device_->Pixel(0, 0), key ? 0xFF0000FFu : 0xFF000000u) << std::hex << key;
        EXPECT_EQ(device_->Pixel(1, 0), 0xFF010000u);
        EXPECT_EQ(device_->Pixel(2, 0), 0xFF000001u);
        EXPECT_EQ(device_->Pixel(3, 0), 0xFF808080u);
    }
}

TEST_F(SpriteTest, TexturesHaveThePicturesSizeAndBothDrawsMapTheSourceRectangle) {
    WriteBmp("p.bmp", 3, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFF00FF});
    TZRSprite s(d3d_);
    s.LoadFromFile("p.bmp", 0);
    EXPECT_EQ(log_.TexturesMade, (std::vector<std::pair<int, int>>{{3, 2}}));
    EXPECT_EQ(s.ImageWidth, 3);
    EXPECT_EQ(s.ImageHeight, 2);
    s.SetX(1);
    s.SetY(2);
    // The plain Draw at (1, 2) is painted over by the opaque scaled draw that follows, so the
    // pixels checked below come from the second call.
    s.Draw();
    s.DrawScaled(6, 2);  // twice as wide only
    ASSERT_EQ(log_.Draws.size(), 2u);
    const RenderRect whole{0, 0, 3, 2};
    EXPECT_EQ(log_.Draws[0].Source, whole);
    EXPECT_EQ(log_.Draws[0].Destination, (RenderRect{1, 2, 3, 2}));
    EXPECT_EQ(log_.Draws[1].Source, whole);
    EXPECT_EQ(log_.Draws[1].Destination, (RenderRect{1, 2, 6, 2}));
    // Each texel twice across, once down.
    EXPECT_EQ(device_->Pixel(1, 2), 0xFFFF0000u);
    // On the fake, destination column dx samples source column (2dx+1)*3/12: dx 0 and 1 give 0 and
    // dx 2 gives 1, so x 1 and 2 are red and x 3 is green.
    EXPECT_EQ(device_->Pixel(2, 2), 0xFFFF0000u);
    EXPECT_EQ(device_->Pixel(3, 2), 0xFF00FF00u);
    // Pixel (6, 3) is dx 5 and dy 1: 11*3/12 = 2 and 3*2/4 = 1, so texel (2, 1), 0xFF00FF.
    EXPECT_EQ(device_->Pixel(6, 3), 0xFFFF00FFu);
}

TEST_F(SpriteTest, JpegLoadsAsAnOpaqueTextureOfItsSize) {
    // ffmpeg writes a 10 x 6 JPEG of one flat colour into the current directory; a nonzero exit
    // stops the test and shows its stderr.
    const test::RunResult r = test::RunProcess({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                                "color=c=0x2080C0:s=10x6", "-frames:v", "1", "c.jpg"});
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    TZRSprite s(d3d_);
    s.LoadFromFile("C.JPG", kOpaqueBlackKey);  // found whatever the letter case
    ASSERT_TRUE(s.Ok) << s.ErrorText;
    EXPECT_EQ(log_.TexturesMade, (std::vector<std::pair<int, int>>{{10, 6}}));
    s.Draw();
    const uint32_t p = device_->Pixel(3, 3);
    // JPEG is lossy, so each channel may be up to 3 off the colour that was encoded.
    EXPECT_NEAR(int(p >> 16 & 0xFF), 0x20, 3);
    EXPECT_NEAR(int(p >> 8 & 0xFF), 0x80, 3);
    EXPECT_NEAR(int(p & 0xFF), 0xC0, 3);
}

TEST_F(SpriteTest, AlphaIsHeldToAByteAndAppliedWhenChanged) {
    struct Case {
        int32_t set;
        uint8_t alpha;
        bool drawn;
    };
    // 300 and 256 must clamp to 255 rather than wrap to a byte; 0 and every negative value clamp
    // to 0, and at 0 neither Draw nor DrawScaled reaches the device.
    const Case cases[] = {{255, 255, true}, {128, 128, true}, {300, 255, true}, {256, 255, true},
                          {1, 1, true},     {0, 0, false},    {-1, 0, false},   {-300, 0, false}};
    WriteBmp("w.bmp", 1, 1, {0xFFFFFF});
    for (const Case& c : cases) {
        TZRSprite s(d3d_);
        s.LoadFromFile("w.bmp", 0);
        s.SetAlpha(c.set);
        EXPECT_EQ(s.Alpha, c.alpha) << c.set;
        // Color carries the alpha in its top byte over white, e.g. a set of 128 gives 0x80FFFFFF.
        EXPECT_EQ(s.Color, uint32_t(c.alpha) << 24 | 0xFFFFFFu) << c.set;
        // Draws is emptied per case so that only this sprite's two calls are counted.
        log_.Draws.clear();
        s.Draw();
        s.DrawScaled(2, 2);
        EXPECT_EQ(log_.Draws.size(), c.drawn ? 2u : 0u) << c.set;
    }
}

TEST_F(SpriteTest, HalfAlphaBlendsOverTheFrame) {
    WriteBmp("w.bmp", 1, 1, {0xFFFFFF});
    TZRSprite s(d3d_);
    s.LoadFromFile("w.bmp", 0);
    s.SetAlpha(128);
    d3d_.Clear(0x326496u);  // (50, 100, 150)
    s.Draw();
    // Source alpha 255 times 128 over 255 gives a = 128; red is 255*128/255 + 50*127/255 = 128 +
    // 24 = 152, green 128 + 49 = 177, blue 128 + 74 = 202, each term floored.
    EXPECT_EQ(device_->Pixel(0, 0), 0xFF98B1CAu);  // (152, 177, 202)
}

TEST_F(SpriteTest, NothingIsDrawnWhileHiddenOrForASizeWithoutPixels) {
    WriteBmp("w.bmp", 2, 2, {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF});
    TZRSprite s(d3d_);
    s.LoadFromFile("w.bmp", 0);
    s.Visible = false;
    s.Draw();
    s.DrawScaled(4, 4);
    s.Visible = true;
    // A zero or negative width or height makes DrawScaled return without any device draw, just as
    // a hidden sprite does.
    s.DrawScaled(0, 4);
    s.DrawScaled(4, -1);
    EXPECT_TRUE(log_.Draws.empty());
}

TEST_F(SpriteTest, FailedLoadIsReportedAndDrawsNothing) {
    // Both files exist but hold no picture, while missing.bmp does not exist at all: three
    // different ways for a load to fail.
    dir_.Write("bad.bmp", "BM this is no picture");
    dir_.Write("text.png", "not a picture at all");
    WriteBmp("good.bmp", 1, 1, {0xFFFFFF});
    for (const char* name : {"missing.bmp", "bad.bmp", "text.png"}) {
        TZRSprite s(d3d_);
        // Loading the good file first gives the sprite a texture, so the checks below show that a
        // failed load also drops what was loaded before.
        s.LoadFromFile("good.bmp", 0);
        ASSERT_TRUE(s.HasTexture());
        // stderr is captured around the failing load alone, since the error text must also be
        // printed there.
        testing::internal::CaptureStderr();
        s.LoadFromFile(name, 0);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(s.Ok) << name;
        EXPECT_EQ(s.ErrorText.rfind("Sprite load texture from file error. (", 0), 0u) << s.ErrorText;
        // The message must carry something between its parentheses, not only the bare prefix.
        EXPECT_GT(s.ErrorText.size(), std::string("Sprite load texture from file error. ()").size()) << s.ErrorText;
        EXPECT_NE(err.find(s.ErrorText), std::string::npos) << err;
        EXPECT_FALSE(s.HasTexture());
        EXPECT_EQ(s.ImageWidth, 0);
        log_.Draws.clear();
        s.Draw();
        s.DrawScaled(5, 5);
        EXPECT_TRUE(log_.Draws.empty()) << name;
    }
}

}  // namespace
}  // namespace quarn
