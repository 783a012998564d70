// The engine in a real window under a private X server: a recorded frame and a screenshot of the
// window show the same picture, the pointer reaches the frames in picture pixels, and Escape
// ends Run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "ddraw/Engine.h"
#include "media/picture/Picture.h"
#include "platform/Dialogs.h"
#include "platform/Window.h"
#include "support/Pictures.h"
#include "support/RealWindow.h"
#include "support/XvfbSession.h"

namespace quarn {
namespace {

constexpr int kW = 160, kH = 120;
const char* const kCaption = "QuarnEngineWindowTest";

// Left half red, right half blue, a green square at (20..39, 60..79), in the buffer's format.
void PaintPicture(const SurfaceView& t) {
    for (int y = 0; y < t.Height; ++y)
        for (int x = 0; x < t.Width; ++x) {
            uint32_t v = x < t.Width / 2 ? t.Format.FromRgb(255, 0, 0) : t.Format.FromRgb(0, 0, 255);
            if (x >= 20 && x < 40 && y >= 60 && y < 80) v = t.Format.FromRgb(0, 255, 0);
            t.Set(x, y, v);
        }
}

TEST(EngineWindow, RecordedFrameMatchesTheScreenAndEscapeEndsRun) {
    test::RealWindowSetUp setUp;
    ASSERT_TRUE(setUp.Ok()) << setUp.Error();
    SetHeadlessMode(false);
    SetDialogsEnabled(false);

    int frames = 0;
    std::string id;
    MouseState seenAtEscape;
    EngineRunOptions options;
    options.FrameLimit = 2000;  // only a safety net: Escape must end the loop long before
    auto engine = std::make_unique<TVTEngine>(
        nullptr, kW, kH, 16, kCaption, [](int32_t) {},
        [&](int32_t) {
            ++frames;
            PaintPicture(DrawTarget);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (frames == 10) {
                id = test::FindWindowId(kCaption);
                test::RunProcess({"xdotool", "mousemove", "--window", id, "30", "70"});
            }
            if (frames == 40) {
                seenAtEscape = FrameMouse;
                test::RunProcess({"xdotool", "windowfocus", "--sync", id});
                test::RunProcess({"xdotool", "key", "Escape"});
            }
        },
        /*fullscreen=*/false, false, "", std::move(options));
    ASSERT_TRUE(engine->Ok) << engine->ErrorText;
    ASSERT_FALSE(engine->Wnd()->Headless());
    engine->Recording = true;
    engine->Run();

    ASSERT_FALSE(id.empty());
    EXPECT_TRUE(engine->Terminated);
    EXPECT_GE(frames, 40);
    EXPECT_LT(frames, 2000) << "Escape did not end the loop";
    EXPECT_EQ(seenAtEscape.X, 30);
    EXPECT_EQ(seenAtEscape.Y, 70);

    // The last recorded frame is what the window shows.
    test::XwdImage shot;
    std::string error;
    ASSERT_TRUE(test::ScreenshotWindow(id, shot, error)) << error;
    ASSERT_EQ(shot.Width, kW);
    ASSERT_EQ(shot.Height, kH);
    const std::string last = engine->ScreenshotFileName(engine->ScreenshotCount);
    ASSERT_TRUE(std::filesystem::exists(last)) << last;
    const Picture recorded = test::ReadFrame(last);
    ASSERT_EQ(recorded.Width, kW);
    int differing = 0;
    for (int y = 0; y < kH; ++y)
        for (int xx = 0; xx < kW; ++xx) {
            differing += test::Rgb565(shot.Pixel(xx, y)) != test::Rgb565(test::PixelAt(recorded, xx, y));
        }
    EXPECT_EQ(differing, 0);
    // And it is the picture that was drawn, not an empty window that matches an empty file.
    EXPECT_EQ(test::Rgb565(test::PixelAt(recorded, 30, 70)), 0x07E0);
    EXPECT_EQ(test::Rgb565(test::PixelAt(recorded, 150, 10)), 0x001F);
}

}  // namespace
}  // namespace quarn
