// The player as a process in a real window under a private X server: xdotool moves the pointer
// onto a button of a fixture presentation, presses and releases it, and screenshots of the window
// show the hover picture and then the section the button called. An instant click (press and
// release together, as touchpad taps arrive) on a menu button of the demo opens its section.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>

#include "media/package/Resource.h"
#include "support/ButtonFixture.h"
#include "support/Files.h"
#include "support/Pictures.h"
#include "support/Player.h"
#include "support/TempDir.h"
#include "support/XvfbSession.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;
using test::Rgb;
using test::Rgb565;

constexpr uint16_t kMainBlue = 0x001F, kCalledGreen = 0x07E0;
constexpr Rgb kNormal = test::kButtonNormal, kHover = test::kButtonHover, kPressed = test::kButtonPressed;

using test::AwaitScreenPixel565;
using test::ScreenPixel565;

TEST(ButtonClickInRealWindow, ClickCallsTheButtonsSection) {
    test::XvfbSession x;
    ASSERT_TRUE(x.Ok()) << x.Error();
    test::TempDir dir;
    // The main section is blue with the button at (40, 60); the called one is green.
    test::WriteButtonFixture("click.qrn", 320, 240, "ClickFixture", kMainBlue, kCalledGreen);
    // The player in the background, on the private server; ended with its process group when a
    // failed check leaves it running. Muted: whatever sound card the machine has stays out of it.
    test::ChildProcess player({test::PlayerPath().string(), "--no-dialogs", "--mute", "click.qrn", "windowed"}, {},
                              {"SDL_VIDEODRIVER=x11"});
    ASSERT_TRUE(player.Started()) << player.StartError();

    const std::string id = test::FindWindowId("CLICKFIXTURE", [&] { return player.Running(); });
    ASSERT_FALSE(id.empty()) << player.Err();
    ASSERT_EQ(AwaitScreenPixel565(id, 10, 10, kMainBlue), kMainBlue) << player.Err();
    ASSERT_EQ(AwaitScreenPixel565(id, 80, 80, Rgb565(kNormal)), Rgb565(kNormal));

    // Pointer onto the button: hover; held down over it: pressed; released: the click.
    ASSERT_EQ(test::RunProcess({"xdotool", "mousemove", "--window", id, "80", "80"}).ExitCode, 0);
    EXPECT_EQ(AwaitScreenPixel565(id, 80, 80, Rgb565(kHover)), Rgb565(kHover));
    ASSERT_EQ(test::RunProcess({"xdotool", "mousedown", "1"}).ExitCode, 0);
    EXPECT_EQ(AwaitScreenPixel565(id, 80, 80, Rgb565(kPressed)), Rgb565(kPressed));
    ASSERT_EQ(test::RunProcess({"xdotool", "mouseup", "1"}).ExitCode, 0);

    // The called section cleared the screen green; the main section's button is gone with it.
    EXPECT_EQ(AwaitScreenPixel565(id, 10, 10, kCalledGreen), kCalledGreen) << player.Err();
    EXPECT_EQ(ScreenPixel565(id, 80, 80), kCalledGreen);
    EXPECT_EQ(ScreenPixel565(id, 300, 220), kCalledGreen);

    ASSERT_EQ(test::RunProcess({"xdotool", "windowfocus", "--sync", id}).ExitCode, 0);
    ASSERT_EQ(test::RunProcess({"xdotool", "key", "Escape"}).ExitCode, 0);
    const test::RunResult end = player.Wait(10s);
    EXPECT_EQ(end.ExitCode, 0) << end.Ending() << "\n" << end.Err;
}

// A picture entry of a package, decoded.
Picture PackagePicture(const std::string& package, const std::string& entry) {
    TVTResource reader;
    TVTResourceEntry found;
    if (!reader.Open(package) || !reader.ReadByName(entry, found) || !found.Picture)
        throw std::runtime_error(package + ": no picture " + entry);
    return *found.Picture;
}

// Share of the points of a 16 x 12 grid over the window where the screen shows the picture's
// pixel (compared in 5-6-5), or -1 when no screenshot could be read.
double ShareShowing(const std::string& window, const Picture& picture) {
    test::XwdImage shot;
    std::string error;
    if (!test::ScreenshotWindow(window, shot, error) || shot.Width < picture.Width || shot.Height < picture.Height)
        return -1;
    int same = 0;
    for (int gy = 0; gy < 12; ++gy)
        for (int gx = 0; gx < 16; ++gx) {
            const int x = picture.Width * (2 * gx + 1) / 32, y = picture.Height * (2 * gy + 1) / 24;
            same += Rgb565(shot.Pixel(x, y)) == Rgb565(test::PixelAt(picture, x, y));
        }
    return same / 192.0;
}

TEST(ButtonClickInRealWindow, InstantClickOnADemoMenuButtonOpensItsSection) {
    test::XvfbSession x;
    ASSERT_TRUE(x.Ok()) << x.Error();
    test::TempDir dir;
    test::LinkBuiltDemo();
    // The Pictures button comes to rest at (44, 148); its section lays the studio over the sky.
    const Picture hover = PackagePicture("demo.vtr", "pictures-h.bmp");
    const Picture studio = PackagePicture("demo.vtr", "studio.bmp");
    constexpr int kX = 134, kY = 170;

    test::ChildProcess player({test::PlayerPath().string(), "--no-dialogs", "--mute", "demo.qrn", "windowed"}, {},
                              {"SDL_VIDEODRIVER=x11"});
    ASSERT_TRUE(player.Started()) << player.StartError();
    const std::string id = test::FindWindowId("QUARN", [&] { return player.Running(); });
    ASSERT_FALSE(id.empty()) << player.Err();

    // The pointer waits where the button slides in; once it rests there, hovered, one click.
    ASSERT_EQ(test::RunProcess({"xdotool", "mousemove", "--window", id, std::to_string(kX), std::to_string(kY)}).ExitCode, 0);
    const int hovered = Rgb565(test::PixelAt(hover, kX - 44, kY - 148));
    ASSERT_EQ(AwaitScreenPixel565(id, kX, kY, hovered), hovered) << player.Err();
    std::this_thread::sleep_for(500ms);
    ASSERT_EQ(ScreenPixel565(id, kX, kY), hovered);
    EXPECT_LT(ShareShowing(id, studio), 0.2);
    ASSERT_EQ(test::RunProcess({"xdotool", "click", "1"}).ExitCode, 0);

    double share = -1;
    for (const auto end = std::chrono::steady_clock::now() + 10s; share < 0.5 && std::chrono::steady_clock::now() < end;) {
        std::this_thread::sleep_for(50ms);
        share = ShareShowing(id, studio);
    }
    EXPECT_GE(share, 0.5) << "the click did not open the section\n" << player.Err();

    ASSERT_EQ(test::RunProcess({"xdotool", "windowfocus", "--sync", id}).ExitCode, 0);
    ASSERT_EQ(test::RunProcess({"xdotool", "key", "Escape"}).ExitCode, 0);
    const test::RunResult end = player.Wait(10s);
    EXPECT_EQ(end.ExitCode, 0) << end.Ending() << "\n" << end.Err;
}

}  // namespace
}  // namespace quarn
