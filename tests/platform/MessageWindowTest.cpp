// The message box that the player draws itself, in a real window under a private X server, with a
// stand-in for the system's box that cannot show anything: the window shows the box exactly as
// drawn over its picture, and a click on OK, Enter and Escape each dismiss it, with and without a
// window manager. A message with no window of the player open gets a small window of its own.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/MessageDesk.h"
#include "platform/MessageScreen.h"
#include "support/MessageBoxScreen.h"
#include "support/Process.h"
#include "support/RealWindow.h"
#include "support/XvfbSession.h"

namespace quarn {
namespace {

using namespace std::chrono_literals;

class RefusingBox final : public SystemMessageBox {
public:
    bool Show(const Message&) override { return false; }
};

enum class Dismissal { Click, Enter, Escape };

const char* Name(Dismissal d) { return d == Dismissal::Click ? "click" : d == Dismissal::Enter ? "Enter" : "Escape"; }

constexpr int kW = 320, kH = 240;
const Message kFatal{"Üzenet", "Nem létező szekció: BOUNSE", "", MessageKind::Fatal};

// What the user does, from another thread while the main thread's loop shows the box: waits for
// the window to show the box as drawn, then dismisses it. The loop's end is the proof; when it
// does not come, the window is closed by an event pushed to SDL, so that the test ends either way.
class User {
public:
    User(std::string caption, test::MessageBoxScreen expected, Dismissal how)
        : thread_([=, this] { Act(caption, expected, how); }) {}
    ~User() { Finish(); }
    // The loop has ended: the user's thread is done once this returns.
    void Finish() {
        loopEnded_ = true;
        if (thread_.joinable()) thread_.join();
    }

    std::string WindowId;
    int Differing = -2;
    bool Rescued = false;

private:
    void Act(const std::string& caption, const test::MessageBoxScreen& expected, Dismissal how) {
        WindowId = test::FindWindowId(caption, [&] { return !loopEnded_; });
        if (!WindowId.empty()) {
            Differing = test::AwaitMessageBoxScreen(WindowId, expected);
            const TRect ok = expected.Layout.Ok;
            const std::string x = std::to_string((ok.Left + ok.Right) / 2), y = std::to_string((ok.Top + ok.Bottom) / 2);
            if (how == Dismissal::Click) {
                test::RunProcess({"xdotool", "mousemove", "--window", WindowId, x, y, "click", "1"});
            } else {
                test::RunProcess({"xdotool", "windowfocus", "--sync", WindowId});
                test::RunProcess({"xdotool", "key", how == Dismissal::Enter ? "Return" : "Escape"});
            }
        }
        for (int i = 0; i < 200 && !loopEnded_; ++i) std::this_thread::sleep_for(50ms);
        while (!loopEnded_) {
            Rescued = true;
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            std::this_thread::sleep_for(200ms);
        }
    }

    std::atomic<bool> loopEnded_{false};
    std::thread thread_;
};

void ShowInPlayersWindow(Dismissal how) {
    SCOPED_TRACE(Name(how));
    MessageDesk desk(std::make_unique<RefusingBox>());
    ::testing::internal::CaptureStderr();
    desk.Show(kFatal);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Üzenet: Nem létező szekció: BOUNSE\n");
    ASSERT_FALSE(desk.Waiting().Empty());

    std::string error;
    auto window = OpenSdlWindow({kW, kH, "QuarnMessageTest", false, ""}, error);
    ASSERT_TRUE(window) << error;
    std::vector<uint32_t> picture(kW * kH, 0x0000FF);
    {
        User user("QuarnMessageTest", test::DrawnMessageBox(kFatal, kW, kH, PixelFormat::Xrgb8888(), 0x0000FF), how);
        MessageScreen screen(desk.Waiting());
        ShowWaitingMessagesIn(*window, screen, [&] {
            return SurfaceView{kW, kH, kW * 4, reinterpret_cast<uint8_t*>(picture.data()), PixelFormat::Xrgb8888()};
        });
        user.Finish();
        EXPECT_FALSE(user.WindowId.empty());
        EXPECT_EQ(user.Differing, 0);
        EXPECT_FALSE(user.Rescued) << "the box was not dismissed by " << Name(how);
    }
    EXPECT_TRUE(desk.Waiting().Empty());
}

// No window of the player: the box gets one of its own, of its size, captioned as the message.
void ShowInOwnWindow() {
    MessageDesk desk(std::make_unique<RefusingBox>());
    ::testing::internal::CaptureStderr();
    desk.Show({"Quarn", "Resource open error.", "", MessageKind::Fatal});
    ::testing::internal::GetCapturedStderr();

    std::string error;
    auto painter = MessageBoxPainter::Open(error);
    ASSERT_TRUE(painter) << error;
    const Message message = desk.Waiting().First()->Content;
    const TRect box = painter->Layout(message, kOwnMessageWindowMaxWidth, kOwnMessageWindowMaxHeight).Box;
    User user("Quarn", test::DrawnMessageBox(message, box.Width(), box.Height(), PixelFormat::Xrgb8888(), 0),
              Dismissal::Enter);
    ShowWaitingMessagesInOwnWindow(desk.Waiting());
    user.Finish();
    EXPECT_EQ(user.Differing, 0);
    EXPECT_FALSE(user.Rescued);
    EXPECT_TRUE(desk.Waiting().Empty());
}

void ShowAll() {
    for (Dismissal how : {Dismissal::Click, Dismissal::Enter, Dismissal::Escape}) ShowInPlayersWindow(how);
    ShowInOwnWindow();
}

TEST(MessageWindow, TheBoxIsShownAndDismissedWithoutAWindowManager) {
    test::RealWindowSetUp setUp;
    ASSERT_TRUE(setUp.Ok()) << setUp.Error();
    ShowAll();
}

TEST(MessageWindow, TheBoxIsShownAndDismissedUnderAWindowManager) {
    test::RealWindowSetUp setUp;
    ASSERT_TRUE(setUp.Ok()) << setUp.Error();
    ASSERT_TRUE(setUp.StartWindowManager()) << setUp.Error();
    ShowAll();
}

}  // namespace
}  // namespace quarn
