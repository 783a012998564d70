// A headless run steps the engine clock by the recording step whether or not --capture writes the
// frames, so its length in frames, its input and its sound line up exactly; and it always ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Files.h"
#include "support/Player.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

// Sample frames of sound per recorded frame: 100/3 ms in 2D, 40 ms accelerated, at 44100 Hz.
constexpr size_t k2DStep = 1470;
constexpr size_t kAcceleratedStep = 1764;
constexpr size_t kWavHeader = 44;

// Stereo 16-bit sample frames in a WAV file the player wrote.
size_t WavFrames(const std::string& path) {
    const Bytes wav = ReadBytes(path);
    return wav.size() < kWavHeader ? 0 : (wav.size() - kWavHeader) / 4;
}

TEST(HeadlessRun, TheClockStepsByTheRecordingStepWithOrWithoutCapture) {
    struct Case {
        const char* Name;
        const char* Engine;
        std::vector<std::string> Args;  // before the script
        const char* Input;              // written to in.txt when not null
        size_t Frames;                  // frames played
        size_t Step;
    } const cases[] = {
        {"--frames, 2D", "USESOFTWARE", {"--frames", "90"}, nullptr, 90, k2DStep},
        {"--frames, accelerated", "USED3D", {"--frames", "50"}, nullptr, 50, kAcceleratedStep},
        // The events of frame 40 come before it is built; Escape ends play there.
        {"Escape from --input", "USESOFTWARE", {"--input", "in.txt"}, "40 key escape\n", 39, k2DStep},
        {"the end of --input and its tail", "USESOFTWARE", {"--input", "in.txt", "--tail", "0.5"}, "20 move 1 1\n",
         20 + 15, k2DStep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        WriteText("h.qrn", std::string("CREATEENGINE(") + c.Engine + ",32,32,H,,NOFLIP,NOCAPTURE)\n");
        if (c.Input) WriteText("in.txt", c.Input);
        std::vector<Bytes> sounds;
        for (const bool capture : {false, true}) {
            std::vector<std::string> args = {"--headless", "--audio-out", "out.wav"};
            if (capture) args.push_back("--capture");
            args.insert(args.end(), c.Args.begin(), c.Args.end());
            args.push_back("h.qrn");
            const PlayerResult r = RunPlayer(args);
            ASSERT_EQ(r.ExitCode, 0) << r.Err;
            EXPECT_EQ(r.Frames.size(), capture ? c.Frames : 0u) << "--capture alone writes the frames";
            EXPECT_EQ(WavFrames("out.wav"), c.Frames * c.Step);
            sounds.push_back(ReadBytes("out.wav"));
        }
        EXPECT_EQ(sounds[0], sounds[1]);
    }
}

// The cap is for runs that nothing else ends: a replay that goes on past it plays to its end.
TEST(HeadlessRun, OnlyARunThatNothingEndsStopsAfterTenMinutesOfPresentationTime) {
    struct Case {
        const char* Name;
        const char* Input;  // with --tail 0
        size_t Frames;
        bool Capped;
    } const cases[] = {
        {"nothing ends it", nullptr, 18000, true},
        {"a replay past ten minutes", "18030 move 1 1\n", 18030, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        WriteText("h.qrn", "CREATEENGINE(USESOFTWARE,32,32,H,,NOFLIP,NOCAPTURE)\n");
        std::vector<std::string> args = {"--headless", "--audio-out", "out.wav", "h.qrn"};
        if (c.Input) {
            WriteText("in.txt", c.Input);
            args.insert(args.begin(), {"--input", "in.txt", "--tail", "0"});
        }
        const PlayerResult r = RunPlayer(args);
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(WavFrames("out.wav"), c.Frames * k2DStep);
        EXPECT_EQ(r.Err.find("play stopped after 10 minutes of presentation time") != std::string::npos, c.Capped)
            << r.Err;
    }
}

}  // namespace
}  // namespace quarn::test
