// The music player on the mixer, stepped as a recorded run steps it (1470 sample frames per frame,
// then the notifications): every sample where it belongs, the end in the frame of the last sample,
// positions, gapless loops, rewinds, the routing of the end to the right player, and its failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ddraw/DDraw.h"
#include "media/players/Music.h"
#include "support/FfmpegFixtures.h"
#include "platform/Dialogs.h"
#include "sound/SoundSystem.h"
#include "sound/SoundTestSupport.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

constexpr uint32_t kStep = SampleFramesPerStep(100, 3);  // 1470
constexpr size_t kMusicFrames = 44100 + 777;                   // ends inside the 31st frame

// floor(frames x 10^7 / 44100): the position after frames sample frames.
int64_t PositionOf(uint64_t frames) { return int64_t(frames * 10'000'000 / 44100); }

class MusicTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fixtures_ = std::make_unique<TempDir>(TempDir::Stay);
        music_ = NoiseSamples(kMusicFrames, 2, 11);
        EncodeSound(Fixture("music.flac"), music_, 2, 44100, {"-c:a", "flac"});
        short_ = NoiseSamples(10000, 2, 12);
        EncodeSound(Fixture("short.flac"), short_, 2, 44100, {"-c:a", "flac"});
    }
    static void TearDownTestSuite() { fixtures_.reset(); }
    static std::string Fixture(const std::string& name) { return (fixtures_->Path / name).string(); }

    void SetUp() override { SetDialogsEnabled(false); }

    std::unique_ptr<TVTMP3> Create(const std::string& file, bool loop = false) {
        auto player = std::make_unique<TVTMP3>(sound_.Mixer(), players_.NextIndex(), file, loop, reports_);
        players_.Add(*player);
        return player;
    }
    // One recorded frame as the engine steps it: the sound, then the notifications.
    int Frame() {
        sound_.Advance(kStep);
        return players_.Dispatch();
    }
    std::vector<int16_t> Output() const { return OutputSamples(ReadBytes(work_.Path / "out.wav")); }

    static std::unique_ptr<TempDir> fixtures_;
    static std::vector<int16_t> music_, short_;
    TempDir work_;
    TSoundSystem sound_{TSoundOptions{true, false, "out.wav"}};
    TMusicPlayers players_;
    RecordedReports reports_;
};
std::unique_ptr<TempDir> MusicTest::fixtures_;
std::vector<int16_t> MusicTest::music_, MusicTest::short_;

TEST_F(MusicTest, PlaysEverySampleAndEndsInTheFrameOfItsLast) {
    auto music = Create(Fixture("music.flac"));
    ASSERT_TRUE(music->Opened);
    EXPECT_EQ(music->GetPosition(), 0);
    music->Play();
    int frames = 0;
    while (music->Playing() && frames < 100) {
        EXPECT_EQ(music->GetPosition(), PositionOf(uint64_t(frames) * kStep)) << "frame " << frames;
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, int((kMusicFrames + kStep - 1) / kStep));  // 31
    EXPECT_EQ(music->GetPosition(), 0);                          // rewound
    const auto out = Output();
    ASSERT_EQ(out.size(), 2u * frames * kStep);
    EXPECT_TRUE(SameSamples(music_, FrameRange(out, 0, kMusicFrames)));
    EXPECT_EQ(FrameRange(out, kMusicFrames, out.size() / 2), std::vector<int16_t>(out.size() - music_.size(), 0));
    // Played again, it starts from its first sample.
    music->Play();
    Frame();
    EXPECT_TRUE(SameSamples(FrameRange(music_, 0, kStep), FrameRange(Output(), out.size() / 2, out.size() / 2 + kStep)));
    EXPECT_TRUE(reports_.Lines.empty());
}

TEST_F(MusicTest, ALoopStartsAgainWithoutAGapAndNeverEnds) {
    auto music = Create(Fixture("short.flac"), true);
    music->Play();
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(Frame(), 0);
        ASSERT_TRUE(music->Playing());
        EXPECT_EQ(music->GetPosition(), PositionOf(uint64_t(i + 1) * kStep % 10000)) << "frame " << i + 1;
    }
    const auto out = Output();
    ASSERT_EQ(out.size(), 2u * 40 * kStep);
    for (size_t f = 0; f < out.size() / 2; f += 10000) {
        const size_t n = std::min<size_t>(10000, out.size() / 2 - f);
        ASSERT_TRUE(SameSamples(FrameRange(short_, 0, n), FrameRange(out, f, f + n))) << "pass from frame " << f;
    }
}

TEST_F(MusicTest, StopRewindsAndPositionsAreExact) {
    auto music = Create(Fixture("music.flac"));
    music->Play();
    for (int i = 0; i < 5; ++i) Frame();
    music->Stop();
    EXPECT_FALSE(music->Playing());
    EXPECT_EQ(music->GetPosition(), 0);
    Frame();  // stopped: silence
    music->Play();
    Frame();
    // A position set while stopped: play resumes there, on the exact sample.
    music->Stop();
    const int64_t at = PositionOf(12345);
    music->SetPosition(at);
    EXPECT_EQ(music->GetPosition(), at);
    music->Play();
    Frame();
    EXPECT_EQ(music->GetPosition(), at + PositionOf(kStep));  // the target, then the frames taken since
    const auto out = Output();
    ASSERT_EQ(out.size(), 2u * 8 * kStep);
    EXPECT_TRUE(SameSamples(FrameRange(music_, 0, 5 * kStep), FrameRange(out, 0, 5 * kStep)));
    EXPECT_EQ(FrameRange(out, 5 * kStep, 6 * kStep), std::vector<int16_t>(2 * kStep, 0));
    EXPECT_TRUE(SameSamples(FrameRange(music_, 0, kStep), FrameRange(out, 6 * kStep, 7 * kStep)));
    EXPECT_TRUE(SameSamples(FrameRange(music_, 12345, 12345 + kStep), FrameRange(out, 7 * kStep, 8 * kStep)));
}

TEST_F(MusicTest, SetPositionIsClampedToTheMusic) {
    auto music = Create(Fixture("music.flac"));
    music->SetPosition(-5);
    EXPECT_EQ(music->GetPosition(), 0);
    const int64_t length = std::llround(kMusicFrames * 1e7 / 44100);
    music->SetPosition(length * 3);
    EXPECT_EQ(music->GetPosition(), length);
    // At the end, play ends in the next frame.
    music->Play();
    EXPECT_EQ(Frame(), 1);
    EXPECT_FALSE(music->Playing());
}

TEST_F(MusicTest, EachEndReachesItsOwnPlayer) {
    auto first = Create(Fixture("music.flac"));
    auto second = Create(Fixture("short.flac"));
    EXPECT_EQ(first->EventId, 82070);
    EXPECT_EQ(second->EventId, 82071);
    first->Play();
    second->Play();
    int frame = 0;
    while (second->Playing()) ++frame, Frame();
    EXPECT_EQ(frame, 7);  // 10000 frames end in the 7th
    EXPECT_TRUE(first->Playing());
    while (first->Playing()) ++frame, Frame();
    EXPECT_EQ(frame, 31);
    // Both ran side by side: the output is their sum.
    const auto out = Output();
    for (size_t i = 0; i < 2 * 10000; ++i) ASSERT_EQ(out[i], int16_t(std::clamp(music_[i] + short_[i], -32768, 32767)));
}

TEST_F(MusicTest, AnEndOfAnEarlierRunIsTakenWithoutEffect) {
    auto music = Create(Fixture("short.flac"));
    music->Play();
    for (int i = 0; i < 7; ++i) sound_.Advance(kStep);  // the end is raised; nobody has looked yet
    // The script stops and restarts the music before the end is routed.
    music->Stop();
    music->Play();
    EXPECT_EQ(players_.Dispatch(), 1);  // taken by its player...
    EXPECT_TRUE(music->Playing());      // ...without stopping the new run
    Frame();
    EXPECT_EQ(music->GetPosition(), PositionOf(kStep));
    // A notification of another run with this player's id is taken without effect too; one with
    // another id is not taken.
    EXPECT_TRUE(music->HandleEvent(TMusicNotification{music->EventId, 12345}));
    EXPECT_FALSE(music->HandleEvent(TMusicNotification{music->EventId + 1, 0}));
    EXPECT_TRUE(music->Playing());
}

TEST_F(MusicTest, IndicesFollowTheLastPlayerInTheList) {
    auto a = Create(Fixture("short.flac"));
    auto b = Create(Fixture("short.flac"));
    EXPECT_EQ(b->Index, 1);
    b.reset();  // it leaves the list, and its index is given again
    EXPECT_EQ(players_.Count(), 1u);
    EXPECT_EQ(players_.NextIndex(), 1);
    a.reset();
    EXPECT_EQ(players_.NextIndex(), 0);
    // The event id wraps with the index.
    TVTMP3 last(sound_.Mixer(), INT32_MAX, "missing.flac", false, reports_);
    EXPECT_EQ(last.EventId, int32_t(82070u + uint32_t(INT32_MAX)));
}

TEST_F(MusicTest, FilesThatCannotPlayAreReportedAndRaised) {
    fixtures_->Write("garbage.mp3", std::string(4000, '\x37'));
    MakeFourColours(Fixture("silent.avi"), {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}, 10, false);
    // A WAV whose format tag no decoder knows.
    Bytes unknown = ReadBytes(Fixture("short.flac.source.wav"));
    unknown[20] = 0x34, unknown[21] = 0x12;
    WriteBytes(Fixture("unknown.wav"), unknown);
    // A sound without a single sample.
    WriteWav(Fixture("empty.wav"), {}, 2, 44100);
    fixtures_->Write("list.ffconcat", "ffconcat version 1.0\nfile 'short.flac'\n");
    const std::string render = "VT DShow|[TVTMP3] (DirectShow) Error during GraphBuilder.RenderFile.";
    const std::string init = "VT DShow|[TVTMP3] (DirectShow) Error during init the play.";
    struct Case {
        const char* file;
        std::string report;
    } cases[] = {
        {"garbage.mp3", render}, {"silent.avi", render}, {"unknown.wav", render}, {"list.ffconcat", render},
        {"empty.wav", init},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        reports_.Lines.clear();
        try {
            TVTMP3 player(sound_.Mixer(), 0, Fixture(c.file), false, reports_);
            ADD_FAILURE() << "no MusicError";
        } catch (const MusicError& e) {
            EXPECT_EQ("VT DShow|[TVTMP3] " + std::string(e.what()), c.report);
        }
        EXPECT_EQ(reports_.Lines, std::vector<std::string>{c.report});
    }
    EXPECT_EQ(sound_.Mixer().VoiceCount(), 0u);
}

TEST_F(MusicTest, AMissingFileOrAProtocolNameGivesASilentPlayer) {
    std::filesystem::copy_file(Fixture("short.flac"), "short.flac");
    for (const char* name : {"missing.flac", "concat:short.flac|short.flac", "file:short.flac"}) {
        SCOPED_TRACE(name);
        TVTMP3 player(sound_.Mixer(), 0, name, true, reports_);
        EXPECT_FALSE(player.Opened);
        player.Play();
        EXPECT_FALSE(player.Playing());
        Frame();
        EXPECT_EQ(player.GetPosition(), 0);
    }
    EXPECT_EQ(Output(), std::vector<int16_t>(2 * 3 * kStep, 0));
    EXPECT_TRUE(reports_.Lines.empty());
}

TEST_F(MusicTest, ThePlayersReportsGoToTheLogAndTheBox) {
    fixtures_->Write("garbage.ogg", std::string(3000, '\x11'));
    const std::string marker = "(DirectShow) Error during GraphBuilder.RenderFile.";
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(TVTMP3(sound_.Mixer(), 0, Fixture("garbage.ogg"), false), MusicError);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "VT DShow: " + marker + "\n");
    std::ifstream log(LogFileName());
    std::string line, last;
    while (std::getline(log, line)) last = line;
    EXPECT_NE(last.find("[TVTMP3] " + marker), std::string::npos) << last;
}

TEST_F(MusicTest, DamagedFilesNeverCrash) {
    const auto tone = NoiseSamples(30000, 2, 13);
    for (const char* file : {"damaged.flac", "damaged.mp3", "damaged.ogg"}) {
        const std::string codec = std::string(file).ends_with(".mp3") ? "libmp3lame"
                                  : std::string(file).ends_with(".ogg") ? "libvorbis"
                                                                        : "flac";
        EncodeSound(Fixture(file), tone, 2, 44100, {"-c:a", codec});
        const size_t size = std::filesystem::file_size(Fixture(file));
        for (size_t cut : {size_t(1), size_t(4), size_t(40), size / 10, size / 3, size / 2, size - 7}) {
            SCOPED_TRACE(std::string(file) + " cut at " + std::to_string(cut));
            WriteCut(Fixture(file), "cut", cut);
            try {
                TVTMP3 player(sound_.Mixer(), 0, "cut", true, reports_);
                player.Play();
                for (int i = 0; i < 12; ++i) Frame();
                player.SetPosition(PositionOf(20000));
                for (int i = 0; i < 12; ++i) Frame();
            } catch (const MusicError&) {
            }
        }
        // Bytes changed in the middle of a whole file.
        Bytes bytes = ReadBytes(Fixture(file));
        for (size_t i = bytes.size() / 4; i < bytes.size(); i += 97) bytes[i] ^= 0x5A;
        WriteBytes("flipped", bytes);
        try {
            TVTMP3 player(sound_.Mixer(), 0, "flipped", false, reports_);
            player.Play();
            for (int i = 0; i < 30 && player.Playing(); ++i) Frame();
        } catch (const MusicError&) {
        }
    }
}

}  // namespace
}  // namespace quarn::test
