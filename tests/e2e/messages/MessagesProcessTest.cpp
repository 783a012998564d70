// The player's messages as a process under a private X server, where the system's box cannot show
// them: texts with "ő", which SDL's X11 box would draw as "õ", are shown in the player's own
// window instead (in a small one of its own when none is open), each exactly as the box painter
// draws it, accents included; a fatal error is shown before the window closes, under both engines;
// with --no-dialogs or --headless a message is a line on standard error and nothing waits.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/MessageScreen.h"
#include "support/Files.h"
#include "support/MessageBoxScreen.h"
#include "support/Player.h"
#include "support/TempDir.h"
#include "support/XvfbSession.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;

const test::Environment kX11{"SDL_VIDEODRIVER=x11"};

// Finds the window, waits until it shows the expected box, presses Enter and waits for the end.
test::RunResult ShowAndDismiss(test::ChildProcess& player, const std::string& caption,
                               const test::MessageBoxScreen& expected, int& differing) {
    const std::string id = test::FindWindowId(caption, [&] { return player.Running(); });
    EXPECT_FALSE(id.empty()) << player.Err();
    differing = id.empty() ? -1 : test::AwaitMessageBoxScreen(id, expected);
    // Still there: the box waits for the user.
    EXPECT_TRUE(player.Running()) << player.Err();
    if (!id.empty()) {
        test::RunProcess({"xdotool", "windowfocus", "--sync", id});
        test::RunProcess({"xdotool", "key", "Return"});
    }
    return player.Wait(20s);
}

TEST(MessagesProcess, AMissingScriptIsToldInASmallWindowOfItsOwn) {
    test::XvfbSession x;
    ASSERT_TRUE(x.Ok()) << x.Error();
    test::TempDir dir;
    const Message message{"Üzenet", "hiányzó_ő.qrn script nem található.", "", MessageKind::Fatal};
    std::string error;
    auto painter = MessageBoxPainter::Open(error);
    ASSERT_TRUE(painter) << error;
    const TRect box = painter->Layout(message, kOwnMessageWindowMaxWidth, kOwnMessageWindowMaxHeight).Box;
    const test::MessageBoxScreen expected =
        test::DrawnMessageBox(message, box.Width(), box.Height(), PixelFormat::Xrgb8888(), 0);

    test::ChildProcess player({test::PlayerPath().string(), "--mute", "hiányzó_ő.qrn"}, {}, kX11);
    ASSERT_TRUE(player.Started()) << player.StartError();
    int differing = -2;
    const test::RunResult end = ShowAndDismiss(player, "zenet", expected, differing);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(end.ExitCode, 1) << end.Ending() << "\n" << end.Err;
    EXPECT_EQ(end.Err, "Üzenet: hiányzó_ő.qrn script nem található.\n");
}

// A jump to a section that does not exist ends play with a fatal error, shown over the last
// picture in the engine's window before it closes.
void ShowFatalErrorInEngineWindow(bool accelerated) {
    SCOPED_TRACE(accelerated ? "accelerated engine" : "2D engine");
    test::TempDir dir;
    test::WriteText("fatal.qrn", std::string("CREATEENGINE(") + (accelerated ? "USED3D" : "USESOFTWARE") +
                                     ",320,240,FatalWin,,NOFLIP,NOCAPTURE)\n"
                                     "CLEAR(" + (accelerated ? "$0000FF" : "2031647") + ")\n"
                                     "WAIT(500)\n"
                                     "JUMP(BOUNSE)\n");
    const Message message{"Üzenet", "Nem létező szekció: BOUNSE", "", MessageKind::Fatal};
    // Pure blue either way: 5-6-5 31 under the 2D engine (whose clear fills 32-bit words, so 31 twice),
    // read back as 32 bits from the accelerated one.
    const test::MessageBoxScreen expected =
        accelerated ? test::DrawnMessageBox(message, 320, 240, PixelFormat::Xrgb8888(), 0x0000FF)
                    : test::DrawnMessageBox(message, 320, 240, PixelFormat::Rgb565(), 31);

    test::ChildProcess player({test::PlayerPath().string(), "--mute", "fatal.qrn", "windowed"}, {}, kX11);
    ASSERT_TRUE(player.Started()) << player.StartError();
    int differing = -2;
    const test::RunResult end = ShowAndDismiss(player, "FATALWIN", expected, differing);
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(end.ExitCode, 1) << end.Ending() << "\n" << end.Err;
    EXPECT_NE(end.Err.find("Üzenet: Nem létező szekció: BOUNSE\n"), std::string::npos) << end.Err;
}

TEST(MessagesProcess, AFatalErrorIsShownInTheWindowBeforeItCloses) {
    test::XvfbSession x;
    ASSERT_TRUE(x.Ok()) << x.Error();
    for (bool accelerated : {false, true}) ShowFatalErrorInEngineWindow(accelerated);
    ASSERT_TRUE(x.StartWindowManager()) << x.Error();
    for (bool accelerated : {false, true}) ShowFatalErrorInEngineWindow(accelerated);
}

// Without boxes, the message is its line on standard error and the player ends at once, though a
// display is there.
TEST(MessagesProcess, WithoutDialogsNothingWaits) {
    test::XvfbSession x;
    ASSERT_TRUE(x.Ok()) << x.Error();
    test::TempDir dir;
    test::WriteText("fatal.qrn", "CREATEENGINE(USESOFTWARE,320,240,FatalWin,,NOFLIP,NOCAPTURE)\nJUMP(BOUNSE)\n");
    const struct {
        std::vector<std::string> Args;
        std::string Line;
    } cases[] = {
        {{"--no-dialogs", "--mute", "hiányzó_ő.qrn"}, "Üzenet: hiányzó_ő.qrn script nem található.\n"},
        {{"--no-dialogs", "--mute", "fatal.qrn", "windowed"}, "Üzenet: Nem létező szekció: BOUNSE\n"},
        {{"--headless", "fatal.qrn"}, "Üzenet: Nem létező szekció: BOUNSE\n"},
    };
    for (const auto& c : cases) {
        const test::RunResult end = test::RunPlayer(c.Args, {.Timeout = 30s, .Env = kX11});
        EXPECT_EQ(end.ExitCode, 1) << c.Args[0] << " " << c.Args.back() << ": " << end.Ending() << "\n" << end.Err;
        EXPECT_EQ(end.Err, c.Line) << c.Args[0];
    }
}

}  // namespace
}  // namespace quarn
