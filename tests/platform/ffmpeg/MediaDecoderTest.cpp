// The platform's decoding on files made by the ffmpeg command line: the samples and frames it
// gives, the frame times of the timing rules, seeks and rewinds, the files it refuses, and that a
// file can never make it open another.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>

#include "support/FfmpegFixtures.h"
#include "platform/Dialogs.h"
#include "platform/MediaDecoder.h"
#include "support/Files.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

class MediaDecoderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = std::make_unique<TempDir>(TempDir::Stay);
        MakeFourColours(Path("raw.avi"), {"-c:v", "rawvideo", "-pix_fmt", "bgr24", "-c:a", "pcm_s16le"});
        // 25 fps MPEG-1 in a program stream: timestamps from 0.5 s on, B-frames reordered.
        MakeFourColours(Path("mpeg1.mpg"), {"-c:v", "mpeg1video", "-q:v", "2", "-bf", "2", "-c:a", "mp2"}, 25);
    }
    static void TearDownTestSuite() { dir_.reset(); }
    static std::string Path(const std::string& name) { return (dir_->Path / name).string(); }

    static std::unique_ptr<VideoDecoder> OpenVideo(const std::string& path) {
        int code = 0;
        auto input = MediaInput::Open(path, code);
        EXPECT_NE(input, nullptr) << MediaErrorText(code);
        if (!input) return nullptr;
        const int stream = input->BestVideoStream();
        EXPECT_GE(stream, 0);
        auto video = VideoDecoder::Open(std::move(input), stream, 1 << 24, code);
        EXPECT_NE(video, nullptr) << MediaErrorText(code);
        return video;
    }
    static std::unique_ptr<AudioDecoder> OpenAudio(const std::string& path) {
        int code = 0;
        auto input = MediaInput::Open(path, code);
        EXPECT_NE(input, nullptr) << MediaErrorText(code);
        if (!input) return nullptr;
        const int stream = input->BestAudioStream();
        EXPECT_GE(stream, 0) << MediaErrorText(stream);
        auto audio = stream >= 0 ? AudioDecoder::Open(std::move(input), stream, code) : nullptr;
        EXPECT_NE(audio, nullptr) << MediaErrorText(code);
        return audio;
    }
    static std::vector<int16_t> ReadAll(AudioDecoder& audio) {
        std::vector<int16_t> out;
        int16_t chunk[2 * 1000];
        while (uint32_t n = audio.Read(chunk, 1000)) out.insert(out.end(), chunk, chunk + 2 * n);
        return out;
    }

    static std::unique_ptr<TempDir> dir_;
};
std::unique_ptr<TempDir> MediaDecoderTest::dir_;

// Stereo copies of mono samples.
std::vector<int16_t> Doubled(const std::vector<int16_t>& mono) {
    std::vector<int16_t> s;
    for (int16_t v : mono) s.insert(s.end(), {v, v});
    return s;
}

TEST_F(MediaDecoderTest, LosslessSoundComesOutSampleForSample) {
    const auto stereo = NoiseSamples(30011, 2, 1);
    const auto mono = NoiseSamples(20011, 1, 2);
    EncodeSound(Path("stereo.flac"), stereo, 2, 44100, {"-c:a", "flac"});
    EncodeSound(Path("mono.flac"), mono, 1, 44100, {"-c:a", "flac"});
    auto a = OpenAudio(Path("stereo.flac"));
    EXPECT_EQ(ReadAll(*a), stereo);
    EXPECT_TRUE(a->Ended());
    EXPECT_EQ(a->Error(), 0);
    // Mono plays on both sides at full level, not 3 dB down.
    auto b = OpenAudio(Path("mono.flac"));
    EXPECT_EQ(ReadAll(*b), Doubled(mono));
    EXPECT_EQ(b->StatedDuration(), std::llround(20011 * 1e7 / 44100));
}

TEST_F(MediaDecoderTest, OtherRatesAreResampledTo44100) {
    // One second of a 1 kHz sine at 48 kHz and at 22050 Hz, in lossy and lossless formats.
    struct Case {
        const char* file;
        int rate;
        std::vector<std::string> codec;
    } cases[] = {
        {"tone48.flac", 48000, {"-c:a", "flac"}},
        {"tone22.wav", 22050, {"-c:a", "pcm_s16le"}},
        {"tone48.ogg", 48000, {"-c:a", "libvorbis"}},
        {"tone48.mp3", 48000, {"-c:a", "libmp3lame"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<int16_t> tone(size_t(c.rate));
        for (size_t i = 0; i < tone.size(); ++i) tone[i] = int16_t(10000 * std::sin(2 * 3.141592653589793 * 1000 * double(i) / c.rate));
        EncodeSound(Path(c.file), tone, 1, c.rate, c.codec);
        auto a = OpenAudio(Path(c.file));
        const auto out = ReadAll(*a);
        // About 44100 frames (lossy coders add a little at the ends), the sine's level kept.
        EXPECT_NEAR(double(out.size() / 2), 44100.0, 2000.0);
        int peak = 0;
        for (size_t i = 0; i < out.size(); i += 2) {
            ASSERT_EQ(out[i], out[i + 1]);
            peak = std::max(peak, std::abs(int(out[i])));
        }
        EXPECT_NEAR(peak, 10000, 600);
    }
}

TEST_F(MediaDecoderTest, ASoundThatChangesItsChannelsMidStreamGoesOnInEachNewLayout) {
    // A mono sine, then the sine on the left only, then mono again, each a fifth of a second, as one
    // MP3 stream (its frames simply follow each other): each part is resampled as what it is.
    constexpr size_t kFrames = 8820;
    std::vector<int16_t> mono(kFrames), left(2 * kFrames, 0);
    for (size_t i = 0; i < kFrames; ++i)
        mono[i] = left[2 * i] = int16_t(10000 * std::sin(2 * 3.141592653589793 * 1000 * double(i) / 44100));
    const std::vector<std::string> mp3 = {"-c:a", "libmp3lame", "-write_xing", "0", "-id3v2_version", "0"};
    EncodeSound(Path("mono.mp3"), mono, 1, 44100, mp3);
    EncodeSound(Path("left.mp3"), left, 2, 44100, mp3);
    const Bytes monoPart = ReadBytes(Path("mono.mp3")), leftPart = ReadBytes(Path("left.mp3"));
    Bytes joined = monoPart;
    joined.insert(joined.end(), leftPart.begin(), leftPart.end());
    joined.insert(joined.end(), monoPart.begin(), monoPart.end());
    WriteBytes(Path("joined.mp3"), joined);

    auto a = OpenAudio(Path("joined.mp3"));
    const auto out = ReadAll(*a);
    EXPECT_EQ(a->Error(), 0);
    // Each part comes out whole, with the encoder's delay and padding (under 2500 frames a part).
    ASSERT_GE(out.size() / 2, 3 * kFrames);
    ASSERT_LE(out.size() / 2, 3 * (kFrames + 2500));
    const size_t part = out.size() / 6;
    // The peaks of the middle half of each part: both sides, the left alone, both sides.
    for (size_t p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        std::array<int, 2> peak{};
        for (size_t i = p * part + part / 4; i < p * part + 3 * part / 4; ++i)
            for (size_t c = 0; c < 2; ++c) peak[c] = std::max(peak[c], std::abs(int(out[2 * i + c])));
        EXPECT_NEAR(peak[0], 10000, 600);
        if (p == 1)
            EXPECT_LT(peak[1], 300);
        else
            EXPECT_NEAR(peak[1], 10000, 600);
    }
}

TEST_F(MediaDecoderTest, ASoundClaimingAnImpossibleRateIsRefusedNotResampled) {
    // The highest real rate still plays; a damaged header's millions of samples a second would
    // take seconds of building a resampler, and are a decoding error instead.
    // 400,000 samples: 10 ms at 768 kHz would be 441 frames, and 3 ms at 134 MHz 131 frames.
    const auto samples = NoiseSamples(400000, 1, 4);
    WriteWav(Path("768k.wav"), std::vector<int16_t>(samples.begin(), samples.begin() + 7680), 1, 768000);
    WriteWav(Path("134M.wav"), samples, 1, 134225728);
    auto real = OpenAudio(Path("768k.wav"));
    EXPECT_NEAR(double(ReadAll(*real).size() / 2), 441.0, 2.0);
    EXPECT_EQ(real->Error(), 0);
    auto damaged = OpenAudio(Path("134M.wav"));
    EXPECT_TRUE(ReadAll(*damaged).empty());
    EXPECT_NE(damaged->Error(), 0);
}

TEST_F(MediaDecoderTest, SeeksLandOnTheExactSample) {
    const auto stereo = NoiseSamples(50000, 2, 3);
    EncodeSound(Path("seek.flac"), stereo, 2, 44100, {"-c:a", "flac"});
    auto a = OpenAudio(Path("seek.flac"));
    int16_t chunk[2 * 100];
    ASSERT_EQ(a->Read(chunk, 100), 100u);
    for (int64_t frame : {0, 1, 4095, 4097, 33333, 49999}) {
        SCOPED_TRACE(frame);
        // The position of frame n, as the players compute it: floor(n x 10^7 / 44100).
        a->Seek(frame * 10'000'000 / 44100);
        ASSERT_EQ(a->Read(chunk, 1), 1u);
        EXPECT_EQ(chunk[0], stereo[2 * size_t(frame)]);
        EXPECT_EQ(chunk[1], stereo[2 * size_t(frame) + 1]);
    }
    a->Seek(50000LL * 10'000'000 / 44100 + 1);  // past the last sample: nothing, and ended
    EXPECT_EQ(a->Read(chunk, 100), 0u);
    EXPECT_TRUE(a->Ended());
}

TEST_F(MediaDecoderTest, TheSoundTrackStartsAtTheOriginItIsGiven) {
    const auto mono = FfmpegSamples(Path("raw.avi"));
    ASSERT_EQ(mono.size(), 4u * 44100);
    // An origin 0.25 s into the sound drops what comes before it.
    auto a = OpenAudio(Path("raw.avi"));
    a->SetOrigin(2'500'000);
    const auto late = ReadAll(*a);
    EXPECT_EQ(late, Doubled(std::vector<int16_t>(mono.begin() + 11025, mono.end())));
    // An origin before the sound's first sample puts silence first.
    auto b = OpenAudio(Path("raw.avi"));
    b->SetOrigin(-1'000'000);
    auto early = ReadAll(*b);
    ASSERT_EQ(early.size(), 2 * (4410 + mono.size()));
    EXPECT_EQ(std::vector<int16_t>(early.begin(), early.begin() + 2 * 4410), std::vector<int16_t>(2 * 4410, 0));
    EXPECT_EQ(std::vector<int16_t>(early.begin() + 2 * 4410, early.end()), Doubled(mono));
}

TEST_F(MediaDecoderTest, FrameTimesCountFromTheFirstFrameAndTheEndIsTheDecodersEnd) {
    struct Case {
        const char* file;
        int frames;
        int64_t step;
    } cases[] = {{"raw.avi", 40, 1'000'000}, {"mpeg1.mpg", 100, 400'000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto video = OpenVideo(Path(c.file));
        for (int pass = 0; pass < 2; ++pass) {
            int frames = 0;
            int64_t end = 0;
            while (video->DecodeNext()) {
                EXPECT_EQ(video->NextTime(), frames * c.step) << "frame " << frames;
                end = video->NextTime() + video->NextDuration();
                video->TakeNext();
                ++frames;
            }
            EXPECT_EQ(frames, c.frames);
            EXPECT_EQ(end, 40'000'000);
            EXPECT_EQ(video->Error(), 0);
            video->Rewind();  // the second pass counts the same way from 0
        }
    }
    // The program stream starts later than 0: that is the sound track's origin.
    auto mpeg = OpenVideo(Path("mpeg1.mpg"));
    ASSERT_TRUE(mpeg->DecodeNext());
    EXPECT_GT(mpeg->Origin(), 0);
}

TEST_F(MediaDecoderTest, RawFramesConvertToTheirExactColours) {
    auto video = OpenVideo(Path("raw.avi"));
    std::vector<uint8_t> rows(size_t(kVideoWidth) * kVideoHeight * 3);
    std::unique_ptr<BgrConverter> converter;
    for (int frame = 0; frame < 40; ++frame) {
        ASSERT_TRUE(video->DecodeNext());
        video->TakeNext();
        if (!converter) converter = BgrConverter::Create(*video, kVideoWidth, kVideoHeight);
        ASSERT_NE(converter, nullptr);
        ASSERT_TRUE(converter->Convert(*video, rows.data(), kVideoWidth * 3));
        const Colour c = kFourColours[size_t(frame / 10)];
        for (int y = 0; y < kVideoHeight; ++y)
            for (int x = 0; x < kVideoWidth; ++x) {
                const uint8_t* p = &rows[(size_t(y) * kVideoWidth + size_t(x)) * 3];
                const bool marker = x < kMarkerSize && y < kMarkerSize;
                ASSERT_EQ(p[0], marker ? 0 : c.B) << "frame " << frame << " at " << x << "," << y;
                ASSERT_EQ(p[1], marker ? 0 : c.G);
                ASSERT_EQ(p[2], marker ? 0 : c.R);
            }
    }
}

TEST_F(MediaDecoderTest, RefusedFilesGiveFfmpegsReason) {
    TempDir work;
    work.Write("garbage.avi", std::string(5000, '\x5A'));
    std::filesystem::create_directory("folder.avi");
    // Playlists that name a real file: their formats are not accepted, so nothing is opened.
    std::filesystem::copy_file(Path("raw.avi"), "real.avi");
    work.Write("list.ffconcat", "ffconcat version 1.0\nfile 'real.avi'\n");
    work.Write("list.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4.0,\nreal.avi\n#EXT-X-ENDLIST\n");
    struct Case {
        const char* file;
        std::string reason;
    } cases[] = {
        {"missing.avi", "No such file or directory"},
        {"folder.avi", "Is a directory"},
        {"garbage.avi", "Invalid data found when processing input"},
        {"list.ffconcat", "Invalid argument"},
        {"list.m3u8", "Invalid argument"},
        {"concat:real.avi|real.avi", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        int code = 0;
        EXPECT_EQ(MediaInput::Open(c.file, code), nullptr);
        EXPECT_EQ(MediaErrorText(code), c.reason);
    }
}

TEST_F(MediaDecoderTest, FfmpegsLogGoesToTheDebuggerOutputOnly) {
    TempDir work;
    work.Write("garbage.mp3", std::string(3000, '\xFF'));
    for (bool debug : {false, true}) {
        SetDebugOutputEnabled(debug);
        ::testing::internal::CaptureStderr();
        int code = 0;
        auto input = MediaInput::Open(Path("raw.avi"), code);
        auto refused = MediaInput::Open("garbage.mp3", code);  // FFmpeg complains about this one
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.empty(), !debug) << err;
    }
    SetDebugOutputEnabled(false);
}

TEST_F(MediaDecoderTest, StreamChoiceSkipsCoverArt) {
    // A music file with a cover picture: the picture is no video.
    const auto mono = NoiseSamples(4410, 1, 5);
    EncodeSound(Path("plain.mp3"), mono, 1, 44100, {"-c:a", "libmp3lame"});
    Ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=16x16:d=1", "-frames:v", "1", Path("cover.png")});
    Ffmpeg({"-i", Path("plain.mp3"), "-i", Path("cover.png"), "-map", "0", "-map", "1", "-c", "copy",
            "-disposition:v", "attached_pic", Path("covered.mp3")});
    int code = 0;
    auto input = MediaInput::Open(Path("covered.mp3"), code);
    ASSERT_NE(input, nullptr) << MediaErrorText(code);
    EXPECT_EQ(input->BestVideoStream(), MediaErrorStreamNotFound());
    EXPECT_GE(input->BestAudioStream(), 0);
}

}  // namespace
}  // namespace quarn::test
