// The video player driven like the 2D engine drives it in a recorded run: the engine clock steps
// by 100/3 ms, the sound by 1470 sample frames, and each frame the player draws into the work
// buffer. Colours change at exact frames, the sound track comes out sample for sample, and loops,
// stops, ends and failures behave as the player's rules say.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <memory>

#include "ddraw/DDraw.h"
#include "media/players/AnimPlay.h"
#include "support/FfmpegFixtures.h"
#include "platform/Dialogs.h"
#include "platform/LittleEndian.h"
#include "sound/SoundSystem.h"
#include "sound/SoundTestSupport.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

// At 44100 sample frames a second, a step of 100/3 ms is 1470 frames.
constexpr uint32_t kStep = SampleFramesPerStep(100, 3);  // 1470
constexpr int kLayerWidth = 160, kLayerHeight = 120;
constexpr uint32_t kBackground = 0x1234;  // what the work buffer holds where nothing is drawn

// An AVI's stream headers, patched: the video's codec, its frame size, the sound's format tag.
void PatchAvi(const std::string& from, const std::string& to, const char* videoTag, int32_t width,
              uint16_t soundTag) {
    // Searches the file's bytes as text. The first "strh" is taken as the video stream header, and
    // the first and second "strf" as the video and sound formats.
    Bytes b = ReadBytes(from);
    const std::string text(b.begin(), b.end());
    const size_t strh = text.find("strh"), video = text.find("strf"), sound = text.find("strf", video + 4);
    if (videoTag) {
        // Byte 12 of the stream header chunk is its handler code, which comes right after the
        // stream type.
        std::copy(videoTag, videoTag + 4, b.begin() + std::ptrdiff_t(strh + 12));
        // The bitmap header starts 8 bytes into the format chunk, and its compression code is 16
        // bytes into that.
        std::copy(videoTag, videoTag + 4, b.begin() + std::ptrdiff_t(video + 24));
    }
    // The bitmap header's width is 4 bytes into it. A value of 0 leaves it as it was, and so does
    // an empty tag.
    if (width) le::Put32(&b[video + 12], uint32_t(width));
    // The wave format tag is the first field of the sound's format data.
    if (soundTag) le::Put16(&b[sound + 8], soundTag);
    WriteBytes(to, b);
}

// Picks the colour with the smallest squared RGB distance. Because the comparison is strict, a tie
// keeps the lower index.
int Nearest(uint8_t r, uint8_t g, uint8_t b) {
    int best = 0;
    long bestDistance = LONG_MAX;
    for (int i = 0; i < int(kFourColours.size()); ++i) {
        const Colour& c = kFourColours[size_t(i)];
        const long d = (r - c.R) * (r - c.R) + (g - c.G) * (g - c.G) + (b - c.B) * (b - c.B);
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

class AnimPlayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // One set of fixtures, a raw video with PCM sound, is made once and shared by every test
        // in the suite.
        fixtures_ = std::make_unique<TempDir>(TempDir::Stay);
        MakeFourColours(Fixture("raw.avi"), {"-c:v", "rawvideo", "-pix_fmt", "bgr24", "-c:a", "pcm_s16le"});
        sine_ = FfmpegSamples(Fixture("raw.avi"));
    }
    static void TearDownTestSuite() { fixtures_.reset(); }
    static std::string Fixture(const std::string& name) { return (fixtures_->Path / name).string(); }

    // Runs before every test, so the player's failures are never shown as dialogs.
    void SetUp() override { SetDialogsEnabled(false); }

    void MakeLayer(int bits) {
        // A 15-bit layer is a 16-bit display with the 15-bit flag set. Other bit counts are used
        // as given.
        draw_ = std::make_unique<TVTDDraw>(nullptr, false, true, bits == 15);
        ASSERT_TRUE(draw_->InitDisplay(kLayerWidth, kLayerHeight, false, bits == 15 ? 16 : bits));
        // Every pixel gets kBackground, so any pixel the player does not draw can be detected.
        Clear();
    }
    void Clear() {
        for (int y = 0; y < kLayerHeight; ++y)
            for (int x = 0; x < kLayerWidth; ++x) draw_->WorkDesc.Set(x, y, kBackground);
    }
    // The clock returns time_, so the player only sees time move when Step is called. Without
    // sound, no mixer is passed.
    std::unique_ptr<TVTAnimPlay> Player(bool withSound = false) {
        return std::make_unique<TVTAnimPlay>(draw_->WorkDesc, withSound ? &sound_->Mixer() : nullptr, [this] { return time_; },
                                             reports_);
    }
    // The next recorded frame: the engine clock's step, then the sound's (when there is sound).
    void Step() {
        ++frame_;
        // Rounds the frame number to whole milliseconds: frame 1 is 33, frame 2 is 67, frame 3 is
        // 100 and frame 5 is 167.
        time_ = int32_t(std::llround(frame_ * 100.0 / 3.0));
        // The sound system is advanced after the clock, as the recorded run does.
        if (sound_) sound_->Advance(kStep);
    }
    std::vector<int16_t> Output() const { return OutputSamples(ReadBytes(work_.Path / "out.wav")); }
    uint32_t Pixel(const Colour& c) const { return draw_->Format.FromRgb(c.R, c.G, c.B); }
    // The colour index shown at (x, y) of the work buffer, nearest of the four (-1: the background).
    int ShownAt(int x, int y) const {
        const uint32_t p = draw_->WorkDesc.Get(x, y);
        if (p == kBackground) return -1;
        uint8_t r, g, b;
        draw_->Format.ToRgb(p, r, g, b);
        return Nearest(r, g, b);
    }

    // Shared by every test in the suite. fixtures_ is released in TearDownTestSuite.
    static std::unique_ptr<TempDir> fixtures_;
    static std::vector<int16_t> sine_;
    TempDir work_;
    std::unique_ptr<TVTDDraw> draw_;
    std::unique_ptr<TSoundSystem> sound_;
    RecordedReports reports_;
    int32_t time_ = 0;
    int frame_ = 0;
};
std::unique_ptr<TempDir> AnimPlayTest::fixtures_;
std::vector<int16_t> AnimPlayTest::sine_;

TEST_F(AnimPlayTest, ColoursChangeAtExactRecordedFrames) {
    for (int bits : {15, 16}) {
        SCOPED_TRACE(std::to_string(bits) + " bits");
        MakeLayer(bits);
        // The fixture is reused for both bit depths, so the clock must start again from frame 0.
        frame_ = 0, time_ = 0;
        auto player = Player();
        // Puts the picture at (10, 20) with no loop, volume 0, the video's own size, and no
        // release at the end.
        player->Load(Fixture("raw.avi"), 10, 20, false, false, 0, 0, 0, false);
        ASSERT_TRUE(player->Opened());
        EXPECT_EQ(player->GetTime(), 0);
        // Before Run, the player draws nothing and returns false.
        EXPECT_FALSE(player->UpdateFrame(draw_->WorkDesc));  // stopped: nothing drawn
        EXPECT_EQ(draw_->WorkDesc.Get(40, 40), kBackground);
        // Starts the clock at frame 5, 167 ms, so the stream time has to be measured from when Run
        // was called.
        for (int i = 0; i < 5; ++i) Step();
        const int32_t start = time_;
        player->Run();
        int ended = 0;
        while (player->Running() && frame_ < 200) {
            const int64_t ms = time_ - start;
            // GetTime counts in units of 100 ns, that is 10 000 per millisecond.
            EXPECT_EQ(player->GetTime(), ms * 10'000);
            ASSERT_TRUE(player->UpdateFrame(draw_->WorkDesc));
            // The newest frame due: colour ms div 1000, the last one still at the end.
            const Colour c = kFourColours[size_t(std::min<int64_t>(ms / 1000, 3))];
            for (int y = 0; y < kLayerHeight; ++y)
                for (int x = 0; x < kLayerWidth; ++x) {
                    const int i = x - 10, j = y - 20;
                    uint32_t want = kBackground;
                    if (i >= 0 && i < kVideoWidth && j >= 0 && j < kVideoHeight)
                        want = i < kMarkerSize && j < kMarkerSize ? 0 : Pixel(c);
                    ASSERT_EQ(draw_->WorkDesc.Get(x, y), want) << "frame " << frame_ << " at " << x << "," << y;
                }
            // The frame in which Running turns false has already been drawn in full and checked
            // above.
            if (!player->Running()) ended = frame_;
            Step();
        }
        // The end comes in the first frame whose stream time reaches 4 s: 4000 ms after frame 5.
        EXPECT_EQ(ended, 125);
        EXPECT_EQ(player->GetTime(), 0);  // rewound
        EXPECT_TRUE(reports_.Lines.empty());
    }
}

TEST_F(AnimPlayTest, StretchedFullScreenMovedAndClipped) {
    MakeLayer(16);
    auto player = Player();
    struct Case {
        int x, y, width, height;
        bool fullScreen;
        TRect dst;
    } cases[] = {
        {5, 7, 128, 0, false, {5, 7, 133, 55}},           // stretched across only
        {3, 4, 40, 30, false, {3, 4, 43, 34}},            // shrunk
        {50, 60, 7, 9, true, {0, 0, 160, 120}},           // the whole display, whatever was asked
        {130, 100, 64, 48, false, {130, 100, 194, 148}},  // partly outside: clipped
        {-30, -20, 0, 0, false, {-30, -20, 34, 28}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // The same player is loaded again for each case, so the work buffer is cleared first.
        Clear();
        player->Load(Fixture("raw.avi"), c.x, c.y, c.fullScreen, false, 0, c.width, c.height, false);
        EXPECT_EQ(player->DstRect.Left, c.dst.Left);
        EXPECT_EQ(player->DstRect.Top, c.dst.Top);
        EXPECT_EQ(player->DstRect.Right, c.dst.Right);
        EXPECT_EQ(player->DstRect.Bottom, c.dst.Bottom);
        player->Run();
        player->UpdateFrame(draw_->WorkDesc);
        // Destination pixel i takes source pixel floor(i * step / 65536) (16.16 stepping).
        const int64_t stepX = int64_t(kVideoWidth) * 65536 / c.dst.Width();
        const int64_t stepY = int64_t(kVideoHeight) * 65536 / c.dst.Height();
        for (int y = 0; y < kLayerHeight; ++y)
            for (int x = 0; x < kLayerWidth; ++x) {
                const int i = x - c.dst.Left, j = y - c.dst.Top;
                uint32_t want = kBackground;
                if (i >= 0 && i < c.dst.Width() && j >= 0 && j < c.dst.Height()) {
                    // The marker is taken from the source position each destination pixel maps to,
                    // so when the picture is stretched the marker is stretched too.
                    const bool marker = i * stepX / 65536 < kMarkerSize && j * stepY / 65536 < kMarkerSize;
                    // Only one update follows Run, so the first colour is shown.
                    want = marker ? 0 : Pixel(kFourColours[0]);
                }
                ASSERT_EQ(draw_->WorkDesc.Get(x, y), want) << "at " << x << "," << y;
            }
    }
    // MOVEANIM's way: the rectangle moves, its size stays.
    player->MoveTo(20, 30);
    EXPECT_EQ(player->DstRect.Left, 20);
    EXPECT_EQ(player->DstRect.Bottom, 30 + 48);
}

TEST_F(AnimPlayTest, WideFormatsShowNothingButPlay) {
    for (int bits : {24, 32}) {
        MakeLayer(bits);
        auto player = Player();
        player->Load(Fixture("raw.avi"), 0, 0, false, false, 0, 0, 0, false);
        player->Run();
        // 130 frames is more than the 125 the video needs to end, so it must have stopped running.
        for (int i = 0; i < 130 && player->Running(); ++i) {
            player->UpdateFrame(draw_->WorkDesc);
            Step();
        }
        EXPECT_FALSE(player->Running());
        // At 24 and 32 bits nothing is drawn, but the clock still plays the video to its end.
        EXPECT_EQ(draw_->WorkDesc.Get(30, 30), kBackground);
    }
}

TEST_F(AnimPlayTest, ALoopStartsAgainAtTimeZeroAndKeepsRunning) {
    MakeLayer(16);
    auto player = Player();
    // The fifth argument turns looping on.
    player->Load(Fixture("raw.avi"), 0, 0, false, true, 0, 0, 0, false);
    player->Run();
    int32_t start = time_;
    int loops = 0;
    for (int f = 0; f < 300; ++f) {
        const int64_t ms = time_ - start;
        ASSERT_EQ(player->GetTime(), ms * 10'000);
        player->UpdateFrame(draw_->WorkDesc);
        ASSERT_TRUE(player->Running());
        ASSERT_EQ(ShownAt(30, 30), std::min<int>(int(ms / 1000), 3)) << "frame " << frame_;
        // The loop happens at frames 120 and 240, 4000 ms and 8000 ms, so 300 frames give two
        // loops. Each loop measures time again from its own frame.
        if (ms >= 4000) {
            // The last frame was drawn, and the stream time starts again at 0 in this frame.
            EXPECT_EQ(player->GetTime(), 0);
            start = time_;
            ++loops;
        }
        Step();
    }
    EXPECT_EQ(loops, 2);
}

TEST_F(AnimPlayTest, StopKeepsTheTimeAndRunGoesOnFromIt) {
    MakeLayer(16);
    auto player = Player();
    player->Load(Fixture("raw.avi"), 0, 0, false, false, 0, 0, 0, false);
    player->Run();
    // Run came at time 0, so after Stop the kept stream time equals the clock: 1333 ms after 40
    // steps.
    for (int i = 0; i < 40; ++i) player->UpdateFrame(draw_->WorkDesc), Step();
    player->Stop();
    const int64_t kept = player->GetTime();
    EXPECT_EQ(kept, int64_t(time_) * 10'000);
    for (int i = 0; i < 50; ++i) {
        Step();
        EXPECT_EQ(player->GetTime(), kept);
        // While stopped, the stream time does not move and nothing is drawn.
        EXPECT_FALSE(player->UpdateFrame(draw_->WorkDesc));
    }
    const int32_t resumed = time_;
    player->Run();
    player->Run();  // running already: nothing
    Step();
    // The time goes on from the kept value: the time after the stop plus the single step since
    // Run.
    EXPECT_EQ(player->GetTime(), kept + int64_t(time_ - resumed) * 10'000);
    player->UpdateFrame(draw_->WorkDesc);
    // 1333 ms plus 33 ms after the resume falls in the second second, so colour 1 is shown.
    EXPECT_EQ(ShownAt(30, 30), int((kept / 10'000 + (time_ - resumed)) / 1000));
}

TEST_F(AnimPlayTest, TheEndRewindsOrWithFreeAtEndReleases) {
    MakeLayer(16);
    for (bool freeAtEnd : {false, true}) {
        SCOPED_TRACE(freeAtEnd ? "free at end" : "rewind");
        auto player = Player();
        player->Load(Fixture("raw.avi"), 0, 0, false, false, 0, 0, 0, freeAtEnd);
        player->Run();
        while (player->Running()) player->UpdateFrame(draw_->WorkDesc), Step();
        // The end frame still draws the last picture before the player rewinds or releases.
        EXPECT_EQ(ShownAt(30, 30), 3);  // the last frame was drawn once more
        EXPECT_EQ(player->Opened(), !freeAtEnd);
        player->Run();
        EXPECT_EQ(player->Running(), !freeAtEnd);
        if (freeAtEnd) {
            // After release there is no stream, so Run does nothing and the time reads
            // kNoStreamTime.
            EXPECT_EQ(player->GetTime(), TVTAnimPlay::kNoStreamTime);
            EXPECT_FALSE(player->UpdateFrame(draw_->WorkDesc));
        } else {
            EXPECT_EQ(player->GetTime(), 0);
            EXPECT_TRUE(player->UpdateFrame(draw_->WorkDesc));
            EXPECT_EQ(ShownAt(30, 30), 0);  // from the start again
        }
    }
}

TEST_F(AnimPlayTest, TheSoundTrackPlaysSampleForSampleWithThePictures) {
    sound_ = std::make_unique<TSoundSystem>(TSoundOptions{true, false, "out.wav"});
    MakeLayer(16);
    auto player = Player(true);
    player->Load(Fixture("raw.avi"), 0, 0, false, true, 0, 0, 0, false);
    ASSERT_TRUE(player->HasSound());
    // Frames 1 to 3 are mixed before the run; the run starts in frame 3's hook, so the sound
    // starts with frame 4's mix. The loop comes in frame 123 (4100 ms): the sound, exactly 4 s
    // then, starts again too. In frame 150 the video stops; in 160 it runs again.
    for (int f = 1; f <= 170; ++f) {
        Step();
        if (f == 3 || f == 160) player->Run();
        if (f == 150) player->Stop();
        player->UpdateFrame(draw_->WorkDesc);
    }
    const auto out = Output();
    // Two channels, 1470 sample frames a step, 170 steps.
    ASSERT_EQ(out.size(), 2u * 170 * kStep);
    const auto sine = [&](size_t from, size_t to) {
        std::vector<int16_t> s;
        for (size_t i = from; i < to; ++i) s.insert(s.end(), {sine_[i], sine_[i]});
        return s;
    };
    // Four seconds of sample frames, 176400, which is exactly 120 steps: from frame 3 to frame
    // 123.
    const size_t second = 4 * 44100;
    EXPECT_EQ(FrameRange(out, 0, 3 * kStep), std::vector<int16_t>(2 * 3 * kStep, 0));
    EXPECT_TRUE(SameSamples(sine(0, second), FrameRange(out, 3 * kStep, 123 * kStep)));
    // After the loop the sound starts from its beginning and plays the 27 steps until the stop in
    // frame 150.
    EXPECT_TRUE(SameSamples(sine(0, 27 * kStep), FrameRange(out, 123 * kStep, 150 * kStep)));
    // While the video is stopped, the sound is silent too.
    EXPECT_EQ(FrameRange(out, 150 * kStep, 160 * kStep), std::vector<int16_t>(2 * 10 * kStep, 0));
    // After the new Run, the sound goes on from where it stopped, 27 steps in, rather than from
    // the start.
    EXPECT_TRUE(SameSamples(sine(27 * kStep, 37 * kStep), FrameRange(out, 160 * kStep, 170 * kStep)));
}

TEST_F(AnimPlayTest, TheSoundTrackTakesTheVolume) {
    sound_ = std::make_unique<TSoundSystem>(TSoundOptions{true, false, "out.wav"});
    MakeLayer(16);
    auto player = Player(true);
    // The volume is in hundredths of a decibel, so -2000 is 20 dB down, a tenth of the amplitude.
    player->Load(Fixture("raw.avi"), 0, 0, false, false, -2000, 0, 0, false);  // 20 dB down
    // Run comes before the first step, so the first mix already holds sound from sample 0.
    player->Run();
    for (int f = 0; f < 5; ++f) Step();
    const auto out = Output();
    ASSERT_EQ(out.size(), 2u * 5 * kStep);
    // 65536 x 10^-1 = 6553.6, rounded to 6554 in 16.16 fixed point.
    const int64_t gain = std::llround(65536 * std::pow(10.0, -2000 / 2000.0));
    for (size_t i = 0; i < 5 * kStep; ++i) {
        // The shift floors, so negative samples round towards minus infinity.
        const int16_t want = int16_t((sine_[i] * gain) >> 16);
        ASSERT_EQ(out[2 * i], want) << "frame " << i;
        ASSERT_EQ(out[2 * i + 1], want) << "frame " << i;
    }
}

TEST_F(AnimPlayTest, FailuresAreReportedAndThePicturesGoOnWhereTheyCan) {
    sound_ = std::make_unique<TSoundSystem>(TSoundOptions{true, false, ""});
    MakeLayer(16);
    // The file name is stored as UTF-8 bytes. The script asks for it with the single Windows-1250
    // byte 0xF3, and the report shows the UTF-8 name.
    work_.Write("vide\xC3\xB3.avi", std::string(6000, '\x42'));  // "videó.avi" on disk
    // An unknown video codec tag, a frame width of 40000, and an unknown sound format tag, each in
    // its own copy of the good file.
    PatchAvi(Fixture("raw.avi"), "codec.avi", "QRN1", 0, 0);
    PatchAvi(Fixture("raw.avi"), "wide.avi", nullptr, 40000, 0);
    PatchAvi(Fixture("raw.avi"), "sound.avi", nullptr, 0, 0x1234);
    // A file with sound only, so there is no video stream to find.
    WriteWav("music.wav", NoiseSamples(4410, 2, 1), 2, 44100);
    std::filesystem::copy_file(Fixture("raw.avi"), "real.avi");
    // A concat list naming a good file. The report below shows it is refused.
    work_.Write("list.ffconcat", "ffconcat version 1.0\nfile 'real.avi'\n");
    // Every report line starts with this tag, followed by the text that ErrorText holds.
    const std::string tag = "VT AnimPlay|[TVTAnimPlay] ";
    struct Case {
        std::string name;  // the script's text (Windows-1250)
        std::string report;
        bool plays;
    } cases[] = {
        {"missing.avi", "", false},
        {"concat:real.avi|real.avi", "", false},  // a protocol name is just a name that is not there
        {"vide\xF3.avi", "[AnimPlay] Error during opening file: vide\xC3\xB3.avi Invalid data found when processing input", false},
        {"list.ffconcat", "[AnimPlay] Error during opening file: list.ffconcat Invalid argument", false},
        {"music.wav", "[AnimPlay] Error during getting Media Stream Format. Stream not found", false},
        {"codec.avi", "[AnimPlay] Error during getting Media Stream Format. Decoder not found", false},
        {"wide.avi", "[AnimPlay] Error during getting Media Stream Format. ", false},
        {"sound.avi", "[AnimPlay] Error during adding primary audio stream. Decoder not found", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reports_.Lines.clear();
        auto player = Player(true);
        player->Load(c.name, 0, 0, false, false, 0, 0, 0, false);
        // Each failure gives exactly one report line. A missing file, or a protocol-style name,
        // gives none and simply does not play.
        EXPECT_EQ(reports_.Lines, c.report.empty() ? std::vector<std::string>{} : std::vector{tag + c.report});
        EXPECT_EQ(player->Ok, c.report.empty());
        EXPECT_EQ(player->ErrorText, c.report);
        // Only the file with the unknown sound format plays, showing its pictures with no sound.
        EXPECT_EQ(player->Opened(), c.plays);
        EXPECT_FALSE(player->HasSound());
        player->Run();
        EXPECT_EQ(player->Running(), c.plays);
        EXPECT_EQ(player->UpdateFrame(draw_->WorkDesc), c.plays);
        if (!c.plays) {
            EXPECT_EQ(player->GetTime(), TVTAnimPlay::kNoStreamTime);
        }
    }
}

TEST_F(AnimPlayTest, AVideoWithoutSoundPlaysSilently) {
    sound_ = std::make_unique<TSoundSystem>(TSoundOptions{true, false, "out.wav"});
    MakeLayer(16);
    // The arguments after the codec options give 10 frames a second and no sound track.
    MakeFourColours("silent.avi", {"-c:v", "rawvideo", "-pix_fmt", "bgr24"}, 10, false);
    auto player = Player(true);
    player->Load("silent.avi", 0, 0, false, false, 0, 0, 0, false);
    EXPECT_TRUE(reports_.Lines.empty());
    EXPECT_FALSE(player->HasSound());
    player->Run();
    for (int i = 0; i < 40; ++i) Step(), player->UpdateFrame(draw_->WorkDesc);
    // 40 steps is 1333 ms, so colour 1 is shown.
    EXPECT_EQ(ShownAt(30, 30), 1);
    // Without a sound track the mixer outputs silence for every step.
    EXPECT_EQ(Output(), std::vector<int16_t>(2 * 40 * kStep, 0));
}

TEST_F(AnimPlayTest, OtherCodecsShowTheNearestColours) {
    sound_ = std::make_unique<TSoundSystem>(TSoundOptions{true, false, ""});
    struct Case {
        const char* file;
        std::vector<std::string> codec;
        int fps;
    } cases[] = {
        {"raw.nut", {"-c:v", "rawvideo", "-pix_fmt", "bgr24", "-c:a", "pcm_s16le"}, 10},
        {"mpeg1.mpg", {"-c:v", "mpeg1video", "-q:v", "2", "-c:a", "mp2"}, 25},
        {"mjpeg.avi", {"-c:v", "mjpeg", "-q:v", "2", "-c:a", "pcm_s16le"}, 10},
        {"mpeg4.mp4", {"-c:v", "mpeg4", "-q:v", "2", "-c:a", "aac"}, 10},
        // Every frame a key frame: the encoder leaves unchanged frames out, and the file would
        // really end at its last change.
        {"theora.ogv", {"-c:v", "libtheora", "-q:v", "8", "-g", "1", "-c:a", "libvorbis"}, 10},
        {"cinepak.avi", {"-c:v", "cinepak", "-c:a", "pcm_s16le"}, 10},
        {"msvideo1.avi", {"-c:v", "msvideo1", "-c:a", "pcm_s16le"}, 10},
    };
    MakeLayer(16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        MakeFourColours(c.file, c.codec, c.fps);
        auto player = Player(true);
        player->Load(c.file, 0, 0, false, false, 0, 0, 0, false);
        ASSERT_TRUE(player->Opened());
        EXPECT_TRUE(player->HasSound());
        EXPECT_TRUE(reports_.Lines.empty());
        const int32_t start = time_;
        player->Run();
        int32_t ended = -1;
        while (player->Running() && time_ - start < 5000) {
            const int32_t ms = time_ - start;
            player->UpdateFrame(draw_->WorkDesc);
            // Away from the changes (a frame of a lossy codec may be late there), the colour shown.
            if (ms % 1000 > 150 && ms % 1000 < 850) {
                ASSERT_EQ(ShownAt(40, 30), ms / 1000) << ms << " ms";
                // The black marker stays top left (its chroma may bleed: the brightness tells).
                uint8_t r, g, b;
                draw_->Format.ToRgb(draw_->WorkDesc.Get(2, 2), r, g, b);
                // Checks the sum of the channels rather than each channel, so colour bleeding into
                // the marker does not fail the test.
                EXPECT_LT(r + g + b, 150) << ms << " ms";
            }
            if (!player->Running()) ended = ms;
            Step();
        }
        // The decoder's end: the last frame's time plus its duration, 4 s.
        EXPECT_GE(ended, 4000);
        // The end must come in the first step after 4 s, and steps are 33 or 34 ms long.
        EXPECT_LT(ended, 4034);
    }
}

TEST_F(AnimPlayTest, TwoRunsAreByteIdentical) {
    MakeFourColours("mpeg1.mpg", {"-c:v", "mpeg1video", "-q:v", "4", "-c:a", "mp2"}, 25);
    const auto run = [&](const std::string& file, const std::string& wav) {
        sound_ = std::make_unique<TSoundSystem>(TSoundOptions{true, false, wav});
        MakeLayer(16);
        // Each run starts from frame 0 with a new layer and sound system, so both runs see the
        // same clock.
        frame_ = 0, time_ = 0;
        auto player = Player(true);
        // Looped, at (3, 4), stretched to 100 x 70, which covers the scaling path as well.
        player->Load(file, 3, 4, false, true, 0, 100, 70, false);
        player->Run();
        Bytes frames;
        for (int f = 0; f < 200; ++f) {
            Step();
            player->UpdateFrame(draw_->WorkDesc);
            const uint8_t* p = draw_->WorkDesc.Pixels;
            // Keeps the whole work buffer after every frame, row padding included.
            frames.insert(frames.end(), p, p + draw_->WorkDesc.Pitch * kLayerHeight);
        }
        // The player was given this sound system's mixer, so it is released before the sound
        // system.
        player.reset();
        sound_.reset();
        return std::make_pair(frames, ReadBytes(wav));
    };
    for (const std::string& file : {Fixture("raw.avi"), std::string("mpeg1.mpg")}) {
        SCOPED_TRACE(file);
        const auto a = run(file, "a.wav");
        const auto b = run(file, "b.wav");
        EXPECT_TRUE(a.first == b.first);
        EXPECT_TRUE(a.second == b.second);
    }
}

TEST_F(AnimPlayTest, DamagedFilesNeverCrash) {
    sound_ = std::make_unique<TSoundSystem>(TSoundOptions{true, false, ""});
    MakeLayer(16);
    MakeFourColours("mpeg1.mpg", {"-c:v", "mpeg1video", "-c:a", "mp2"}, 25);
    MakeFourColours("mpeg4.mp4", {"-c:v", "mpeg4", "-c:a", "aac"});
    MakeFourColours("theora.ogv", {"-c:v", "libtheora", "-c:a", "libvorbis"});
    for (const std::string& file : {Fixture("raw.avi"), std::string("mpeg1.mpg"), std::string("mpeg4.mp4"),
                                   std::string("theora.ogv")}) {
        const size_t size = std::filesystem::file_size(file);
        std::vector<std::pair<std::string, Bytes>> damaged;
        // Cuts in the first bytes, in the headers, and at several points through the data.
        for (size_t cut : {size_t(1), size_t(12), size_t(300), size / 20, size / 4, size / 2, size - 100}) {
            Bytes b = ReadBytes(file);
            b.resize(cut);
            damaged.emplace_back("cut at " + std::to_string(cut), b);
        }
        Bytes flipped = ReadBytes(file);
        // Flips every 61st byte from byte 600 on, leaving the first headers as they were.
        for (size_t i = 600; i < flipped.size(); i += 61) flipped[i] ^= 0xA5;
        damaged.emplace_back("bytes changed", flipped);
        for (const auto& [what, bytes] : damaged) {
            SCOPED_TRACE(file + " " + what);
            WriteBytes("damaged", bytes);
            auto player = Player(true);
            player->Load("damaged", 0, 0, false, true, 0, 0, 0, false);
            player->Run();
            // There are no expectations: loading, running and drawing 150 frames must simply all
            // return.
            for (int i = 0; i < 150; ++i) Step(), player->UpdateFrame(draw_->WorkDesc);
        }
    }
}

}  // namespace
}  // namespace quarn::test
