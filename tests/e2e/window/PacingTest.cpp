// A played window builds at most one frame per display refresh and presents only the frames whose
// picture changed, under both engines, with and without a window manager; --max-fps 0 presents
// every frame. The rates come from the player's own once-a-second --debug line.
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "support/Files.h"
#include "support/Player.h"
#include "support/TempDir.h"
#include "support/XvfbSession.h"

namespace quarn {
namespace {

struct Second {
    int Built = 0;
    int Presented = 0;
};

std::vector<Second> Seconds(const std::string& err) {
    static const std::regex line(R"(\[Frames\] (\d+) built, (\d+) presented in the last second)");
    std::vector<Second> seconds;
    for (std::sregex_iterator it(err.begin(), err.end(), line), end; it != end; ++it)
        seconds.push_back({std::stoi((*it)[1]), std::stoi((*it)[2])});
    return seconds;
}

// Plays a picture in which nothing moves until the player has reported `count` seconds.
std::vector<Second> PlayStill(const std::string& engine, const std::vector<std::string>& options, size_t count) {
    test::WriteText("still.qrn", "CREATEENGINE(" + engine + ",64,48,Still,,NOFLIP,NOCAPTURE)\n");
    std::vector<std::string> args = {test::PlayerPath().string(), "--no-dialogs", "--mute", "--debug"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"still.qrn", "windowed"});
    test::ChildProcess player(args, {}, {"SDL_VIDEODRIVER=x11"});
    if (!player.Started()) return {};
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (player.Running() && Seconds(player.Err()).size() < count && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    player.Stop();
    return Seconds(player.Err());
}

TEST(PacingInRealWindow, AStillPictureIsBuiltAtMostOncePerRefreshAndPresentedOnce) {
    for (const bool windowManager : {false, true})
        for (const std::string engine : {"USESOFTWARE", "USED3D"}) {
            SCOPED_TRACE(engine + (windowManager ? " with a window manager" : " without a window manager"));
            test::XvfbSession x(800, 600);
            ASSERT_TRUE(x.Ok()) << x.Error();
            if (windowManager) {
                ASSERT_TRUE(x.StartWindowManager()) << x.Error();
            }
            test::TempDir dir;
            const std::vector<Second> seconds = PlayStill(engine, {}, 3);
            ASSERT_GE(seconds.size(), 3u);
            for (const Second& s : seconds) EXPECT_LE(s.Built, 61) << "60 a second when the display does not tell";
            // After the first picture (and whatever the window manager's first exposes asked for),
            // nothing changes, so nothing is presented.
            EXPECT_EQ(seconds.back().Presented, 0);
        }
}

TEST(PacingInRealWindow, MaxFpsSetsTheCapAndZeroPresentsEveryFrame) {
    test::XvfbSession x(800, 600);
    ASSERT_TRUE(x.Ok()) << x.Error();
    test::TempDir dir;
    for (const Second& s : PlayStill("USESOFTWARE", {"--max-fps", "20"}, 3)) EXPECT_LE(s.Built, 21);
    const std::vector<Second> unpaced = PlayStill("USESOFTWARE", {"--max-fps", "0"}, 3);
    ASSERT_GE(unpaced.size(), 3u);
    for (const Second& s : unpaced) EXPECT_EQ(s.Presented, s.Built);
}

// The README's pacing benchmark runs: every scene is reached and reported with its rates.
TEST(PacingBenchmark, TheScriptReportsTheCpuAndTheRatesOfEveryScene) {
    const test::RunResult r =
        test::RunProcess({"bash", QUARN_SOURCE_DIR "/bench/pacing.sh", QUARN_BUILD_DIR},
                         {.Timeout = std::chrono::seconds(120), .Env = {"PACING_SECONDS=2", "PACING_SETTLE=3"}});
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    for (const char* scene : {"menu", "3d", "video", "accel"}) {
        const std::regex report(std::string("\\n") + scene +
                                R"( +[0-9.]+ %  \((goal +\d+ %, (met|missed)|no goal)\) +\d+ built +\d+ presented)");
        EXPECT_TRUE(std::regex_search(r.Out, report)) << scene << "\n" << r.Out;
    }
}

}  // namespace
}  // namespace quarn
