// --watch as a process under a private X server, with and without a window manager, under both
// engines: the script is saved as editors save it (a new file renamed over the old one) while it
// plays. A changed colour
// shows in the same window; a text that does not load shows its error over the last picture, which
// stays once the box is dismissed; the fixed text plays again; the window is never replaced.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "graphics/PixelFormat.h"
#include "support/Files.h"
#include "support/Pictures.h"
#include "support/MessageBoxScreen.h"
#include "support/Player.h"
#include "support/TempDir.h"
#include "support/XvfbSession.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;

const test::Environment kX11{"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy"};

// The colours as the screen shows them in 5-6-5.
constexpr int kBlue = 0x001F, kRed = 0xF800, kGreen = 0x07E0;

struct Engine {
    const char* Name;
    const char* Word;    // the engine line's
    PixelFormat Format;  // of the picture under a box
    // CLEAR's colours: the 2D engine fills 32-bit words with a 5-6-5 pixel twice.
    const char *Blue, *Red, *Green;
    uint32_t RedPixel;
};

const Engine kEngines[] = {
    {"2D engine", "USESOFTWARE", PixelFormat::Rgb565(), "$001F001F", "$F800F800", "$07E007E0", 0xF800},
    {"accelerated engine", "USED3D", PixelFormat::Xrgb8888(), "$0000FF", "$FF0000", "$00FF00", 0xFF0000},
};

std::string Script(const Engine& engine, const std::string& clearWord, const std::string& extraLine = {}) {
    return std::string("CREATEENGINE(") + engine.Word + ",320,240,WatchWin,,NOFLIP,NOCAPTURE)\n" +
           "CLEAR(" + clearWord + ")\n" + extraLine + "WAIT(100000)\n";
}

// As an editor saves: the whole new text in a file of its own, renamed over the script.
void SaveByRename(const std::string& text) {
    test::WriteText("show.qrn.new", text);
    std::filesystem::rename("show.qrn.new", "show.qrn");
}

bool AwaitError(test::ChildProcess& player, const std::string& line) {
    for (int i = 0; i < 200 && player.Running(); ++i) {
        if (player.Err().find(line) != std::string::npos) return true;
        std::this_thread::sleep_for(50ms);
    }
    return player.Err().find(line) != std::string::npos;
}

void EditWhilePlaying(const Engine& engine) {
    SCOPED_TRACE(engine.Name);
    test::TempDir dir;
    test::WriteText("show.qrn", Script(engine, engine.Blue));
    test::ChildProcess player({test::PlayerPath().string(), "--watch", "--mute", "show.qrn", "windowed"}, {}, kX11);
    ASSERT_TRUE(player.Started()) << player.StartError();
    const std::string id = test::FindWindowId("WATCHWIN", [&] { return player.Running(); });
    ASSERT_FALSE(id.empty()) << player.Err();
    EXPECT_EQ(test::AwaitScreenPixel565(id, 160, 120, kBlue), kBlue) << player.Err();

    SaveByRename(Script(engine, engine.Red));
    EXPECT_EQ(test::AwaitScreenPixel565(id, 160, 120, kRed), kRed) << player.Err();
    EXPECT_EQ(test::FindWindowId("WATCHWIN"), id);

    // A text that does not load: its error over the picture it leaves playing.
    SaveByRename(Script(engine, engine.Green, "BOGUS\n"));
    const std::string error = "Ismeretlen parancs: BOGUS Sor:3";
    const std::string place = "  at show.qrn:3 in the main section";
    EXPECT_TRUE(AwaitError(player, "Üzenet: " + error + "\n" + place + "\n")) << player.Err();
    const Message message{"Üzenet", error, place, MessageKind::Notice};
    const test::MessageBoxScreen box = test::DrawnMessageBox(message, 320, 240, engine.Format, engine.RedPixel);
    EXPECT_EQ(test::AwaitMessageBoxScreen(id, box), 0);
    test::RunProcess({"xdotool", "windowfocus", "--sync", id});
    test::RunProcess({"xdotool", "key", "Return"});
    const int textX = box.Layout.TextX + 2, textY = box.Layout.TextY + 4;
    EXPECT_EQ(test::AwaitScreenPixel565(id, textX, textY, kRed), kRed) << player.Err();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(test::ScreenPixel565(id, 160, 120), kRed);
    EXPECT_TRUE(player.Running()) << player.Err();

    // Fixed, it plays.
    SaveByRename(Script(engine, engine.Green));
    EXPECT_EQ(test::AwaitScreenPixel565(id, 160, 120, kGreen), kGreen) << player.Err();
    EXPECT_EQ(test::FindWindowId("WATCHWIN"), id);

    test::RunProcess({"xdotool", "windowfocus", "--sync", id});
    test::RunProcess({"xdotool", "key", "Escape"});
    const test::RunResult end = player.Wait(20s);
    EXPECT_EQ(end.ExitCode, 0) << end.Ending() << "\n" << end.Err;
}

TEST(WatchProcess, EditsOnDiskShowInTheSameWindow) {
    test::XvfbSession x;
    ASSERT_TRUE(x.Ok()) << x.Error();
    for (const Engine& engine : kEngines) EditWhilePlaying(engine);
    ASSERT_TRUE(x.StartWindowManager()) << x.Error();
    SCOPED_TRACE("window manager");
    for (const Engine& engine : kEngines) EditWhilePlaying(engine);
}

// A package the script uses, made again and renamed over the old one: its new picture shows. Then
// the image is moved in the script: it shows in its new place only, though play starts again in the
// called section, after the main section's CLEAR.
TEST(WatchProcess, APackageMadeAgainAndAMovedImageShow) {
    test::XvfbSession x;
    ASSERT_TRUE(x.Ok()) << x.Error();
    test::TempDir dir;
    std::filesystem::create_directory("art");
    auto pack = [](test::Rgb colour) {
        test::WriteSolidBmp("art/box.bmp", 40, 40, colour);
        const test::RunResult r = test::RunProcess(
            {(std::filesystem::path(QUARN_BUILD_DIR) / "quarn-pack").string(), "create", "show.vtr.new", "art/box.bmp"});
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        std::filesystem::rename("show.vtr.new", "show.vtr");
    };
    pack({255, 0, 0});
    auto script = [](const std::string& place) {
        return "CREATEENGINE(USESOFTWARE,320,240,WatchPkg,,NOFLIP,NOCAPTURE)\n"
               "CLEAR($001F001F)\n"
               "CALL(S)\n"
               "[S]\n"
               "CREATEIMAGE(BOX,show.vtr,box.bmp," + place + ",FALSE,TRUE,FALSE)\n"
               "WAIT(100000)\n";
    };
    test::WriteText("show.qrn", script("100,80"));
    test::ChildProcess player({test::PlayerPath().string(), "--watch", "--mute", "show.qrn", "windowed"}, {}, kX11);
    ASSERT_TRUE(player.Started()) << player.StartError();
    const std::string id = test::FindWindowId("WATCHPKG", [&] { return player.Running(); });
    ASSERT_FALSE(id.empty()) << player.Err();
    EXPECT_EQ(test::AwaitScreenPixel565(id, 120, 100, kRed), kRed) << player.Err();
    EXPECT_EQ(test::ScreenPixel565(id, 20, 20), kBlue);

    pack({0, 255, 0});
    EXPECT_EQ(test::AwaitScreenPixel565(id, 120, 100, kGreen), kGreen) << player.Err();
    EXPECT_EQ(test::ScreenPixel565(id, 20, 20), kBlue);
    EXPECT_EQ(test::FindWindowId("WATCHPKG"), id);

    SaveByRename(script("200,150"));
    EXPECT_EQ(test::AwaitScreenPixel565(id, 220, 170, kGreen), kGreen) << player.Err();
    EXPECT_EQ(test::ScreenPixel565(id, 120, 100), kBlue);
    EXPECT_EQ(test::FindWindowId("WATCHPKG"), id);
    player.Stop();
}

}  // namespace
}  // namespace quarn
