// A video made by others: press.mpg of wx3.2-examples (a raw MPEG-1 stream, 500 frames at 25 per
// second, without container timestamps, whose stated length is wrong), taken from the Debian
// package by tests/data/media/fetch-debian.sh. Skipped when the package cannot be had.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>

#include "ddraw/DDraw.h"
#include "media/players/AnimPlay.h"
#include "support/FfmpegFixtures.h"
#include "platform/Dialogs.h"
#include "support/Process.h"

namespace quarn::test {
namespace {

const std::string kDir = std::string(QUARN_BUILD_DIR) + "/testdata/debian-pictures";
const std::string kPress = kDir + "/wx-press.mpg";

class RealVideoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fetch_ = RunProcess({"bash", std::string(QUARN_SOURCE_DIR) + "/tests/data/media/fetch-debian.sh", kDir},
                            {.Timeout = std::chrono::minutes(4)});
    }
    void SetUp() override {
        if (fetch_.ExitCode != 0)
            GTEST_SKIP() << "the Debian test files could not be fetched (" << fetch_.Ending() << "):\n"
                         << fetch_.Out << fetch_.Err;
        if (!std::filesystem::exists(kPress)) GTEST_SKIP() << kPress << " was not fetched (an older fetch?)";
        SetDialogsEnabled(false);
        ASSERT_TRUE(draw_.InitDisplay(160, 120, false, 16));
    }

    // Steps a recorded run from frame 1 until the player stops or frame limit; the frame it
    // stopped in (0 when it did not), with the work buffer after each frame kept in frames.
    int Play(TVTAnimPlay& player, int limit, std::vector<Bytes>* frames = nullptr) {
        player.Run();
        for (int f = 1; f <= limit; ++f) {
            time_ = int32_t(std::llround(f * 100.0 / 3.0));
            player.UpdateFrame(draw_.WorkDesc);
            if (frames) frames->emplace_back(draw_.WorkDesc.Pixels, draw_.WorkDesc.Pixels + 2 * 160 * 120);
            if (!player.Running()) return f;
        }
        return 0;
    }

    static RunResult fetch_;
    TVTDDraw draw_{nullptr, false, true};
    RecordedReports reports_;
    int32_t time_ = 0;
};
RunResult RealVideoTest::fetch_;

TEST_F(RealVideoTest, ARawStreamLastsItsFramesNotItsStatedLength) {
    TVTAnimPlay player(draw_.WorkDesc, nullptr, [this] { return time_; }, reports_);
    player.Load(kPress, 0, 0, false, false, 0, 0, 0, false);
    ASSERT_TRUE(player.Opened()) << (reports_.Lines.empty() ? "" : reports_.Lines[0]);
    EXPECT_EQ(player.VideoWidth, 80);
    EXPECT_EQ(player.VideoHeight, 60);
    // 500 frames of 40 ms: exactly 20.00 s, reached in recorded frame 600.
    EXPECT_EQ(Play(player, 1000), 600);
}

TEST_F(RealVideoTest, ALoopShowsTheSamePicturesAgain) {
    TVTAnimPlay player(draw_.WorkDesc, nullptr, [this] { return time_; }, reports_);
    player.Load(kPress, 0, 0, false, true, 0, 0, 0, false);
    std::vector<Bytes> frames;
    EXPECT_EQ(Play(player, 1200, &frames), 0);
    // Frame 600 ends the first pass and starts the second at time 0: frame 600 + n shows what
    // frame n showed (both at stream time n x 100/3 ms, rounded alike).
    for (int n = 1; n < 600; n += 7) ASSERT_TRUE(frames[size_t(n - 1)] == frames[size_t(600 + n - 1)]) << n;
}

}  // namespace
}  // namespace quarn::test
