// The runner that every process test relies on: a wrong exit code, a lost stream or a child that
// outlives its time limit would make those tests pass or hang for the wrong reason.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/GccFalsePositive.h"
#include "support/Files.h"
#include "support/Player.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

using namespace std::chrono_literals;

TEST(RunProcess, ReportsHowTheProgramEnded) {
    struct Case {
        std::vector<std::string> argv;
        int exitCode, signal;
        bool started;
        const char* out;
        const char* err;
    } const cases[] = {
        {{"sh", "-c", "echo out; echo err >&2; exit 3"}, 3, 0, true, "out\n", "err\n"},
        {{"sh", "-c", "kill -TERM $$"}, -1, SIGTERM, true, "", ""},
        {{"cat"}, 0, 0, true, "", ""},  // standard input is empty, not the test's own
        {{"no-such-program-here"}, -1, 0, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argv.back());
        const RunResult r = RunProcess(c.argv);
        EXPECT_EQ(r.ExitCode, c.exitCode);
        EXPECT_EQ(r.Signal, c.signal);
        EXPECT_EQ(r.StartError.empty(), c.started) << r.StartError;
        EXPECT_FALSE(r.TimedOut);
        EXPECT_EQ(r.Out, c.out);
        EXPECT_EQ(r.Err, c.err);
    }
}

TEST(RunProcess, PassesArgumentsEnvironmentAndFolderAsGiven) {
    TempDir dir(TempDir::Stay);
    // Shell syntax reaches the program as it is.
    EXPECT_EQ(RunProcess({"printf", "%s|", "a b", "$(id)", "*", "`x`;y"}).Out, "a b|$(id)|*|`x`;y|");
    // A variable of the test is replaced, not doubled; one of its own is added.
    ::setenv("QUARN_RUN_TEST", "old", 1);
    // GCC 12 sees an overlapping copy in the inlined string concatenation where there is none.
    QUARN_GCC_FALSE_POSITIVE_BEGIN("-Wrestrict")
    const std::string env = "\n" + RunProcess({"env"}, {.Env = {"QUARN_RUN_TEST=new", "QUARN_RUN_EXTRA=1"}}).Out;
    QUARN_GCC_FALSE_POSITIVE_END
    ::unsetenv("QUARN_RUN_TEST");
    EXPECT_NE(env.find("\nQUARN_RUN_TEST=new\n"), std::string::npos) << env;
    EXPECT_EQ(env.find("\nQUARN_RUN_TEST="), env.rfind("\nQUARN_RUN_TEST=")) << env;
    EXPECT_NE(env.find("\nQUARN_RUN_EXTRA=1\n"), std::string::npos) << env;
    EXPECT_EQ(RunProcess({"pwd", "-P"}, {.WorkDir = dir.Path}).Out,
              std::filesystem::canonical(dir.Path).string() + "\n");
}

TEST(RunProcess, TheTimeLimitEndsTheWholeProcessGroup) {
    // The child starts a grandchild and waits for it; both must be gone at the limit.
    const auto start = std::chrono::steady_clock::now();
    const RunResult r = RunProcess({"sh", "-c", "sleep 60 & echo $!; wait"}, {.Timeout = 300ms});
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_TRUE(r.TimedOut);
    EXPECT_EQ(r.ExitCode, -1);
    EXPECT_EQ(r.Signal, SIGKILL);
    const int grandchild = std::atoi(r.Out.c_str());
    ASSERT_GT(grandchild, 0) << r.Out;
    // Killed: no longer there, or a zombie waiting for its new parent to collect it.
    std::string state;
    for (int i = 0; i < 100; ++i) {
        std::ifstream stat("/proc/" + std::to_string(grandchild) + "/stat");
        std::string pid, name;
        if (!(stat >> pid >> name >> state) || state == "Z") break;
        std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(state.empty() || state == "Z") << "grandchild " << grandchild << " in state " << state;
}

TEST(RunPlayer, ListsTheFramesOfThisRunOnly) {
    TempDir dir;
    WriteText("E000001.bmp", "left by an earlier run");
    // A stand-in for the player that records frame 2 and writes files that are no frames.
    const PlayerResult r =
        RunPlayer({"-c", "touch E000002.bmp Q000003.bmp E00004.bmp E000005.BMP E000006.bmp.txt"}, {}, "/bin/sh");
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(r.Frames, (std::vector<std::string>{"E000002.bmp", "Q000003.bmp"}));
    EXPECT_FALSE(std::filesystem::exists("E000001.bmp"));
}

}  // namespace
}  // namespace quarn::test
