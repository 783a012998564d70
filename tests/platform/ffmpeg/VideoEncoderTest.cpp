// The video encoder on pictures and sound made in the test, read back by the ffmpeg command line:
// lossless files give back exactly what went in, every kind of file holds its codecs, plays to
// the end with the sound at least as long as the pictures, and is the same byte for byte when
// made again; names it cannot write are refused before anything is written, and a write that fails
// on the encoding thread reaches the caller.
#include "platform/VideoEncoder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <random>

#include "support/FfmpegFixtures.h"
#include "support/VideoFiles.h"
#include "support/TempDir.h"

namespace quarn::test {
namespace {

constexpr uint32_t kStep = 1470;  // sample frames per frame at 30 frames per second

// Pictures in a pixel format, and the 24-bit BGR rows each stands for.
struct Clip {
    int Width = 0, Height = 0;
    PixelFormat Format;
    std::vector<Bytes> Stored, Bgr;
};

// pixel(x, y, frame) gives the blue, green and red of each pixel.
template <class Pixel>
Clip MakeClip(int width, int height, PixelFormat format, int frames, Pixel pixel) {
    Clip clip{width, height, format, {}, {}};
    const size_t bpp = size_t(format.BytesPerPixel);
    for (int f = 0; f < frames; ++f) {
        Bytes stored(size_t(width) * height * bpp, 0), bgr;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const auto [b, g, r] = pixel(x, y, f);
                uint8_t* p = &stored[(size_t(y) * width + x) * bpp];
                p[0] = b, p[1] = g, p[2] = r;
                bgr.insert(bgr.end(), {b, g, r});
            }
        clip.Stored.push_back(std::move(stored));
        clip.Bgr.push_back(std::move(bgr));
    }
    return clip;
}

struct Channels {
    uint8_t B, G, R;
};

Clip NoiseClip(int width, int height, PixelFormat format, int frames) {
    std::mt19937 random(5);
    return MakeClip(width, height, format, frames, [&](int, int, int) {
        return Channels{uint8_t(random()), uint8_t(random()), uint8_t(random())};
    });
}

// Four flat quarters of strong colours that change a little from frame to frame: a colour matrix
// or range mixed up moves them by many levels, while a lossy codec keeps flat areas.
constexpr Channels kQuarters[] = {{20, 30, 220}, {30, 200, 40}, {210, 40, 30}, {230, 230, 230}};
Channels QuarterColour(int quarter, int frame) {
    const Channels c = kQuarters[quarter];
    return {uint8_t(c.B - frame / 2), uint8_t(c.G - frame / 2), uint8_t(c.R - frame / 2)};
}
int QuarterAt(int x, int y, int width, int height) { return (x < width / 2 ? 0 : 1) + (y < height / 2 ? 0 : 2); }

Clip QuartersClip(int width, int height, int frames) {
    return MakeClip(width, height, PixelFormat::Bgr24(), frames,
                    [=](int x, int y, int f) { return QuarterColour(QuarterAt(x, y, width, height), f); });
}

// A 441 Hz sine at half level on both sides.
std::vector<int16_t> Sine(size_t frames) {
    std::vector<int16_t> out;
    for (size_t i = 0; i < frames; ++i) {
        const auto s = int16_t(std::lround(16000 * std::sin(2 * M_PI * 441 * double(i) / 44100)));
        out.insert(out.end(), {s, s});
    }
    return out;
}

// Each frame's share of sound first, then the frame, as a recorded run hands them over.
void Feed(VideoEncoder& encoder, const Clip& clip, const std::vector<int16_t>& sound) {
    for (size_t f = 0; f < clip.Stored.size(); ++f) {
        const size_t from = f * kStep * 2;
        if (from < sound.size())
            encoder.AddSamples(sound.data() + from, uint32_t(std::min<size_t>(kStep * 2, sound.size() - from) / 2));
        const SurfaceView view{clip.Width, clip.Height, clip.Width * clip.Format.BytesPerPixel,
                               const_cast<uint8_t*>(clip.Stored[f].data()), clip.Format};
        encoder.AddFrame(view, kStep);
    }
}

void Encode(const std::string& path, bool lossless, const Clip& clip, const std::vector<int16_t>& sound) {
    std::string error;
    const auto encoder = VideoEncoder::Create(path, lossless, error);
    ASSERT_TRUE(encoder) << error;
    Feed(*encoder, clip, sound);
    EXPECT_TRUE(encoder->Finish());
    EXPECT_EQ(encoder->Frames(), clip.Stored.size());
}

// A picture made as large as the coded one by repeating its last column and row.
Bytes PaddedTo(const Bytes& bgr, int width, int height, int codedWidth, int codedHeight) {
    Bytes out;
    for (int y = 0; y < codedHeight; ++y)
        for (int x = 0; x < codedWidth; ++x) {
            const uint8_t* p = &bgr[(size_t(std::min(y, height - 1)) * width + size_t(std::min(x, width - 1))) * 3];
            out.insert(out.end(), p, p + 3);
        }
    return out;
}

TEST(VideoEncoder, LosslessFilesDecodeToExactlyTheFramesAndSamplesGiven) {
    struct Case {
        int Width, Height;
        PixelFormat Format;
    } const cases[] = {{33, 17, PixelFormat::Bgr24()}, {32, 18, PixelFormat::Xrgb8888()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Format.BitsPerPixel) + " bits");
        TempDir dir;
        const Clip clip = NoiseClip(c.Width, c.Height, c.Format, 6);
        const std::vector<int16_t> sound = NoiseSamples(6 * kStep, 2, 9);
        Encode("exact.mkv", true, clip, sound);

        const Streams streams = ProbeStreams("exact.mkv");
        EXPECT_EQ(streams.Video.Codec, "ffv1");
        EXPECT_EQ(streams.Audio.Codec, "flac");
        ASSERT_EQ(DecodedPictures("exact.mkv", c.Width, c.Height), clip.Bgr);
        EXPECT_EQ(FfmpegSamples("exact.mkv"), sound);
    }
}

TEST(VideoEncoder, EachKindHoldsItsCodecsPlaysToTheEndAndIsTheSameWhenMadeAgain) {
    struct Case {
        const char* Name;
        const char* Video;
        const char* Audio;
        bool ExactSound;
    } const cases[] = {
        {"clip.mp4", "h264", "aac", false}, {"clip.webm", "vp9", "opus", false}, {"clip.MKV", "h264", "flac", true}};
    constexpr int kWidth = 63, kHeight = 47, kFrames = 30;
    const Clip clip = QuartersClip(kWidth, kHeight, kFrames);
    // The sound stops a frame and a half early: silence completes it.
    const std::vector<int16_t> sound = Sine(kFrames * kStep - kStep * 3 / 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        Encode(c.Name, false, clip, sound);
        const Streams streams = ProbeStreams(c.Name);
        const StreamInfo& video = streams.Video;
        EXPECT_EQ(video.Codec, c.Video);
        EXPECT_EQ(video.ColourSpace, "bt709");
        // 4:2:0 needs an even size.
        ASSERT_EQ(video.Width, kWidth + 1);
        ASSERT_EQ(video.Height, kHeight + 1);
        EXPECT_EQ(video.Frames, kFrames);
        EXPECT_EQ(streams.Audio.Codec, c.Audio);

        const std::vector<Bytes> pictures = DecodedPictures(c.Name, video.Width, video.Height);
        ASSERT_EQ(pictures.size(), size_t(kFrames));
        for (int f = 0; f < kFrames; ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const Bytes& decoded = pictures[size_t(f)];
            // Colour edges lose some sharpness in 4:2:0.
            const Bytes given = PaddedTo(clip.Bgr[size_t(f)], kWidth, kHeight, video.Width, video.Height);
            EXPECT_LT(MeanDifference(given, decoded), 6.0);
            for (int quarter = 0; quarter < 4; ++quarter) {
                // The middle of each quarter, in the padded picture.
                const int x = (quarter % 2) * kWidth / 2 + kWidth / 4, y = (quarter / 2) * kHeight / 2 + kHeight / 4;
                const uint8_t* p = &decoded[(size_t(y) * size_t(video.Width) + size_t(x)) * 3];
                const Channels want = QuarterColour(quarter, f);
                EXPECT_NEAR(p[0], want.B, 3) << "quarter " << quarter;
                EXPECT_NEAR(p[1], want.G, 3) << "quarter " << quarter;
                EXPECT_NEAR(p[2], want.R, 3) << "quarter " << quarter;
            }
        }

        // The sound lasts as long as the pictures at least, the sine where it was and silence after it.
        const std::vector<int16_t> decoded = FfmpegSamples(c.Name);
        ASSERT_GE(decoded.size(), size_t(kFrames) * kStep * 2);
        double error = 0;
        for (size_t i = 0; i < sound.size(); ++i) error += std::abs(decoded[i] - sound[i]);
        // A sample's shift would make it 600.
        EXPECT_LT(error / double(sound.size()), 200) << "mean error against a level of 16000";
        int16_t tail = 0;
        for (size_t i = sound.size() + 2 * 1024; i < size_t(kFrames) * kStep * 2; ++i)
            tail = std::max<int16_t>(tail, int16_t(std::abs(decoded[i])));
        EXPECT_LT(tail, 200);
        if (c.ExactSound) {
            std::vector<int16_t> completed = sound;
            completed.resize(size_t(kFrames) * kStep * 2, 0);
            EXPECT_TRUE(decoded == completed) << "FLAC gives back every sample";
        }

        const Bytes first = ReadBytes(c.Name);
        Encode(c.Name, false, clip, sound);
        EXPECT_TRUE(ReadBytes(c.Name) == first) << "made again, the file differs";
    }
}

TEST(VideoEncoder, NamesItCannotWriteAreRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    std::filesystem::create_directory("folder.mkv");
    struct Case {
        const char* Path;
        bool Lossless;
        const char* Says;
    } const cases[] = {
        {"clip.avi", false, "must end in .mp4, .webm or .mkv"},
        {"clip", false, "must end in .mp4, .webm or .mkv"},
        {"clip.mkv.part", false, "must end in .mp4, .webm or .mkv"},
        {"clip.mp4", true, "must end in .mkv"},
        {"missing/clip.mp4", false, "cannot create \"missing/clip.mp4\": No such file or directory"},
        {"folder.mkv", false, "cannot create \"folder.mkv\": Is a directory"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(VideoEncoder::Create(c.Path, c.Lossless, error)) << c.Path;
        EXPECT_NE(error.find(c.Says), std::string::npos) << c.Path << ": " << error;
        EXPECT_EQ(std::filesystem::exists(c.Path), std::string(c.Path) == "folder.mkv") << c.Path;
    }
}

// The encoders write on a thread of their own; when writing fails there (here past the process's
// file size limit), the caller's next frame is refused with the file's name, and so is Finish.
TEST(VideoEncoder, AWriteThatFailsOnTheEncodingThreadIsThrownToTheCaller) {
    TempDir dir;
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlimit unlimited = limit;
    limit.rlim_cur = 256 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);

    std::string error;
    auto encoder = VideoEncoder::Create("full.mkv", true, error);
    ASSERT_TRUE(encoder) << error;
    // Noise does not compress: each frame is about 230 kB.
    const Clip clip = NoiseClip(320, 240, PixelFormat::Bgr24(), 1);
    const SurfaceView view{clip.Width, clip.Height, clip.Width * 3, const_cast<uint8_t*>(clip.Stored[0].data()),
                           clip.Format};
    // With its sound, so that the muxer writes each frame as it comes rather than wait for it.
    const std::vector<int16_t> sound = Sine(kStep);
    std::string refused;
    try {
        for (int f = 0; f < 200; ++f) {
            encoder->AddSamples(sound.data(), kStep);
            encoder->AddFrame(view, kStep);
        }
    } catch (const std::runtime_error& e) {
        refused = e.what();
    }
    EXPECT_NE(refused.find("Cannot write the video file full.mkv"), std::string::npos) << refused;
    EXPECT_THROW(encoder->Finish(), std::runtime_error);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &unlimited), 0);
}

TEST(VideoEncoder, WithoutAFrameNothingIsEncoded) {
    TempDir dir;
    std::string error;
    auto encoder = VideoEncoder::Create("none.mp4", false, error);
    ASSERT_TRUE(encoder) << error;
    const std::vector<int16_t> sound = Sine(kStep);
    encoder->AddSamples(sound.data(), kStep);
    EXPECT_FALSE(encoder->Finish());
    encoder.reset();
    EXPECT_EQ(std::filesystem::file_size("none.mp4"), 0u);
}

}  // namespace
}  // namespace quarn::test
