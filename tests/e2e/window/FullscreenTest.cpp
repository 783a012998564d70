// The player's window under a private X server with a window manager: --scale starts it larger,
// Alt+Enter and F11 switch it to fullscreen and back, the picture keeps its shape with black bars,
// and the mouse lands on the picture's own pixels in every size. Escape still ends play.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/ButtonFixture.h"
#include "support/Files.h"
#include "support/Pictures.h"
#include "support/Player.h"
#include "support/TempDir.h"
#include "support/XvfbSession.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;
using test::AwaitScreenPixel565;
using test::Rgb;
using test::Rgb565;
using test::WindowSize;

constexpr uint16_t kMainBlue = 0x001F, kCalledGreen = 0x07E0, kBar = 0;
constexpr Rgb kNormal = test::kButtonNormal, kHover = test::kButtonHover, kPressed = test::kButtonPressed;

// A 400 x 200 picture (twice as wide as high, so that a 4:3 screen shows bars above and below)
// with an 80 x 40 button at (40, 60) that calls a green section. A colour fills the picture as
// raw 32-bit data, so each one is two 5-6-5 pixels of the same colour.
void WriteFixture() { test::WriteButtonFixture("wide.qrn", 400, 200, "WideFixture", 2031647, 132122592); }

bool Key(const std::string& window, const std::string& keys) {
    return test::RunProcess({"xdotool", "windowfocus", "--sync", window}).ExitCode == 0 &&
           test::RunProcess({"xdotool", "key", keys}).ExitCode == 0;
}

bool MoveTo(const std::string& window, int x, int y) {
    return test::RunProcess({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y)})
               .ExitCode == 0;
}

TEST(FullscreenInRealWindow, ScaleAndBothSwitchKeysKeepTheMouseOnThePicturesPixels) {
    test::XvfbSession x(800, 600);
    ASSERT_TRUE(x.Ok()) << x.Error();
    ASSERT_TRUE(x.StartWindowManager()) << x.Error();
    test::TempDir dir;
    WriteFixture();
    test::ChildProcess player(
        {test::PlayerPath().string(), "--no-dialogs", "--mute", "--scale", "2", "wide.qrn", "windowed"}, {},
        {"SDL_VIDEODRIVER=x11"});
    ASSERT_TRUE(player.Started()) << player.StartError();
    const std::string id = test::FindWindowId("WIDEFIXTURE", [&] { return player.Running(); });
    ASSERT_FALSE(id.empty()) << player.Err();

    // Twice the picture: the window's pixels 78 and 79 are the picture's 39, left of the button;
    // 80 and 81 are its 40, the button's first column.
    const WindowSize twice{800, 400}, screen{800, 600};
    EXPECT_EQ(test::AwaitWindowSize(id, twice), twice);
    ASSERT_EQ(AwaitScreenPixel565(id, 10, 10, kMainBlue), kMainBlue) << player.Err();
    ASSERT_EQ(AwaitScreenPixel565(id, 120, 140, Rgb565(kNormal)), Rgb565(kNormal));
    ASSERT_TRUE(MoveTo(id, 79, 121));
    ASSERT_TRUE(MoveTo(id, 80, 121));
    EXPECT_EQ(AwaitScreenPixel565(id, 120, 140, Rgb565(kHover)), Rgb565(kHover));
    ASSERT_TRUE(MoveTo(id, 79, 121));
    EXPECT_EQ(AwaitScreenPixel565(id, 120, 140, Rgb565(kNormal)), Rgb565(kNormal)) << "the button's left is at 80";

    // Fullscreen on 800 x 600: the picture is scaled by 2 and centred, 100 pixels of bars above
    // and below. The pointer at the screen's (80, 220) is on the picture's (40, 60), the button.
    ASSERT_TRUE(Key(id, "alt+Return"));
    EXPECT_EQ(test::AwaitWindowSize(id, screen), screen);
    EXPECT_EQ(AwaitScreenPixel565(id, 400, 50, kBar), kBar);
    EXPECT_EQ(AwaitScreenPixel565(id, 400, 550, kBar), kBar);
    EXPECT_EQ(AwaitScreenPixel565(id, 400, 110, kMainBlue), kMainBlue);
    ASSERT_TRUE(MoveTo(id, 10, 10));
    EXPECT_EQ(AwaitScreenPixel565(id, 160, 260, Rgb565(kNormal)), Rgb565(kNormal)) << "over a bar, not the button";
    ASSERT_TRUE(MoveTo(id, 80, 220));
    EXPECT_EQ(AwaitScreenPixel565(id, 160, 260, Rgb565(kHover)), Rgb565(kHover));
    // Held until the picture shows it pressed: a press and release within one frame is no click.
    ASSERT_EQ(test::RunProcess({"xdotool", "mousedown", "1"}).ExitCode, 0);
    EXPECT_EQ(AwaitScreenPixel565(id, 160, 260, Rgb565(kPressed)), Rgb565(kPressed));
    ASSERT_EQ(test::RunProcess({"xdotool", "mouseup", "1"}).ExitCode, 0);
    EXPECT_EQ(AwaitScreenPixel565(id, 400, 300, kCalledGreen), kCalledGreen) << player.Err();

    // F11 returns to the window at its size before, and Escape still ends play.
    ASSERT_TRUE(Key(id, "F11"));
    EXPECT_EQ(test::AwaitWindowSize(id, twice), twice);
    EXPECT_EQ(AwaitScreenPixel565(id, 10, 10, kCalledGreen), kCalledGreen);
    ASSERT_TRUE(Key(id, "F11"));
    EXPECT_EQ(test::AwaitWindowSize(id, screen), screen);
    ASSERT_TRUE(Key(id, "Escape"));
    const test::RunResult end = player.Wait(10s);
    EXPECT_EQ(end.ExitCode, 0) << end.Ending() << "\n" << end.Err;
}

}  // namespace
}  // namespace quarn
