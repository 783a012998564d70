// The player's messages as a process under a private X server, where the system's box cannot show
// them: texts with "ő", which SDL's X11 box would draw as "õ", are shown in the player's own
// window instead (in a small one of its own when none is open), each exactly as the box painter
// draws it, accents included; a fatal error is shown before the window closes, under both engines;
// a notice is shown once during play, which goes on after it; with --no-dialogs or --headless a
// message is a line on standard error and nothing waits.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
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
    // The box says where the message came from, as standard error does.
    const Message message{"Üzenet", "Nem létező szekció: BOUNSE", "  at fatal.qrn:4 in the main section", MessageKind::Fatal};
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
    EXPECT_NE(end.Err.find("Üzenet: Nem létező szekció: BOUNSE\n  at fatal.qrn:4 in the main section\n"), std::string::npos)
        << end.Err;
}

TEST(MessagesProcess, AFatalErrorIsShownInTheWindowBeforeItCloses) {
    test::XvfbSession x;
    ASSERT_TRUE(x.Ok()) << x.Error();
    for (bool accelerated : {false, true}) ShowFatalErrorInEngineWindow(accelerated);
    ASSERT_TRUE(x.StartWindowManager()) << x.Error();
    for (bool accelerated : {false, true}) ShowFatalErrorInEngineWindow(accelerated);
}

// The first message the player wrote on standard error, waited for: its text and its place line.
std::pair<std::string, std::string> FirstErrorMessage(test::ChildProcess& player) {
    for (int i = 0; i < 300 && player.Running(); ++i) {
        const std::string err = player.Err();
        const size_t end = err.find('\n');
        if (const size_t next = end == std::string::npos ? end : err.find('\n', end + 1); next != std::string::npos)
            return {err.substr(0, end), err.substr(end + 1, next - end - 1)};
        std::this_thread::sleep_for(50ms);
    }
    return {player.Err(), ""};
}

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Pictures that cannot be loaded, named three times by the second part: their notice is shown
// once, over the first part's last picture, while play waits; once it is dismissed play goes on
// and no box comes again. Standard error has the notice three times.
void ShowNoticeOnceDuringPlay(bool accelerated) {
    SCOPED_TRACE(accelerated ? "accelerated engine" : "2D engine");
    test::TempDir dir;
    const std::string clear = accelerated ? "CLEAR($0000FF)\n" : "CLEAR(2031647)\n";
    const std::string image = "CREATEIMAGE(A,,hiányzó_ő.bmp,10,10,FALSE,TRUE,FALSE)\n";
    test::WriteText("notice.qrn", std::string("CREATEENGINE(") + (accelerated ? "USED3D" : "USESOFTWARE") +
                                      ",320,240,NoticeWin,,NOFLIP,NOCAPTURE)\n" + clear + "WAIT(300)\nENDPART\n" + image +
                                      image + image + clear + "WAIT(100000)\n");
    test::ChildProcess player({test::PlayerPath().string(), "--mute", "notice.qrn", "windowed"}, {}, kX11);
    ASSERT_TRUE(player.Started()) << player.StartError();
    const std::string id = test::FindWindowId("NOTICEWIN", [&] { return player.Running(); });
    ASSERT_FALSE(id.empty()) << player.Err();
    const auto [notice, place] = FirstErrorMessage(player);
    // The file's name, with its ő in whatever letter case: beyond what SDL's X11 box can draw.
    ASSERT_TRUE(notice.find("ő") != std::string::npos || notice.find("Ő") != std::string::npos) << notice;
    EXPECT_EQ(place.rfind("  at notice.qrn:5 in the main section, file ", 0), 0u) << place;
    const Message message{"", notice, place, MessageKind::Notice};
    const test::MessageBoxScreen expected =
        accelerated ? test::DrawnMessageBox(message, 320, 240, PixelFormat::Xrgb8888(), 0x0000FF)
                    : test::DrawnMessageBox(message, 320, 240, PixelFormat::Rgb565(), 31);
    EXPECT_EQ(test::AwaitMessageBoxScreen(id, expected), 0);

    const TRect ok = expected.Layout.Ok;
    const int okX = (ok.Left + ok.Right) / 2, okY = (ok.Top + ok.Bottom) / 2;
    ASSERT_EQ(test::RunProcess({"xdotool", "mousemove", "--window", id, std::to_string(okX), std::to_string(okY),
                                "click", "1"}).ExitCode, 0);
    EXPECT_EQ(test::AwaitScreenPixel565(id, okX, okY, 31), 31) << player.Err();
    std::this_thread::sleep_for(700ms);
    EXPECT_EQ(test::ScreenPixel565(id, okX, okY), 31);
    EXPECT_EQ(test::ScreenPixel565(id, expected.Layout.TextX + 2, expected.Layout.TextY + 4), 31);

    test::RunProcess({"xdotool", "windowfocus", "--sync", id});
    test::RunProcess({"xdotool", "key", "Escape"});
    const test::RunResult end = player.Wait(20s);
    EXPECT_EQ(end.ExitCode, 0) << end.Ending() << "\n" << end.Err;
    EXPECT_EQ(Count(end.Err, notice + "\n"), 3u) << end.Err;
}

TEST(MessagesProcess, ANoticeIsShownOnceAndPlayGoesOnAfterIt) {
    test::XvfbSession x;
    ASSERT_TRUE(x.Ok()) << x.Error();
    for (bool accelerated : {false, true}) ShowNoticeOnceDuringPlay(accelerated);
    ASSERT_TRUE(x.StartWindowManager()) << x.Error();
    for (bool accelerated : {false, true}) ShowNoticeOnceDuringPlay(accelerated);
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
        EXPECT_EQ(test::WithoutPlaces(end.Err), c.Line) << c.Args[0];
    }
}

}  // namespace
}  // namespace quarn
