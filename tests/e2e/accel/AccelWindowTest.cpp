// The player on the accelerated engine in a real window under a private X server: what the window
// shows and what it records are the rendered frame (within one step per channel on the GL
// backend), and Escape ends play.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/Files.h"
#include "support/Pictures.h"
#include "support/Player.h"
#include "support/TempDir.h"
#include "support/XvfbSession.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;
using test::Rgb;

constexpr Rgb kBlue{0, 0, 255}, kRed{255, 0, 0};
// White at alpha 128 over (50, 100, 150).
constexpr Rgb kGround{50, 100, 150}, kBlended{152, 177, 202};

bool Near(Rgb a, Rgb b) {
    return std::abs(a.R - b.R) <= 1 && std::abs(a.G - b.G) <= 1 && std::abs(a.B - b.B) <= 1;
}

// Polls the window until the pixel is within one step of the colour; the last colour seen.
Rgb AwaitPixel(const std::string& window, int x, int y, Rgb expected) {
    Rgb seen{1, 2, 3};
    for (int i = 0; i < 100; ++i) {
        test::XwdImage shot;
        std::string error;
        if (test::ScreenshotWindow(window, shot, error) && x < shot.Width && y < shot.Height) {
            seen = shot.Pixel(x, y);
            if (Near(seen, expected)) break;
        }
        std::this_thread::sleep_for(50ms);
    }
    return seen;
}

TEST(AccelRealWindow, ShowsAndRecordsTheRenderedFrameAndEndsOnEscape) {
    test::XvfbSession x;
    ASSERT_TRUE(x.Ok()) << x.Error();
    test::TempDir dir;
    test::WriteSolidBmp("red.bmp", 40, 20, kRed);
    test::WriteSolidBmp("white.bmp", 40, 20, {255, 255, 255});
    test::WriteText("w.qrn", "CREATEENGINE(USED3D,320,240,AccelWin,,NOFLIP,CAPTURE)\n"
                             "CLEAR($326496)\n"
                             "CREATEIMAGE(R,,red.bmp,20,30,FALSE,TRUE,FALSE)\n"
                             "CREATEIMAGE(W,,white.bmp,100,30,FALSE,TRUE,FALSE)\n"
                             "SHOWIMAGE(W,TRUE,128)\n"
                             "WAIT(100000)\n");
    test::ChildProcess player({test::PlayerPath().string(), "--no-dialogs", "--mute", "w.qrn", "windowed"}, {},
                              {"SDL_VIDEODRIVER=x11"});
    ASSERT_TRUE(player.Started()) << player.StartError();
    const std::string id = test::FindWindowId("ACCELWIN", [&] { return player.Running(); });
    ASSERT_FALSE(id.empty()) << player.Err();

    EXPECT_PRED2(Near, AwaitPixel(id, 5, 5, kGround), kGround) << player.Err();
    EXPECT_PRED2(Near, AwaitPixel(id, 30, 40, kRed), kRed);
    EXPECT_PRED2(Near, AwaitPixel(id, 110, 40, kBlended), kBlended);

    ASSERT_EQ(test::RunProcess({"xdotool", "windowfocus", "--sync", id}).ExitCode, 0);
    ASSERT_EQ(test::RunProcess({"xdotool", "key", "Escape"}).ExitCode, 0);
    const test::RunResult end = player.Wait(10s);
    EXPECT_EQ(end.ExitCode, 0) << end.Ending() << "\n" << end.Err;

    // The recorded frames are the rendered picture, not what the desktop showed.
    const Picture first = test::ReadFrame(test::FrameName("ACCELWIN", 1));
    EXPECT_EQ(first.Width, 320);
    EXPECT_PRED2(Near, test::PixelAt(first, 5, 5), kGround);
    EXPECT_PRED2(Near, test::PixelAt(first, 59, 49), kRed);
    EXPECT_PRED2(Near, test::PixelAt(first, 139, 49), kBlended);
    EXPECT_PRED2(Near, test::PixelAt(first, 140, 49), kGround);
}

}  // namespace
}  // namespace quarn
