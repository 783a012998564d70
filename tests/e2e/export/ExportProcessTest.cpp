// quarn --export as a process, its files decoded back by the ffmpeg command line and compared with
// the --capture frames and the --audio-out sound of the same run: exactly for a lossless export,
// closely for the others; play ends at the replay's end plus its tail; names that cannot be
// written exit with code 2 before play, and no frame played leaves no file; Ctrl-C leaves a file
// that plays.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/FfmpegFixtures.h"
#include "support/VideoFiles.h"
#include "sound/SoundTestSupport.h"
#include "support/Files.h"
#include "support/Pictures.h"
#include "support/Player.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

constexpr size_t kStep = 1470;  // sample frames per recorded frame of the 2D engine
constexpr int kWidth = 160, kHeight = 120;

// A video of four colours with its sine, and a second of noise over it: every frame differs from
// the one four frames on, and the sound is a mix.
void WriteShow() {
    MakeFourColours("four.avi", {"-c:v", "rawvideo", "-pix_fmt", "bgr24", "-c:a", "pcm_s16le"});
    WriteWav("noise.wav", NoiseSamples(44100, 2, 4), 2, 44100);
    WriteText("show.qrn",
              "CREATEENGINE(USESOFTWARE,160,120,Show,,NOFLIP,NOCAPTURE)\n"
              "CREATEANIM(V,four.avi,20,30,0,0,FALSE,FALSE)\nCREATESOUND(N,noise.wav,FALSE,NOLOOPED)\n"
              "PLAYANIM(V)\nPLAYSOUND(N)\nWAITFOR(V)\nWAIT(100)\nQUIT\n");
}

// A presentation that plays until it is stopped.
void WriteEndlessShow() {
    WriteText("endless.qrn", "CREATEENGINE(USESOFTWARE,64,48,Endless,,NOFLIP,NOCAPTURE)\nWAIT(3600000)\nQUIT\n");
}

// The recorded frames' pixels, as 24-bit BGR rows.
std::vector<Bytes> Captured(const PlayerResult& r) {
    std::vector<Bytes> frames;
    for (const std::string& name : r.Frames) frames.push_back(ReadFrame(name).Pixels);
    return frames;
}

TEST(ExportProcess, ALosslessExportHoldsExactlyTheRecordedFramesAndSound) {
    TempDir dir;
    WriteShow();
    const PlayerResult r =
        RunPlayer({"--export", "show.mkv", "--export-lossless", "--capture", "--audio-out", "show.wav", "show.qrn"});
    ASSERT_EQ(r.ExitCode, 0) << r.Ending() << r.Err;
    EXPECT_EQ(r.Err, "");  // no progress line: standard error is not a terminal
    ASSERT_GT(r.Frames.size(), 120u);  // the video's 4 s

    const Streams streams = ProbeStreams("show.mkv");
    EXPECT_EQ(streams.Video.Codec, "ffv1");
    EXPECT_EQ(streams.Audio.Codec, "flac");
    EXPECT_TRUE(DecodedPictures("show.mkv", kWidth, kHeight) == Captured(r)) << "the frames differ";
    const std::vector<int16_t> recorded = OutputSamples(ReadBytes("show.wav"));
    EXPECT_EQ(recorded.size(), r.Frames.size() * kStep * 2);
    EXPECT_TRUE(SameSamples(recorded, FfmpegSamples("show.mkv")));
}

// The accelerated engine exports on its own 40 ms step: its frames are the ones it saves.
TEST(ExportProcess, TheAcceleratedEngineExportsTheFramesItRecords) {
    TempDir dir;
    WriteSolidBmp("red.bmp", 16, 16, Rgb{255, 0, 0});
    WriteText("accel.qrn",
              "CREATEENGINE(USED3D,64,48,Accel,,NOFLIP,NOCAPTURE)\nCLEAR($204060)\n"
              "CREATEIMAGE(R,,red.bmp,0,16,FALSE,TRUE,FALSE)\nMOVEIMAGE(R,40,16,400)\nWAIT(400)\nQUIT\n");
    const PlayerResult r = RunPlayer({"--export", "accel.mkv", "--export-lossless", "--capture", "accel.qrn"});
    ASSERT_EQ(r.ExitCode, 0) << r.Ending() << r.Err;
    ASSERT_GE(r.Frames.size(), 10u);  // 400 ms at 40 ms a frame
    EXPECT_EQ(ProbeStreams("accel.mkv").Video.Codec, "ffv1");
    EXPECT_TRUE(DecodedPictures("accel.mkv", 64, 48) == Captured(r)) << "the frames differ";
}

TEST(ExportProcess, EachFormatHoldsTheRecordedFramesAndSoundClosely) {
    struct Case {
        const char* Name;
        const char* Video;
        const char* Audio;
    } const cases[] = {{"show.mp4", "h264", "aac"}, {"show.webm", "vp9", "opus"}, {"show.mkv", "h264", "flac"}};
    TempDir dir;
    WriteShow();
    // Without the noise: a lossy sound codec keeps a sine well, not noise.
    WriteText("sine.qrn", "CREATEENGINE(USESOFTWARE,160,120,Show,,NOFLIP,NOCAPTURE)\n"
                          "CREATEANIM(V,four.avi,20,30,0,0,FALSE,FALSE)\nPLAYANIM(V)\nWAITFOR(V)\nQUIT\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const PlayerResult r = RunPlayer({"--export", c.Name, "--capture", "--audio-out", "show.wav", "sine.qrn"});
        ASSERT_EQ(r.ExitCode, 0) << r.Ending() << r.Err;
        EXPECT_EQ(r.Err, "");
        const Streams streams = ProbeStreams(c.Name);
        EXPECT_EQ(streams.Video.Codec, c.Video);
        EXPECT_EQ(streams.Audio.Codec, c.Audio);
        EXPECT_EQ(size_t(streams.Video.Frames), r.Frames.size());

        const std::vector<Bytes> captured = Captured(r), decoded = DecodedPictures(c.Name, kWidth, kHeight);
        ASSERT_EQ(decoded.size(), captured.size());
        for (size_t f = 0; f < captured.size(); ++f)
            ASSERT_LT(MeanDifference(captured[f], decoded[f]), 3.0) << "frame " << f + 1;

        // As long as the pictures at least, and the sine where the recording has it.
        const std::vector<int16_t> recorded = OutputSamples(ReadBytes("show.wav")), sound = FfmpegSamples(c.Name);
        ASSERT_GE(sound.size(), recorded.size());
        double error = 0;
        for (size_t i = 0; i < recorded.size(); ++i) error += std::abs(sound[i] - recorded[i]);
        EXPECT_LT(error / double(recorded.size()), 200);
    }

    // The same presentation exported again gives the same file.
    const Bytes first = ReadBytes("show.mp4");
    const PlayerResult again = RunPlayer({"--export", "show.mp4", "sine.qrn"});
    ASSERT_EQ(again.ExitCode, 0) << again.Ending() << again.Err;
    EXPECT_TRUE(ReadBytes("show.mp4") == first) << "exported again, the file differs";
}

TEST(ExportProcess, WithAReplayPlayEndsItsTailAfterTheLastEvent) {
    struct Case {
        std::vector<std::string> Options;
        long Frames;
    } const cases[] = {
        {{}, 10 + 90},                   // 3 s by default
        {{"--tail", "0.5"}, 10 + 15},
        {{"--tail", "0"}, 10},
        {{"--frames", "40"}, 40},        // --frames first
    };
    TempDir dir;
    WriteEndlessShow();
    WriteText("replay.txt", "2 move 10 10\n10 move 20 20\n");
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--export", "endless.mkv", "--input", "replay.txt", "endless.qrn"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        const PlayerResult r = RunPlayer(args);
        ASSERT_EQ(r.ExitCode, 0) << r.Ending() << r.Err;
        EXPECT_EQ(ProbeStreams("endless.mkv").Video.Frames, c.Frames) << c.Options.size();
    }
}

TEST(ExportProcess, ANameThatCannotBeWrittenExitsWithCode2BeforePlay) {
    struct Case {
        std::vector<std::string> Args;
        const char* File;
        const char* Says;
    } const cases[] = {
        {{"--export", "show.avi"}, "show.avi", "must end in .mp4, .webm or .mkv"},
        {{"--export", "show.mp4", "--export-lossless"}, "show.mp4", "must end in .mkv"},
        {{"--export", "missing/show.mp4"}, "missing/show.mp4", "No such file or directory"},
    };
    TempDir dir;
    WriteEndlessShow();
    for (const Case& c : cases) {
        std::vector<std::string> args = c.Args;
        args.insert(args.end(), {"--capture", "endless.qrn"});
        const PlayerResult r = RunPlayer(args);
        EXPECT_EQ(r.ExitCode, 2) << r.Ending();
        EXPECT_EQ(r.Err.rfind("quarn: --export: ", 0), 0u) << r.Err;
        EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
        EXPECT_FALSE(std::filesystem::exists(c.File)) << c.File;
        EXPECT_TRUE(r.Frames.empty()) << c.File;
    }
}

TEST(ExportProcess, APresentationThatPlaysNoFrameLeavesNoFile) {
    TempDir dir;
    const PlayerResult r = RunPlayer({"--export", "none.mp4", "missing.qrn"});
    EXPECT_EQ(r.ExitCode, 1) << r.Ending();
    EXPECT_NE(r.Err.find("quarn: --export: no frame was played, so \"none.mp4\" was not written"), std::string::npos)
        << r.Err;
    EXPECT_FALSE(std::filesystem::exists("none.mp4"));
}

TEST(ExportProcess, CtrlCEndsPlayWithAFileThatPlays) {
    TempDir dir;
    WriteEndlessShow();
    ChildProcess player({PlayerPath().string(), "--export", "endless.mp4", "--capture", "endless.qrn"});
    ASSERT_TRUE(player.Started()) << player.StartError();
    ASSERT_TRUE(WaitForFile(FrameName("ENDLESS", 30), std::chrono::seconds(30))) << player.Err();
    player.Signal(SIGINT);
    const RunResult r = player.Wait();
    EXPECT_EQ(r.ExitCode, 130) << r.Ending() << r.Err;
    EXPECT_NE(r.Err.find("stopped; \"endless.mp4\" holds the "), std::string::npos) << r.Err;

    const Streams streams = ProbeStreams("endless.mp4");
    EXPECT_GE(streams.Video.Frames, 30);
    EXPECT_EQ(DecodedPictures("endless.mp4", 64, 48).size(), size_t(streams.Video.Frames));
}

// The README's export benchmark runs: both kinds are timed against ffmpeg on the same pictures.
TEST(ExportBenchmark, TheScriptComparesBothKindsWithFfmpegOnTheSamePictures) {
    const RunResult r =
        RunProcess({"bash", QUARN_SOURCE_DIR "/bench/export.sh", QUARN_BUILD_DIR},
                   {.Timeout = std::chrono::seconds(300), .Env = {"EXPORT_RUNS=1", "EXPORT_FRAMES=30"}});
    ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
    for (const char* kind : {"mp4", "webm"}) {
        const std::regex report(std::string("\\n") + kind +
                                R"( +[0-9.]+ s +[0-9.]+ s +[0-9.]+ \((met|missed)\) +[0-9.]+ s +[0-9.]+ s +the same pictures)");
        EXPECT_TRUE(std::regex_search(r.Out, report)) << kind << "\n" << r.Out;
    }
}

}  // namespace
}  // namespace quarn::test
