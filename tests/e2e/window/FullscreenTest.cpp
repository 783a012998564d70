// The player's window on a private 1024 x 768 X server, with a window manager and on a bare server
// (a kiosk, where nobody but the player can make a window fullscreen): fullscreen fills the screen
// with the picture letterboxed and the mouse on the picture's own pixels, Alt+Enter and F11 switch
// both ways under both engines, and --scale keeps the window, frame included, on the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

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
using test::Rgb565;
using test::WindowGeometry;

constexpr int kScreenW = 1024, kScreenH = 768;
// The picture: 256 x 128, so that fullscreen shows it four times as large with 128 rows of bars
// above and below. The fixture's button is 80 x 40 at (40, 60).
constexpr int kW = 256, kH = 128, kFull = 4, kTop = 128;
constexpr WindowGeometry kWholeScreen{0, 0, kScreenW, kScreenH};
constexpr uint16_t kMainBlue = 0x001F, kCalledGreen = 0x07E0, kBar = 0, kRed = 0xF800;
const int kNormal = Rgb565(test::kButtonNormal), kHover = Rgb565(test::kButtonHover),
          kPressed = Rgb565(test::kButtonPressed);

// The 2D engine's button fixture; a colour fills the picture as raw 32-bit data, so each one is
// two 5-6-5 pixels of the same colour.
void WriteButtonScript() { test::WriteButtonFixture("fix.qrn", kW, kH, "FixWindow", 2031647, 132122592); }

// The accelerated engine: blue, with a red 40 x 20 image at (40, 60).
void WriteAcceleratedScript() {
    test::WriteSolidBmp("red.bmp", 40, 20, {255, 0, 0});
    test::WriteText("fix.qrn", "CREATEENGINE(USED3D," + std::to_string(kW) + "," + std::to_string(kH) +
                                   ",FixWindow,,NOFLIP,NOCAPTURE)\n"
                                   "CLEAR($0000FF)\n"
                                   "CREATEIMAGE(R,,red.bmp,40,60,FALSE,TRUE,FALSE)\n"
                                   "WAIT(100000)\n");
}

// One run of the player on its own X server, with or without a window manager.
class Desktop : public ::testing::TestWithParam<bool> {
protected:
    bool WindowManager() const { return GetParam(); }

    // Starts the player on fix.qrn with these words after the common ones; false when its window
    // did not appear.
    bool Play(const std::vector<std::string>& words) {
        if (!x_.Ok() || (WindowManager() && !x_.StartWindowManager())) {
            ADD_FAILURE() << x_.Error();
            return false;
        }
        std::vector<std::string> args{test::PlayerPath().string(), "--no-dialogs", "--mute"};
        args.insert(args.end(), words.begin(), words.end());
        player_ = std::make_unique<test::ChildProcess>(args, std::filesystem::path{},
                                                       test::Environment{"SDL_VIDEODRIVER=x11"});
        if (!player_->Started()) {
            ADD_FAILURE() << player_->StartError();
            return false;
        }
        id_ = test::FindWindowId("FIXWINDOW", [&] { return player_->Running(); });
        if (id_.empty()) ADD_FAILURE() << "no window\n" << player_->Err();
        return !id_.empty();
    }

    bool Key(const std::string& keys) {
        return test::RunProcess({"xdotool", "windowfocus", "--sync", id_}).ExitCode == 0 &&
               test::RunProcess({"xdotool", "key", keys}).ExitCode == 0;
    }

    bool MoveTo(int x, int y) {
        return test::RunProcess({"xdotool", "mousemove", "--window", id_, std::to_string(x), std::to_string(y)})
                   .ExitCode == 0;
    }

    int Pixel(int x, int y, int expected) { return AwaitScreenPixel565(id_, x, y, expected); }

    WindowGeometry AwaitFullscreen() {
        return test::AwaitWindowGeometry(id_, [](const WindowGeometry& g) { return g == kWholeScreen; });
    }

    // Escape ends play; the run's standard error.
    std::string End() {
        EXPECT_TRUE(Key("Escape"));
        const test::RunResult end = player_->Wait(10s);
        EXPECT_EQ(end.ExitCode, 0) << end.Ending() << "\n" << end.Err;
        return end.Err;
    }

    test::XvfbSession x_{kScreenW, kScreenH};
    test::TempDir dir_;
    std::unique_ptr<test::ChildProcess> player_;
    std::string id_;
};

std::string DesktopName(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "WithWindowManager" : "BareServer";
}

using FullscreenWindow = Desktop;
INSTANTIATE_TEST_SUITE_P(Desktops, FullscreenWindow, ::testing::Bool(), DesktopName);

TEST_P(FullscreenWindow, FillsTheScreenLetterboxedWithClicksOnThePicturesPixelsBothWays) {
    WriteButtonScript();
    ASSERT_TRUE(Play({"fix.qrn"}));

    // The picture four times as large between black bars; the button at (160..479, 368..527).
    EXPECT_EQ(AwaitFullscreen(), kWholeScreen);
    ASSERT_EQ(Pixel(512, 200, kMainBlue), kMainBlue) << player_->Err();
    EXPECT_EQ(Pixel(512, kTop - 1, kBar), kBar);
    EXPECT_EQ(Pixel(512, kTop + kH * kFull, kBar), kBar);
    EXPECT_EQ(Pixel(320, 448, kNormal), kNormal);
    // The pointer on the screen's column 159 is on the picture's 39, left of the button; 160 is its 40.
    ASSERT_TRUE(MoveTo(159, 448));
    EXPECT_EQ(Pixel(320, 448, kNormal), kNormal) << "the button's left is at 160";
    ASSERT_TRUE(MoveTo(160, 448));
    EXPECT_EQ(Pixel(320, 448, kHover), kHover);

    // F11: a window of the picture's size on the screen, the mouse on its pixels.
    ASSERT_TRUE(Key("F11"));
    const WindowGeometry window = test::AwaitWindowSize(id_, kW, kH);
    EXPECT_EQ(window.Width, kW);
    EXPECT_EQ(window.Height, kH);
    EXPECT_TRUE(window.Inside(kScreenW, kScreenH)) << window;
    ASSERT_TRUE(MoveTo(39, 80));
    EXPECT_EQ(Pixel(80, 80, kNormal), kNormal);
    ASSERT_TRUE(MoveTo(40, 80));
    EXPECT_EQ(Pixel(80, 80, kHover), kHover);

    // Alt+Enter: the whole screen again, where a click on the button's pixels calls its section.
    ASSERT_TRUE(Key("alt+Return"));
    EXPECT_EQ(AwaitFullscreen(), kWholeScreen);
    EXPECT_EQ(Pixel(512, kTop - 1, kBar), kBar);
    ASSERT_TRUE(MoveTo(10, 10));
    EXPECT_EQ(Pixel(320, 448, kNormal), kNormal) << "over a bar, not the button";
    ASSERT_TRUE(MoveTo(320, 448));
    EXPECT_EQ(Pixel(320, 448, kHover), kHover);
    // Held until the picture shows it pressed: a press and release within one frame is no click.
    ASSERT_EQ(test::RunProcess({"xdotool", "mousedown", "1"}).ExitCode, 0);
    EXPECT_EQ(Pixel(320, 448, kPressed), kPressed);
    ASSERT_EQ(test::RunProcess({"xdotool", "mouseup", "1"}).ExitCode, 0);
    EXPECT_EQ(Pixel(512, 384, kCalledGreen), kCalledGreen) << player_->Err();
    EXPECT_EQ(Pixel(512, kTop - 1, kBar), kBar);
    End();
}

TEST_P(FullscreenWindow, FillsTheScreenUnderTheAcceleratedEngineBothWays) {
    WriteAcceleratedScript();
    ASSERT_TRUE(Play({"fix.qrn"}));

    // The red image at (40..79, 60..79) of the picture is at (160..319, 368..447) of the screen.
    EXPECT_EQ(AwaitFullscreen(), kWholeScreen);
    ASSERT_EQ(Pixel(200, 400, kRed), kRed) << player_->Err();
    EXPECT_EQ(Pixel(512, 200, kMainBlue), kMainBlue);
    EXPECT_EQ(Pixel(512, kTop - 1, kBar), kBar);
    EXPECT_EQ(Pixel(512, kTop + kH * kFull, kBar), kBar);
    EXPECT_EQ(Pixel(159, 400, kMainBlue), kMainBlue);
    EXPECT_EQ(Pixel(320, 400, kMainBlue), kMainBlue);

    ASSERT_TRUE(Key("F11"));
    const WindowGeometry window = test::AwaitWindowSize(id_, kW, kH);
    EXPECT_EQ(window.Width, kW);
    EXPECT_TRUE(window.Inside(kScreenW, kScreenH)) << window;
    EXPECT_EQ(Pixel(50, 70, kRed), kRed);
    EXPECT_EQ(Pixel(80, 70, kMainBlue), kMainBlue);

    ASSERT_TRUE(Key("alt+Return"));
    EXPECT_EQ(AwaitFullscreen(), kWholeScreen);
    EXPECT_EQ(Pixel(200, 400, kRed), kRed);
    EXPECT_EQ(Pixel(512, kTop - 1, kBar), kBar);
    End();
}

using ScaledWindow = Desktop;
INSTANTIATE_TEST_SUITE_P(Desktops, ScaledWindow, ::testing::Bool(), DesktopName);

// --scale 4 makes 1024 x 512: the whole width of a bare server's screen, but one pixel too wide for
// evilwm's one-pixel frame on each side, where 3 is the largest scale that fits.
TEST_P(ScaledWindow, TakesTheLargestScaleWhoseFramedWindowFitsTheScreen) {
    WriteButtonScript();
    ASSERT_TRUE(Play({"--debug", "--scale", "4", "fix.qrn", "windowed"}));
    const int scale = WindowManager() ? 3 : 4;

    const WindowGeometry window = test::AwaitWindowSize(id_, kW * scale, kH * scale);
    EXPECT_EQ(window.Width, kW * scale);
    EXPECT_EQ(window.Height, kH * scale);
    EXPECT_TRUE(window.Inside(kScreenW, kScreenH)) << window;
    ASSERT_EQ(Pixel(10, 10, kMainBlue), kMainBlue) << player_->Err();
    ASSERT_TRUE(MoveTo(40 * scale - 1, 80 * scale));
    EXPECT_EQ(Pixel(80 * scale, 80 * scale, kNormal), kNormal);
    ASSERT_TRUE(MoveTo(40 * scale, 80 * scale));
    EXPECT_EQ(Pixel(80 * scale, 80 * scale, kHover), kHover);

    // Fullscreen and back to the same window.
    ASSERT_TRUE(Key("alt+Return"));
    EXPECT_EQ(AwaitFullscreen(), kWholeScreen);
    ASSERT_TRUE(Key("F11"));
    EXPECT_EQ(test::AwaitWindowSize(id_, kW * scale, kH * scale).Width, kW * scale);

    const std::string err = End();
    const std::string said = WindowManager() ? "[Window] scale 3 instead of 4: 1024 x 512 is larger than the usable "
                                               "screen 1024 x 768 with a frame of 2 x 2"
                                             : "[Window] scale 4: 1024 x 512 fits the usable screen 1024 x 768";
    EXPECT_NE(err.find(said), std::string::npos) << err;
}

}  // namespace
}  // namespace quarn
