// Music and video through the player as a process: a video's colours change at exact recorded
// frames and its sound track lands sample for sample in the --audio-out file; a music's end and
// position drive WAITFOR and WAITFORPOS in the frame of the sample that reaches them, and
// STOPSOUND rewinds it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/FfmpegFixtures.h"
#include "sound/SoundTestSupport.h"
#include "support/Files.h"
#include "support/Pictures.h"
#include "support/Player.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

constexpr size_t kStep = 1470;  // sample frames per recorded frame of the 2D engine

// Engine time of recorded frame n (1-based): 100/3 ms a frame, rounded.
int64_t TimeOf(int n) { return std::llround(n * 100.0 / 3.0); }

PlayerResult Play(const std::string& script) {
    WriteText("s.qrn", script);
    return RunPlayer({"--headless", "--capture", "--audio-out", "out.wav", "--frames", "3000", "s.qrn"});
}

// Stereo output frames [0, frames) with `sound` (interleaved stereo) placed at output frame `at`.
std::vector<int16_t> Placed(const std::vector<int16_t>& sound, size_t at, size_t frames) {
    std::vector<int16_t> out(2 * frames, 0);
    for (size_t i = 0; i < sound.size() && 2 * at + i < out.size(); ++i) out[2 * at + i] = sound[i];
    return out;
}

TEST(MediaProcess, AVideoShowsEachFrameAtItsStreamTimeWithItsSoundAndIsErasedAtItsEnd) {
    TempDir dir;
    MakeFourColours("four.avi", {"-c:v", "rawvideo", "-pix_fmt", "bgr24", "-c:a", "pcm_s16le"});
    const PlayerResult r = Play("CREATEENGINE(USESOFTWARE,160,120,Video,,NOFLIP,NOCAPTURE)\n"
                                "CREATEANIM(V,four.avi,20,30,0,0,FALSE,FALSE)\nPLAYANIM(V)\nWAITFOR(V)\nWAIT(100)\nQUIT\n");
    ASSERT_EQ(r.ExitCode, 0) << r.Ending() << r.Err;
    // Run in frame 1: stream time at frame n is Time(n) - Time(1). PLAYANIM asks for redraws from
    // the next frame on, so the first picture shows in frame 2. The frame that reaches the 4 s end
    // shows the last picture and stops; WAITFOR sees that in the next frame's hook.
    int endFrame = 1;
    while (TimeOf(endFrame) - TimeOf(1) < 4000) ++endFrame;
    ASSERT_EQ(int(r.Frames.size()), endFrame + 1 + 3);
    EXPECT_EQ(Rgb565(PixelAt(ReadFrame(FrameName("VIDEO", 1)), 20 + 32, 30 + 24)), 0);
    for (int n = 2; n <= endFrame; ++n) {
        const int shown = std::min<int>(3, int((TimeOf(n) - TimeOf(1)) / 1000));
        const Colour c = kFourColours[size_t(shown)];
        const Picture frame = ReadFrame(FrameName("VIDEO", n));
        ASSERT_EQ(Rgb565(PixelAt(frame, 20 + 32, 30 + 24)), Rgb565({c.R, c.G, c.B})) << "frame " << n;
        ASSERT_EQ(Rgb565(PixelAt(frame, 20 + 2, 30 + 2)), 0) << "the marker, frame " << n;
    }
    // After the end the stopped video is erased and not drawn again.
    const Picture after = ReadFrame(FrameName("VIDEO", endFrame + 1));
    EXPECT_EQ(Rgb565(PixelAt(after, 20 + 32, 30 + 24)), 0);

    // Its mono sound track on both sides, from the mix after PLAYANIM, for exactly 4 s.
    const std::vector<int16_t> mono = FfmpegSamples("four.avi");
    ASSERT_EQ(mono.size(), 4u * 44100);
    std::vector<int16_t> stereo;
    for (int16_t s : mono) stereo.insert(stereo.end(), {s, s});
    EXPECT_TRUE(SameSamples(Placed(stereo, kStep, r.Frames.size() * kStep), OutputSamples(ReadBytes("out.wav"))));
}

TEST(MediaProcess, AMusicEndsInTheFrameOfItsLastSampleAndStopSoundRewindsIt) {
    TempDir dir;
    constexpr size_t kFrames = 66150;  // 1.5 s
    const std::vector<int16_t> noise = NoiseSamples(kFrames, 2, 3);
    EncodeSound("m.flac", noise, 2, 44100, {"-c:a", "flac"});
    // Played in frame 1 (first sample at output 1470); at 5000000 (0.5 s, 22050 frames) reached in
    // frame 16 it is stopped, which rewinds it, and played again from its start at output 23520.
    const PlayerResult r = Play("CREATESOUND(M,m.flac,FALSE,NOLOOPED)\nPLAYSOUND(M)\nWAITFORPOS(M,5000000)\n"
                                "STOPSOUND(M)\nPLAYSOUND(M)\nWAITFOR(M)\nQUIT\n");
    ASSERT_EQ(r.ExitCode, 0) << r.Ending() << r.Err;
    const size_t again = 16 * kStep, last = again + kFrames - 1;
    ASSERT_EQ(r.Frames.size(), last / kStep + 1);
    std::vector<int16_t> expected = Placed(FrameRange(noise, 0, 22050), kStep, r.Frames.size() * kStep);
    const std::vector<int16_t> second = Placed(noise, again, r.Frames.size() * kStep);
    for (size_t i = 2 * again; i < expected.size(); ++i) expected[i] = second[i];
    EXPECT_TRUE(SameSamples(expected, OutputSamples(ReadBytes("out.wav"))));
}

}  // namespace
}  // namespace quarn::test
