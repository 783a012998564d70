// Wave files made by other programs, taken from Debian packages by tests/data/sound/fetch-debian.sh:
// their sample bytes must be FFmpeg's, they must play whole at their own rate and stop in the
// frame of their last sample, and the 24-bit, 32-bit and float versions must sound exactly alike.
#include <gtest/gtest.h>

#include "support/Process.h"
#include "support/TempDir.h"
#include "sound/AudioStream.h"
#include "sound/SoundSystem.h"
#include "sound/SoundTestSupport.h"
#include "sound/WaveFormat.h"

namespace quarn::test {
namespace {

const std::string kDir = std::string(QUARN_BUILD_DIR) + "/testdata/debian-sounds";
constexpr uint32_t kStep = SampleFramesPerStep(100, 3);

class RealWavesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The first fetch downloads the packages: it may take longer than a run of a program.
        fetch_ = RunProcess({"bash", std::string(QUARN_SOURCE_DIR) + "/tests/data/sound/fetch-debian.sh", kDir},
                            {.Timeout = std::chrono::minutes(4)});
    }
    void SetUp() override {
        if (fetch_.ExitCode != 0)
            GTEST_SKIP() << "the Debian sound files could not be fetched (" << fetch_.Ending() << "):\n"
                         << fetch_.Out << fetch_.Err;
    }

    struct Played {
        std::vector<int16_t> output;
        int framesPlaying = 0;  // recorded frames after which the player was still playing
        std::vector<std::string> messages;
        bool ring = false;
    };

    // Plays a file from the start of a recorded run until it stops, and one frame more.
    static Played Play(const std::string& name) {
        TempDir dir;
        Played p;
        TSoundSystem system(TSoundOptions{true, false, "out.wav"});
        RecordedMessages messages;
        TDirectSound device(system, messages);
        auto player = device.CreateAudioFileStream(kDir + "/" + name);
        EXPECT_NE(player, nullptr);
        if (!player) return p;
        p.ring = player->HasRing();
        player->Play();
        for (int guard = 0; player->Playing() && guard < 1000; ++guard) {
            system.Advance(kStep);
            device.ServeStreamsNow();
            if (player->Playing()) p.framesPlaying++;
        }
        system.Advance(kStep);
        p.output = OutputSamples(ReadBytes("out.wav"));
        p.messages = messages.Texts;
        return p;
    }

    static RunResult fetch_;
};
RunResult RealWavesTest::fetch_;

TEST_F(RealWavesTest, SampleBytesAreFfmpegsAndTheSoundsPlayWhole) {
    struct Case {
        const char* file;
        RefKind kind;
        int channels;
        uint32_t rate;
    } cases[] = {
        {"alsa-front-center.wav", RefKind::S16, 1, 48000},  {"icons-canary-long.wav", RefKind::S16, 1, 16000},
        {"icons-percussion-10.wav", RefKind::S16, 1, 16000}, {"wx-buttonpress.wav", RefKind::S16, 1, 11025},
        {"wx-9000g.wav", RefKind::U8, 1, 11127},            {"wx-doggrowl.wav", RefKind::U8, 1, 8000},
        {"wx-tinkalink2.wav", RefKind::S16, 2, 22050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = kDir + "/" + c.file;
        TWave wave;
        TFileStream file(path, TFileMode::OpenRead);
        wave.LoadFromStream(file);
        const RunResult ffmpeg = RunProcess({"ffmpeg", "-v", "error", "-i", path, "-map", "0:a", "-c", "copy", "-f", "data", "-"});
        ASSERT_EQ(ffmpeg.ExitCode, 0) << ffmpeg.Err;
        const Bytes samples(wave.Data(), wave.Data() + wave.Size());
        EXPECT_EQ(samples, ToBytes(ffmpeg.Out));
        PcmLayout layout;
        ASSERT_EQ(CheckWaveFormat(wave.Format(), size_t(wave.FormatSize()), &layout), FormatCheck::Ok);
        EXPECT_EQ(layout.Rate, c.rate);
        EXPECT_EQ(layout.Channels, c.channels);

        const Played p = Play(c.file);
        EXPECT_TRUE(p.messages.empty());
        const RefSound sound = MakeRefSound(c.kind, c.channels, samples);
        const uint64_t lastOut = (sound.Frames.size() * 44100 + c.rate - 1) / c.rate - 1;
        EXPECT_EQ(p.framesPlaying, int(lastOut / kStep));  // stopped in the frame that mixed the last sample
        EXPECT_TRUE(SameSamples(RefOutput({{&sound, c.rate}}, p.output.size() / 2), p.output));
    }
}

TEST_F(RealWavesTest, WiderSamplesSoundExactlyLikeThe16BitOriginal) {
    for (const std::string name : {"wx-tinkalink2", "alsa-front-center"}) {
        const Played original = Play(name + ".wav");
        ASSERT_GT(original.output.size(), 0u);
        for (const char* version : {"-s24le", "-s32le", "-f32le"}) {
            SCOPED_TRACE(name + version);
            const Played wide = Play(name + version + ".wav");
            EXPECT_TRUE(wide.messages.empty());
            EXPECT_TRUE(SameSamples(original.output, wide.output));
        }
    }
}

TEST_F(RealWavesTest, CompressedSamplesAreRefused) {
    const Played p = Play("sdl-sample.wav");  // MS-ADPCM
    EXPECT_EQ(p.messages, std::vector<std::string>{"[DirectSound] Createbuffer error!"});
    EXPECT_FALSE(p.ring);
    EXPECT_EQ(p.framesPlaying, 0);
}

}  // namespace
}  // namespace quarn::test
