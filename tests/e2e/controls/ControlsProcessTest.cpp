// The player run as a process on fixture presentations, headless, with frames recorded at the
// fixed step and mouse events replayed from a file: images, effects, buttons, texts and
// backgrounds are checked at chosen pixels of the recorded frames.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "media/picture/Picture.h"
#include "pack/PackageWriter.h"
#include "support/Files.h"
#include "support/Pictures.h"
#include "support/Player.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;
using test::PixelAt;
using test::Rgb;
using test::WriteSolidBmp;

// Colours that 5-6-5 holds exactly, as the recorded frames widen them.
constexpr Rgb kBlack{}, kRed{248, 0, 0}, kGreen{0, 252, 0}, kBlue{0, 0, 248}, kWhite{248, 252, 248},
    kYellow{248, 252, 0}, kGrey{96, 96, 96};

// The engine time of recorded frame n (100/3 ms per frame, rounded).
int32_t FrameTime(int n) { return int32_t(std::llround(n * 100.0 / 3.0)); }

// The values a linear effect from `from` to `to` over `duration` ms, started in frame 1, applies
// in frames 1 to frames: the step per millisecond added up frame by frame in extended precision,
// rounded halves to even.
std::vector<int> EffectValues(int from, int to, int duration, int frames) {
    const long double step = (static_cast<long double>(to) - from) / duration;
    long double cur = from;
    std::vector<int> values{from};
    for (int n = 2; n <= frames; ++n) {
        cur += static_cast<long double>(FrameTime(n) - FrameTime(n - 1)) * step;
        if ((step > 0 && cur > to) || (step < 0 && cur < to)) cur = to;
        values.push_back(int(std::nearbyint(cur)));
    }
    return values;
}

// One 5-6-5 channel blended as the sprite loops do for alpha 1 to 254 (255 copies, 0 draws nothing).
int BlendChannel(int s, int d, int alpha) {
    if (alpha >= 255) return s;
    if (alpha <= 0) return d;
    return d + ((s + 64 - d) * alpha >> 8) - (alpha >> 2);
}

class ControlsProcessTest : public ::testing::Test {
protected:
    // Plays script.qrn for frames frames with the input lines, recording every frame.
    test::PlayerResult Play(const std::string& script, int frames, const std::string& input = "") {
        test::WriteText("script.qrn", script);
        test::WriteText("input.txt", input);
        return test::RunPlayer(
            {"--headless", "--capture", "--frames", std::to_string(frames), "--input", "input.txt", "script.qrn"});
    }
    // Recorded frame n of the engine captioned E.
    static Picture Frame(int n) { return test::ReadFrame(test::FrameName("E", n)); }
    static Rgb Pixel(int frame, int x, int y) { return PixelAt(Frame(frame), x, y); }

    test::TempDir dir_;
};

TEST_F(ControlsProcessTest, MoveImageLandsWhereTheFixedStepPutsIt) {
    WriteSolidBmp("red.bmp", 10, 10, kRed);
    const test::PlayerResult o = Play("CREATEENGINE(USESOFTWARE,160,40,E,,NOFLIP,CAPTURE)\n"
                           "CREATEIMAGE(IMG,,RED.BMP,0,10,FALSE,TRUE,MUSTCLEAR)\n"
                           "MOVEIMAGE(IMG,100,10,1000)\n",
                           34);
    EXPECT_EQ(o.ExitCode, 0);
    EXPECT_EQ(o.Err, "");
    // Started in frame 1, which nothing redraws yet; from then on x = [0.1 * elapsed ms].
    const std::vector<int> xs = EffectValues(0, 100, 1000, 34);
    for (int n = 1; n <= 34; ++n) {
        const Picture p = Frame(n);
        int left = -1;
        for (int x = 0; x < p.Width && left < 0; ++x)
            if (PixelAt(p, x, 15) == kRed) left = x;
        EXPECT_EQ(left, n == 1 ? -1 : xs[size_t(n - 1)]) << "frame " << n;
        if (left >= 0) {
            EXPECT_EQ(PixelAt(p, left + 10, 15), kBlack) << "frame " << n;
        }
    }
    // Landing frames at this step: 3.4 pixels at frame 2, the target first at frame 31.
    EXPECT_EQ(Pixel(2, 3, 15), kRed);
    EXPECT_EQ(Pixel(2, 2, 15), kBlack);
    EXPECT_EQ(Pixel(30, 99, 15), kRed);
    EXPECT_EQ(Pixel(31, 99, 15), kBlack);
    EXPECT_EQ(Pixel(31, 100, 15), kRed);
}

TEST_F(ControlsProcessTest, ImageAlphaStepsThroughAlphasWithBitOneClearedAndEndsAtZero) {
    WriteSolidBmp("green.bmp", 10, 10, kGreen);
    const test::PlayerResult o = Play("CREATEENGINE(USESOFTWARE,40,40,E,,NOFLIP,CAPTURE)\n"
                           "CREATEIMAGE(IMG,,GREEN.BMP,10,10,FALSE,TRUE,MUSTCLEAR)\n"
                           "IMAGEALPHA(IMG,0,1000)\n",
                           34);
    EXPECT_EQ(o.ExitCode, 0);
    EXPECT_EQ(o.Err, "");
    bool sawMaskedStep = false;
    const std::vector<int> alphas = EffectValues(255, 0, 1000, 34);
    for (int n = 2; n <= 34; ++n) {  // frame 1 starts the fade and redraws nothing
        const int rounded = alphas[size_t(n - 1)];
        const int alpha = rounded < 255 ? rounded & 253 : rounded;
        // The green channel of a full green image over black, as 6 bits widened.
        const int green = BlendChannel(63, 0, alpha) << 2;
        EXPECT_EQ(int(Pixel(n, 15, 15).G), green) << "frame " << n << " alpha " << alpha;
        sawMaskedStep |= (BlendChannel(63, 0, rounded) << 2) != green;
    }
    EXPECT_TRUE(sawMaskedStep);  // the fixture passes alphas whose bit 1 shows in the picture
    EXPECT_EQ(Pixel(34, 15, 15), kBlack);
}

TEST_F(ControlsProcessTest, ABlendedImageIsErasedBeforeEachDrawAndDoesNotAccumulate) {
    WriteSolidBmp("red.bmp", 10, 10, kRed);
    WriteSolidBmp("bg.bmp", 40, 40, kBlue);
    const test::PlayerResult o = Play("CREATEENGINE(USESOFTWARE,40,40,E,,NOFLIP,CAPTURE)\n"
                           "CREATEBACKGROUND(,BG.BMP)\n"
                           "CREATEIMAGE(IMG,,RED.BMP,10,10,FALSE,TRUE,MUSTCLEAR)\n"
                           "SHOWIMAGE(IMG,VISIBLE,128)\n"
                           "REDRAWALWAYS\n",
                           10);
    EXPECT_EQ(o.ExitCode, 0);
    const Rgb once{uint8_t(BlendChannel(31, 0, 128) << 3), 0, uint8_t(BlendChannel(0, 31, 128) << 3)};
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(Pixel(n, 15, 15), once) << "frame " << n;
        EXPECT_EQ(Pixel(n, 25, 25), kBlue) << "frame " << n;
    }
}

TEST_F(ControlsProcessTest, ButtonPressedAndReleasedCallsItsSectionAndAReturnButtonReturns) {
    WriteSolidBmp("bg.bmp", 120, 80, kGrey);
    WriteSolidBmp("blue.bmp", 10, 10, kBlue);
    WriteSolidBmp("green.bmp", 10, 10, kGreen);
    WriteSolidBmp("red.bmp", 10, 10, kRed);
    WriteSolidBmp("yellow.bmp", 10, 10, kYellow);
    WriteSolidBmp("white.bmp", 10, 10, kWhite);
    const test::PlayerResult o = Play("CREATEENGINE(USESOFTWARE,120,80,E,,NOFLIP,CAPTURE)\n"
                           "CREATEBACKGROUND(,BG.BMP)\n"
                           "CREATEBUTTON(GO,,BLUE.BMP,GREEN.BMP,RED.BMP,10,10,255,VISIBLE,ENABLED,SUB)\n"
                           "[SUB]\n"
                           "CREATEIMAGE(MARK,,YELLOW.BMP,80,10,FALSE,TRUE,MUSTCLEAR)\n"
                           "CREATEBUTTON(BACK,,WHITE.BMP,,,80,60,255,VISIBLE,ENABLED,RETURN)\n"
                           "SHOWIMAGE(MARK,VISIBLE)\n",
                           21,
                           "3 move 15 15\n5 down left\n7 up left\n"
                           "10 move 15 15\n"  // over GO while SUB is current: GO does not answer
                           "12 move 85 65\n14 down left\n16 up left\n"
                           "20 move 15 15\n");
    EXPECT_EQ(o.ExitCode, 0);
    EXPECT_EQ(o.Err, "");
    struct Check {
        int frame, x, y;
        Rgb colour;
        const char* why;
    };
    const Check checks[] = {
        {2, 15, 15, kBlue, "normal picture"},
        {2, 85, 15, kGrey, "SUB not called yet"},
        {3, 15, 15, kGreen, "hovered"},
        {5, 15, 15, kRed, "pressed"},
        {8, 85, 15, kYellow, "the click called SUB, which showed its image"},
        {8, 85, 65, kWhite, "SUB's button"},
        {11, 15, 15, kRed, "the caller's button is neither redrawn nor live"},
        {17, 15, 15, kBlue, "back in the main section, its button follows the mouse again"},
        {20, 15, 15, kGreen, "hovered again"},
    };
    for (const Check& c : checks) EXPECT_EQ(Pixel(c.frame, c.x, c.y), c.colour) << "frame " << c.frame << ": " << c.why;
}

TEST_F(ControlsProcessTest, TextsWrapByTokensInTheSelectedFont) {
    // A fixed-cell font: every glyph a solid 7 x 13 block, glyph g in blue level g + 1.
    test::WriteBlockFontPackage("fonts.vtr");
    test::WriteText("words.txt", "\xC3\x89\xC3\x89 A\n");  // UTF-8 "ÉÉ A"
    const test::PlayerResult o = Play("CREATEENGINE(USESOFTWARE,240,60,E,FONTS.VTR,NOFLIP,CAPTURE)\n"
                           "CREATETEXT(T1,\"AAAA BBBB CCCC\",0,0,60,45,CURRIER12)\n"
                           "CREATETEXT(T2,\"AAAAAAAAAA B\",70,0,60,45,CURRIER12)\n"
                           "CREATETEXT(T3,WORDS.TXT,180,0,40,45,CURRIER12)\n"
                           "CLEAR(BLACK)\n",
                           2);
    EXPECT_EQ(o.ExitCode, 0);
    EXPECT_EQ(o.Err, "");
    auto glyph = [](int g) { return Rgb{0, 0, uint8_t((g + 1) << 3)}; };
    const Picture p = Frame(2);
    struct Check {
        int x, y;
        Rgb colour;
    };
    const Check checks[] = {
        // Three words of 40 pixels with their blanks in a box 60 wide: one per line, 13 apart.
        {1, 1, glyph(10)}, {25, 1, glyph(10)}, {33, 1, kBlack}, {41, 1, kBlack}, {1, 14, glyph(11)}, {1, 27, glyph(12)},
        // A first word wider than the box: an empty line first, then the word, then the rest.
        {71, 1, kBlack}, {71, 14, glyph(10)}, {147, 14, glyph(10)}, {151, 14, kBlack}, {71, 27, glyph(11)},
        // A text file read as UTF-8 (É is glyph 77); its line break belongs to the last token.
        {181, 1, glyph(77)}, {189, 1, glyph(77)}, {197, 1, kBlack}, {181, 14, glyph(10)},
    };
    for (const Check& c : checks) EXPECT_EQ(PixelAt(p, c.x, c.y), c.colour) << c.x << "," << c.y;
}

TEST_F(ControlsProcessTest, ClearInACalledSectionAndReturnRepaintTheCallersBackground) {
    WriteSolidBmp("bg.bmp", 40, 30, kGrey);
    struct Case {
        const char* setup;
        Rgb before, after;
    };
    const Case cases[] = {
        {"CREATEBACKGROUND(,BG.BMP)\n", kGrey, kGrey},
        {"CLEAR($001F001F)\n", kBlue, kBlue},  // a raw pixel pair: blue in both halves
        {"CLEAR(BLACK)\n", kBlack, kWhite},  // a clear colour of 0 is not repainted
    };
    for (const Case& c : cases) {
        const test::PlayerResult o = Play(std::string("CREATEENGINE(USESOFTWARE,40,30,E,,NOFLIP,CAPTURE)\n") + c.setup +
                                   "WAIT(100)\nCALL(SUB)\n[SUB]\nCLEAR(WHITE)\nWAIT(100)\nRETURN\n",
                               12);
        EXPECT_EQ(o.ExitCode, 0) << c.setup;
        EXPECT_EQ(Pixel(2, 5, 5), c.before) << c.setup;
        EXPECT_EQ(Pixel(5, 5, 5), kWhite) << c.setup;
        EXPECT_EQ(Pixel(12, 5, 5), c.after) << c.setup;
        EXPECT_EQ(Pixel(12, 39, 29), c.after) << c.setup;
    }
}

TEST_F(ControlsProcessTest, FaultsOfControlsAreReportedOnStandardError) {
    WriteSolidBmp("red.bmp", 10, 10, kRed);
    struct Case {
        const char* lines;
        int code;
        const char* err;
    };
    const Case cases[] = {
        {"CREATEIMAGE(IMG,,NOPE.BMP,0,0,FALSE,TRUE,TRUE)\n", 0, "[VT Sprite] Load error! File: NOPE.BMP\n"},
        {"CREATEIMAGE(IMG,,RED.BMP,0,0,FALSE,TRUE,TRUE)\nMOVEIMAGE(IMG,ABC,0,100)\n", 0,
         "Üzenet: Hibás egész szám effekt paraméter.\n"},
        {"CREATETEXT(T,NOPE.TXT,0,0,10,10,CURRIER12)\n", 1, "Quarn: Cannot open file NOPE.TXT\n"},
    };
    for (const Case& c : cases) {
        const test::PlayerResult o = Play(std::string("CREATEENGINE(USESOFTWARE,40,30,E,,NOFLIP,CAPTURE)\n") + c.lines, 3);
        EXPECT_EQ(o.ExitCode, c.code) << c.lines;
        EXPECT_EQ(test::WithoutPlaces(o.Err), c.err) << c.lines;
    }
}

// True when no pixel of the picture differs from colour.
bool Solid(const Picture& picture, Rgb colour) {
    for (int y = 0; y < picture.Height; ++y)
        for (int x = 0; x < picture.Width; ++x)
            if (PixelAt(picture, x, y) != colour) return false;
    return true;
}

// Only the default font package is looked for beside the player: a package the script names and
// that cannot be opened is reported like any missing package, and its fonts draw nothing.
TEST_F(ControlsProcessTest, AMissingFontPackageNamedByTheScriptIsReportedAndDrawsNothing) {
    const test::PlayerResult o = Play("CREATEENGINE(USESOFTWARE,64,20,E,nofonts.vtr,NOFLIP,CAPTURE)\n"
                                      "CREATETEXT(T,\"AAA\",0,0,60,20,ARIAL14)\n"
                                      "CLEAR(BLACK)\n",
                                      2);
    EXPECT_EQ(o.ExitCode, 0) << o.Ending();
    EXPECT_EQ(test::WithoutPlaces(o.Err), "Cannot open file NOFONTS.VTR\n");
    EXPECT_TRUE(Solid(Frame(2), kBlack));
}

// A glyph sheet whose frame size claims far more than its pixels: the sheet has no pixels to
// measure, so its font has no glyphs (loading ends at once) and draws nothing.
TEST_F(ControlsProcessTest, AFontSheetClaimingAHugeFrameHasNoGlyphs) {
    WriteSolidBmp("sheet.bmp", 30, 8, kWhite);
    const test::Bytes sheet = test::ReadBytes("sheet.bmp");
    struct Case {
        const char* what;
        uint8_t kind;
        int32_t width, height, frame;
        std::vector<uint8_t> data;
    } const cases[] = {
        {"an entry without pixels", 4, 0, 0, 0x7FFFFFFF, {}},
        {"a 30 x 8 picture cut into 200000 x 200000 frames", 1, 30, 8, 200000, sheet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TVTResourceHeader header;
        SetEntryName(header, "Arial18");
        header.Kind = c.kind;
        header.Width = c.width, header.Height = c.height;
        header.DisplayWidth = header.DisplayHeight = c.frame;
        PackageWriter writer;
        writer.Add(header, c.data, /*compress=*/false);
        ASSERT_TRUE(writer.Write("big.vtr"));
        const std::string script = "CREATEENGINE(USESOFTWARE,64,20,E,BIG.VTR,NOFLIP,CAPTURE)\n"
                                   "CREATETEXT(T,\"AAA\",0,0,60,20,ARIAL18)\n"
                                   "CLEAR(BLACK)\n";
        test::WriteText("script.qrn", script);
        const test::RunResult check =
            test::RunProcess({test::PlayerPath().string(), "--headless", "--check", "script.qrn"}, {.Timeout = 20s});
        EXPECT_EQ(check.ExitCode, 0) << check.Ending();
        if (check.TimedOut) continue;
        const test::PlayerResult o = Play(script, 2);
        EXPECT_EQ(o.ExitCode, 0) << o.Ending();
        EXPECT_EQ(o.Err, "");
        EXPECT_TRUE(Solid(Frame(2), kBlack));
    }
}

}  // namespace
}  // namespace quarn
