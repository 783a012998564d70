// The player on the accelerated engine, run as a process headless with every frame recorded at
// the 40 ms step: clear colours, images placed, keyed and blended, the image effects frame by
// frame, the creation lines this engine refuses, a second part on the first engine, and a frame
// that cannot be saved.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "media/picture/Picture.h"
#include "support/Files.h"
#include "support/Pictures.h"
#include "support/Player.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace quarn {
namespace {

using test::PixelAt;
using test::Rgb;
using test::WriteSolidBmp;

constexpr Rgb kBlack{}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};
constexpr int kStepMs = 40;
const std::string kEngine = "CREATEENGINE(USED3D,64,48,A,,NOFLIP,CAPTURE)\n";

// A 24-bit BMP from 0xRRGGBB pixels, rows top first.
void WritePixels(const std::string& name, int w, int h, const std::vector<uint32_t>& rgb) {
    std::vector<uint8_t> rows;
    for (const uint32_t p : rgb) rows.insert(rows.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)});
    ASSERT_TRUE(WriteBmp24(name, w, h, rows.data()));
}

// The value a linear effect from `from` to `to` over `duration` ms, started in frame 1, shows in
// frame n: the step per millisecond added 40 ms at a time, rounded halves to even.
int EffectValue(int from, int to, int duration, int n) {
    const long double step = (static_cast<long double>(to) - from) / duration;
    long double cur = from;
    for (int k = 2; k <= n; ++k) {
        cur += kStepMs * step;
        if ((step > 0 && cur > to) || (step < 0 && cur < to)) cur = to;
    }
    return int(std::nearbyint(cur));
}

// One channel of source s over d at alpha a, as the software device blends.
uint8_t Blend(int s, int d, int a) { return uint8_t(s * a / 255 + d * (255 - a) / 255); }
Rgb Blend(Rgb s, Rgb d, int a) { return {Blend(s.R, d.R, a), Blend(s.G, d.G, a), Blend(s.B, d.B, a)}; }

class AccelProcessTest : public ::testing::Test {
protected:
    test::PlayerResult Play(const std::string& script, int frames, const std::vector<std::string>& more = {}) {
        test::WriteText("script.qrn", script);
        std::vector<std::string> args = {"--headless", "--capture", "--frames", std::to_string(frames)};
        args.insert(args.end(), more.begin(), more.end());
        args.push_back("script.qrn");
        return test::RunPlayer(args);
    }
    static Picture Frame(int n) { return test::ReadFrame(test::FrameName("A", n)); }
    static Rgb Pixel(int n, int x, int y) { return PixelAt(Frame(n), x, y); }

    test::TempDir dir_;
};

TEST_F(AccelProcessTest, ClearColoursAreArgbWithTheAlphaByteIgnored) {
    struct Case {
        const char* colour;
        Rgb expected;
    };
    const Case cases[] = {{"$FF0000", kRed},   {"$8000FF00", kGreen}, {"BLACK", kBlack},
                          {"WHITE", kWhite},   {"$FF102030", {0x10, 0x20, 0x30}}};
    for (const Case& c : cases) {
        const test::PlayerResult o = Play(kEngine + "CLEAR(" + c.colour + ")\nWAIT(1000)\n", 2);
        ASSERT_EQ(o.ExitCode, 0) << o.Err;
        EXPECT_EQ(o.Err, "");
        ASSERT_EQ(o.Frames.size(), 2u);
        EXPECT_EQ(Pixel(1, 0, 0), c.expected) << c.colour;
        EXPECT_EQ(Pixel(2, 63, 47), c.expected) << c.colour;
    }
}

TEST_F(AccelProcessTest, WaitOfASecondLastsTwentyFiveFrames) {
    const test::PlayerResult o = Play(kEngine + "CLEAR($FF0000)\nWAIT(1000)\nCLEAR($0000FF)\nWAIT(1000)\n", 40);
    ASSERT_EQ(o.ExitCode, 0) << o.Err;
    // The loading frame is neither recorded nor counted: every file is a frame of the script.
    ASSERT_EQ(o.Frames.size(), 40u);
    int red = 0;
    while (red < 40 && Pixel(red + 1, 5, 5) == kRed) ++red;
    EXPECT_EQ(red, 25);
    for (int n = red + 1; n <= 40; ++n) EXPECT_EQ(Pixel(n, 5, 5), kBlue) << n;
}

TEST_F(AccelProcessTest, ImageAtItsPositionWithAndWithoutTheColourKey) {
    // A 4 x 2 picture: pure black, near-black, red and white; then the same four again.
    WritePixels("key.bmp", 4, 2, {0x000000, 0x010000, 0xFF0000, 0xFFFFFF, 0x000000, 0x000001, 0xFF0000, 0xFFFFFF});
    WriteSolidBmp("red.bmp", 10, 10, kRed);
    const test::PlayerResult o = Play(kEngine + "CLEAR($0000FF)\n"
                                                "CREATEIMAGE(R,,red.bmp,10,5,FALSE,TRUE,FALSE)\n"
                                                "CREATEIMAGE(K,,key.bmp,30,20,TRUE,TRUE,FALSE)\n"
                                                "CREATEIMAGE(O,,key.bmp,30,30,FALSE,TRUE,FALSE)\n"
                                                "WAIT(1000)\n",
                                      1);
    ASSERT_EQ(o.ExitCode, 0) << o.Err;
    const Picture f = Frame(1);
    EXPECT_EQ(PixelAt(f, 10, 5), kRed);
    EXPECT_EQ(PixelAt(f, 19, 14), kRed);
    EXPECT_EQ(PixelAt(f, 9, 5), kBlue);
    EXPECT_EQ(PixelAt(f, 20, 14), kBlue);
    EXPECT_EQ(PixelAt(f, 19, 15), kBlue);
    // Keyed: pure black shows the clear colour, near-black stays.
    EXPECT_EQ(PixelAt(f, 30, 20), kBlue);
    EXPECT_EQ(PixelAt(f, 30, 21), kBlue);
    EXPECT_EQ(PixelAt(f, 31, 20), (Rgb{1, 0, 0}));
    EXPECT_EQ(PixelAt(f, 31, 21), (Rgb{0, 0, 1}));
    EXPECT_EQ(PixelAt(f, 33, 21), kWhite);
    // Not keyed: black is drawn.
    EXPECT_EQ(PixelAt(f, 30, 30), kBlack);
    EXPECT_EQ(PixelAt(f, 32, 31), kRed);
}

TEST_F(AccelProcessTest, PngAlphaAndTheImagesOwnAlphaMultiply) {
    // A white PNG at half alpha (128), drawn at alpha 255 and at alpha 128, over (50, 100, 150).
    const test::RunResult png = test::RunProcess({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                                  "color=c=white:s=4x4,format=rgba,colorchannelmixer=aa=0.502",
                                                  "-frames:v", "1", "half.png"});
    ASSERT_EQ(png.ExitCode, 0) << png.Err;
    WriteSolidBmp("white.bmp", 4, 4, kWhite);
    const Rgb ground{50, 100, 150};
    const test::PlayerResult o = Play(kEngine + "CLEAR($326496)\n"
                                                "CREATEIMAGE(W,,white.bmp,0,0,FALSE,TRUE,FALSE)\n"
                                                "CREATEIMAGE(P,,half.png,10,0,FALSE,TRUE,FALSE)\n"
                                                "CREATEIMAGE(Q,,half.png,20,0,FALSE,TRUE,FALSE)\n"
                                                "SETIMAGEPOS(W,0,0,TRUE,128)\n"
                                                "SHOWIMAGE(Q,TRUE,128)\n"
                                                "WAIT(1000)\n",
                                      1);
    ASSERT_EQ(o.ExitCode, 0) << o.Err;
    const Picture f = Frame(1);
    EXPECT_EQ(PixelAt(f, 1, 1), (Rgb{152, 177, 202}));
    EXPECT_EQ(PixelAt(f, 11, 1), Blend(kWhite, ground, 128));
    EXPECT_EQ(PixelAt(f, 21, 1), Blend(kWhite, ground, 128 * 128 / 255));
    EXPECT_EQ(PixelAt(f, 30, 1), ground);
}

TEST_F(AccelProcessTest, ImageAlphaFadesFrameByFrameWithoutTheBitRule) {
    WriteSolidBmp("white.bmp", 8, 8, kWhite);
    const Rgb ground{0, 0, 200};
    const int frames = 30;
    const test::PlayerResult o = Play(kEngine + "CLEAR($0000C8)\n"
                                                "CREATEIMAGE(W,,white.bmp,0,0,FALSE,TRUE,FALSE)\n"
                                                "IMAGEALPHA(W,0,1000)\n"
                                                "WAITFOR(W)\n"
                                                "CLEAR($00FF00)\n"
                                                "WAIT(1000)\n",
                                      frames);
    ASSERT_EQ(o.ExitCode, 0) << o.Err;
    int ended = 0;
    for (int n = 1; n <= frames; ++n) {
        const int alpha = EffectValue(255, 0, 1000, n);
        const Rgb seen = Pixel(n, 3, 3);
        if (seen == kGreen) {
            ended = n;
            break;
        }
        EXPECT_EQ(seen, Blend(kWhite, ground, alpha)) << "frame " << n << " alpha " << alpha;
    }
    // The effects step before the commands: the frame whose step reaches 0 already plays the
    // line after WAITFOR.
    ASSERT_GT(ended, 1);
    EXPECT_EQ(EffectValue(255, 0, 1000, ended), 0);
    EXPECT_GT(EffectValue(255, 0, 1000, ended - 1), 0);
}

TEST_F(AccelProcessTest, MoveAndResizeFollowTheEngineClock) {
    WriteSolidBmp("red.bmp", 10, 10, kRed);
    WriteSolidBmp("green.bmp", 10, 4, kGreen);
    const int frames = 14;
    const test::PlayerResult o = Play(kEngine + "CLEAR(BLACK)\n"
                                                "CREATEIMAGE(M,,red.bmp,0,0,FALSE,TRUE,FALSE)\n"
                                                "CREATEIMAGE(S,,green.bmp,0,40,FALSE,TRUE,FALSE)\n"
                                                "MOVEIMAGE(M,40,20,400)\n"
                                                "RESIZEIMAGE(S,50,8,400)\n"
                                                "WAIT(5000)\n",
                                      frames);
    ASSERT_EQ(o.ExitCode, 0) << o.Err;
    for (int n = 1; n <= frames; ++n) {
        const Picture f = Frame(n);
        const int x = EffectValue(0, 40, 400, n), y = EffectValue(0, 20, 400, n);
        EXPECT_EQ(PixelAt(f, x, y), kRed) << n;
        EXPECT_EQ(PixelAt(f, x + 9, y + 9), kRed) << n;
        if (x > 0) {
            EXPECT_EQ(PixelAt(f, x - 1, y), kBlack) << n;
        }
        EXPECT_EQ(PixelAt(f, x + 10, y), kBlack) << n;
        // The stretched picture: width and height each at their own value.
        const int w = EffectValue(10, 50, 400, n), h = EffectValue(4, 8, 400, n);
        EXPECT_EQ(PixelAt(f, w - 1, 40 + h - 1), kGreen) << n;
        EXPECT_EQ(PixelAt(f, w, 40), kBlack) << n;
        if (40 + h < 48) {
            EXPECT_EQ(PixelAt(f, 0, 40 + h), kBlack) << n;
        }
    }
}

TEST_F(AccelProcessTest, SizesAreComparedSideBySide) {
    // Turned on its side the picture keeps its area but not its size: it is drawn stretched.
    WriteSolidBmp("green.bmp", 10, 4, kGreen);
    const test::PlayerResult o = Play(kEngine + "CREATEIMAGE(S,,green.bmp,0,0,FALSE,TRUE,FALSE)\n"
                                                "RESIZEIMAGE(S,4,10,0)\n"
                                                "WAIT(1000)\n",
                                      2);
    ASSERT_EQ(o.ExitCode, 0) << o.Err;
    EXPECT_EQ(Pixel(1, 9, 0), kGreen);
    EXPECT_EQ(Pixel(2, 3, 9), kGreen);
    EXPECT_EQ(Pixel(2, 4, 0), kBlack);
    EXPECT_EQ(Pixel(2, 0, 10), kBlack);
}

TEST_F(AccelProcessTest, LowVideoMemoryLoadsOnFirstUseAndAFailedLoadDrawsNothing) {
    struct Case {
        const char* lowVidMem;
        const char* visible;
        int messages;  // how often the missing picture is reported
    };
    // Loaded at creation unless LOWVIDMEM puts it off until the image is first drawn; a hidden
    // image is never drawn. A picture that failed is not tried again every frame.
    const Case cases[] = {{"", "FALSE", 1}, {"LOWVIDMEM\n", "FALSE", 0}, {"LOWVIDMEM\n", "TRUE", 1}, {"", "TRUE", 1}};
    const std::string message = "Sprite load texture from file error. (";
    for (const Case& c : cases) {
        const test::PlayerResult o = Play(kEngine + c.lowVidMem + "CLEAR($0000FF)\n" +
                                              "CREATEIMAGE(M,,missing.bmp,0,0,FALSE," + c.visible + ",FALSE)\n" +
                                              "WAIT(1000)\n",
                                          3);
        ASSERT_EQ(o.ExitCode, 0) << o.Err;
        int seen = 0;
        for (size_t at = o.Err.find(message); at != std::string::npos; at = o.Err.find(message, at + 1)) ++seen;
        EXPECT_EQ(seen, c.messages) << c.lowVidMem << c.visible << "\n" << o.Err;
        EXPECT_EQ(Pixel(3, 0, 0), kBlue);
    }
}

TEST_F(AccelProcessTest, KindsThisEngineCannotShowStopLoading) {
    const char* lines[] = {
        "CREATEBUTTON(B,,n.bmp,h.bmp,p.bmp,0,0,255,TRUE,TRUE,RETURN)",
        "CREATETEXT(T,hello,0,0,50,20,Arial)",
        "CREATEBACKGROUND(,bg.bmp)",
        "CREATEANIM(V,v.mpg,0,0,10,10,FALSE,FALSE)",
        "CREATE3DOBJ(O,,m.3d,,,SOLID,NONE,0,0,1.0,FALSE,TRUE)",
    };
    for (const char* line : lines) {
        const std::string word = std::string(line).substr(0, std::string(line).find('('));
        test::WriteText("script.qrn", kEngine + line + "\nWAIT(100)\n");
        for (const char* mode : {"--check", "--capture"}) {
            const test::PlayerResult o = test::RunPlayer({"--headless", mode, "--frames", "3", "script.qrn"});
            EXPECT_EQ(o.ExitCode, 1) << line << mode;
            // A check says what the message means.
            const std::string meaning = mode == std::string("--check") ? " (this engine cannot show that kind of control)" : "";
            EXPECT_EQ(o.Err, "Üzenet: Control kind not available on this engine: " + word + " Sor:2" + meaning +
                                 "\n  at script.qrn:2 in the main section\n")
                << mode;
            EXPECT_TRUE(o.Frames.empty());
        }
    }
}

TEST_F(AccelProcessTest, RunTimeBackgroundsAndTwoDOnlyCommandsDoNoHarm) {
    // The retrace, frame-rate and animation lines are read and change nothing; LOADBACKGROUND
    // only records the picture as the section's background, whose clear colour is then black.
    WriteSolidBmp("red.bmp", 4, 4, kRed);
    const test::PlayerResult o = Play(kEngine + "CLEAR($00FF00)\n"
                                                "CREATEIMAGE(R,,red.bmp,0,0,FALSE,TRUE,FALSE)\n"
                                                "SETIMAGEANIM(R,2,2,100,FALSE,FALSE)\n"
                                                "WAITRETRACEON\nSHOWFPS\n"
                                                "WAIT(80)\n"
                                                "LOADBACKGROUND(,nothere.bmp)\n"
                                                "WAIT(1000)\n",
                                      5);
    ASSERT_EQ(o.ExitCode, 0) << o.Err;
    EXPECT_EQ(o.Err, "");
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(Pixel(n, 3, 3), kRed) << n;  // the whole picture, not a frame of it
        EXPECT_EQ(Pixel(n, 63, 0), n <= 80 / kStepMs ? kGreen : kBlack) << n;
    }
}

TEST_F(AccelProcessTest, ReplayedEscapeEndsPlayBeforeItsFrame) {
    test::WriteText("input.txt", "4 key escape\n");
    const test::PlayerResult o = Play(kEngine + "CLEAR($FF0000)\nWAIT(10000)\n", 50, {"--input", "input.txt"});
    EXPECT_EQ(o.ExitCode, 0) << o.Err;
    EXPECT_EQ(o.Frames.size(), 3u);
}

TEST_F(AccelProcessTest, SecondPartPlaysOnTheFirstEngine) {
    const test::PlayerResult o = Play(kEngine + "CLEAR($FF0000)\nWAIT(200)\nENDPART\n"
                                                "CREATEENGINE(USESOFTWARE,32,32,B,,NOFLIP,CAPTURE)\n"
                                                "CLEAR($0000FF)\nWAIT(1000)\n",
                                      12);
    ASSERT_EQ(o.ExitCode, 0) << o.Err;
    // Frames counted over the process, all named after the first engine, all of its size.
    ASSERT_EQ(o.Frames.size(), 12u);
    EXPECT_EQ(o.Frames.front(), test::FrameName("A", 1));
    EXPECT_EQ(Frame(1).Width, 64);
    EXPECT_EQ(Pixel(1, 0, 0), kRed);
    EXPECT_EQ(Frame(12).Height, 48);
    EXPECT_EQ(Pixel(12, 63, 47), kBlue);
}

TEST_F(AccelProcessTest, FrameThatCannotBeSavedIsAFailureReport) {
    std::filesystem::create_directory(test::FrameName("A", 3));
    const test::PlayerResult o = Play(kEngine + "CLEAR($FF0000)\nWAIT(1000)\n", 5);
    EXPECT_EQ(o.ExitCode, 1);
    EXPECT_EQ(test::WithoutPlaces(o.Err), "A: Ismeretlen hiba miatt a program futása megszakadt!\n");
}

TEST_F(AccelProcessTest, SizeWithoutPixelsCannotStart) {
    const test::PlayerResult o = Play("CREATEENGINE(USED3D,0,48,A,,NOFLIP,CAPTURE)\n", 2);
    EXPECT_EQ(o.ExitCode, 1);
    EXPECT_EQ(o.Err.rfind("Üzenet: Inicializálás hiba: D3D device create error. (", 0), 0u) << o.Err;
    EXPECT_TRUE(o.Frames.empty());
}

TEST_F(AccelProcessTest, MusicPlaysOnTheMixerAtFortyMillisecondsAFrame) {
    const test::RunResult tone = test::RunProcess({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                                                   "sine=frequency=440:duration=2", "-ac", "2", "tone.flac"});
    ASSERT_EQ(tone.ExitCode, 0) << tone.Err;
    // A position is never waited for under this engine: the clear colour changes in frame 1.
    const test::PlayerResult o = Play(kEngine + "CREATESOUND(M,tone.flac,FALSE,FALSE)\n"
                                                "PLAYSOUND(M)\n"
                                                "WAITFORPOS(M,10000000)\n"
                                                "CLEAR($FF0000)\n"
                                                "WAIT(1000)\n",
                                      10, {"--audio-out", "out.wav"});
    ASSERT_EQ(o.ExitCode, 0) << o.Err;
    EXPECT_EQ(Pixel(1, 0, 0), kRed);
    // 44.1 kHz stereo 16-bit: 1764 sample frames of 4 bytes for each of 10 frames, after the header.
    const test::Bytes wav = test::ReadBytes("out.wav");
    ASSERT_EQ(wav.size(), 44u + 10u * 1764u * 4u);
    int loud = 0;
    for (size_t i = 44; i + 1 < wav.size(); i += 2) loud += std::abs(int16_t(wav[i] | wav[i + 1] << 8)) > 1000;
    EXPECT_GT(loud, 1000) << "the tone is heard";
}

}  // namespace
}  // namespace quarn
