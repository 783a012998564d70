// The player as a process in a real window under a private X server: xdotool moves the pointer
// onto a button of a fixture presentation, presses and releases it, and screenshots of the window
// show the hover picture and then the section the button called.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "XvfbSession.h"
#include "media/Picture.h"

extern char** environ;

namespace quarn {
namespace {

using namespace std::chrono_literals;

// The player started in the background (no shell), its output kept in a file. The destructor
// ends it by its process id when a failed test left it running.
class PlayerProcess {
public:
    explicit PlayerProcess(std::vector<std::string> args) : log_("player.log") {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&fa);
    }
    ~PlayerProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    bool Started() const { return pid_ > 0 || ended_; }
    bool Running() {
        if (pid_ > 0) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                ended_ = true;
                code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
        }
        return pid_ > 0;
    }
    // The exit code once the process has ended within the time, -1 otherwise.
    int Wait(std::chrono::milliseconds limit) {
        for (auto end = std::chrono::steady_clock::now() + limit; Running() && std::chrono::steady_clock::now() < end;)
            std::this_thread::sleep_for(20ms);
        return ended_ ? code_ : -1;
    }
    std::string Output() const {
        std::ifstream in(log_, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

private:
    std::string log_;
    pid_t pid_ = -1;
    bool ended_ = false;
    int code_ = -1;
};

// The id of the player's window, found by its caption; empty when the player ended first or no
// window appeared within some seconds.
std::string FindWindow(PlayerProcess& player, const std::string& caption) {
    for (int i = 0; i < 200 && player.Running(); ++i) {
        std::string ids;
        if (test::RunProgram({"xdotool", "search", "--name", caption}, &ids) == 0 && !ids.empty())
            return ids.substr(0, ids.find('\n'));
        std::this_thread::sleep_for(50ms);
    }
    return {};
}

struct Rgb {
    uint8_t R, G, B;
};

// Solid pictures for the button's three states.
void WriteSolidBmp(const std::string& name, int w, int h, Rgb c) {
    std::vector<uint8_t> rows(size_t(w) * size_t(h) * 3);
    for (size_t i = 0; i < rows.size(); i += 3) rows[i] = c.B, rows[i + 1] = c.G, rows[i + 2] = c.R;
    ASSERT_TRUE(WriteBmp24(name, w, h, rows.data()));
}

uint16_t To565(Rgb c) { return test::Rgb565(c.R, c.G, c.B); }

constexpr uint16_t kMainBlue = 0x001F, kCalledGreen = 0x07E0;
constexpr Rgb kNormal{200, 0, 0}, kHover{248, 200, 0}, kPressed{120, 0, 120};

// The window's pixel at (x, y) as 5-6-5, or -1 when no screenshot could be read.
int ScreenPixel(const std::string& window, int x, int y) {
    test::XwdImage shot;
    std::string error;
    if (!test::ScreenshotWindow(window, shot, error) || x >= shot.Width || y >= shot.Height) return -1;
    Rgb c;
    shot.Pixel(x, y, c.R, c.G, c.B);
    return To565(c);
}

// Polls the screen until the pixel shows the value (the player draws on its own clock).
int AwaitPixel(const std::string& window, int x, int y, int expected) {
    int seen = -1;
    for (int i = 0; i < 100 && seen != expected; ++i) {
        seen = ScreenPixel(window, x, y);
        if (seen != expected) std::this_thread::sleep_for(50ms);
    }
    return seen;
}

TEST(ButtonClickInRealWindow, ClickCallsTheButtonsSection) {
    test::XvfbSession x;
    ASSERT_TRUE(x.Ok()) << x.Error();
    test::TempDir dir;
    WriteSolidBmp("go.bmp", 80, 40, kNormal);
    WriteSolidBmp("gohover.bmp", 80, 40, kHover);
    WriteSolidBmp("godown.bmp", 80, 40, kPressed);
    // The main section is blue with the button at (40, 60); the called one is green.
    std::ofstream("click.qrn") << "CREATEENGINE(USESOFTWARE,320,240,ClickFixture,,NOFLIP,NOCAPTURE)\n"
                                  "CREATEBUTTON(GO,,go.bmp,gohover.bmp,godown.bmp,40,60,255,VISIBLE,ENABLED,CALLED)\n"
                                  "CURSORON\n"
                                  "CLEAR(31)\n"
                                  "[CALLED]\n"
                                  "CLEAR(2016)\n";
    ::setenv("SDL_VIDEODRIVER", "x11", 1);
    PlayerProcess player({std::string(QUARN_BUILD_DIR) + "/quarn", "--no-dialogs", "click.qrn", "windowed"});
    ASSERT_TRUE(player.Started());

    const std::string id = FindWindow(player, "CLICKFIXTURE");
    ASSERT_FALSE(id.empty()) << player.Output();
    ASSERT_EQ(AwaitPixel(id, 10, 10, kMainBlue), kMainBlue) << player.Output();
    ASSERT_EQ(AwaitPixel(id, 80, 80, To565(kNormal)), To565(kNormal));

    // Pointer onto the button: hover; held down over it: pressed; released: the click.
    ASSERT_EQ(test::RunProgram({"xdotool", "mousemove", "--window", id, "80", "80"}), 0);
    EXPECT_EQ(AwaitPixel(id, 80, 80, To565(kHover)), To565(kHover));
    ASSERT_EQ(test::RunProgram({"xdotool", "mousedown", "1"}), 0);
    EXPECT_EQ(AwaitPixel(id, 80, 80, To565(kPressed)), To565(kPressed));
    ASSERT_EQ(test::RunProgram({"xdotool", "mouseup", "1"}), 0);

    // The called section cleared the screen green; the main section's button is gone with it.
    EXPECT_EQ(AwaitPixel(id, 10, 10, kCalledGreen), kCalledGreen) << player.Output();
    EXPECT_EQ(ScreenPixel(id, 80, 80), kCalledGreen);
    EXPECT_EQ(ScreenPixel(id, 300, 220), kCalledGreen);

    ASSERT_EQ(test::RunProgram({"xdotool", "windowfocus", "--sync", id}), 0);
    ASSERT_EQ(test::RunProgram({"xdotool", "key", "Escape"}), 0);
    EXPECT_EQ(player.Wait(10s), 0) << player.Output();
}

}  // namespace
}  // namespace quarn
