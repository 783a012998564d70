#pragma once
// Fixtures of the music and video tests, made with the ffmpeg command line in bit-exact mode: a
// 4 s video of four flat colours (a second each) with a 441 Hz sine track, in several codecs, and
// music files from samples the test chooses.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "media/players/MediaMessages.h"
#include "support/Files.h"

namespace quarn::test {

struct Colour {
    uint8_t R, G, B;
};

// The four colours in the order they are shown; every frame also has an 8 x 8 black block in its
// top-left corner, so that a picture upside down shows.
inline constexpr std::array<Colour, 4> kFourColours = {
    Colour{200, 60, 40}, Colour{40, 200, 80}, Colour{48, 80, 208}, Colour{240, 240, 240}};
inline constexpr int kVideoWidth = 64, kVideoHeight = 48;
inline constexpr int kMarkerSize = 8;
inline constexpr int kSineHz = 441;

// Runs ffmpeg (-v error -y, bit-exact) with args; a failure ends the test with ffmpeg's output.
void Ffmpeg(const std::vector<std::string>& args);

// The four-colour video at path, encoded with codec (the ffmpeg arguments for the streams, such as
// {"-c:v", "rawvideo", "-pix_fmt", "bgr24", "-c:a", "pcm_s16le"}), fps frames per second, with
// the mono 44100 Hz sine track unless silent.
void MakeFourColours(const std::string& path, const std::vector<std::string>& codec, int fps = 10,
                     bool withSound = true);

// A file's first audio stream as ffmpeg decodes it: interleaved 16-bit samples at 44100 Hz in the
// stream's own channel count.
std::vector<int16_t> FfmpegSamples(const std::string& path);

// A 16-bit PCM WAV file of interleaved samples, and the same sound encoded by ffmpeg into path
// (its extension chooses the format; codec adds arguments such as {"-c:a", "flac"}).
void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int channels, int rate);
void EncodeSound(const std::string& path, const std::vector<int16_t>& samples, int channels, int rate,
                 const std::vector<std::string>& codec);

// Deterministic stereo noise that uses the whole 16-bit range (misplaced or repeated samples show).
std::vector<int16_t> NoiseSamples(size_t frames, int channels, uint32_t seed);

// A copy of a file cut to its first bytes bytes (at most its size).
void WriteCut(const std::string& from, const std::string& to, size_t bytes);

// Stereo frames [from, to) of interleaved samples.
std::vector<int16_t> FrameRange(const std::vector<int16_t>& samples, size_t from, size_t to);

// The players' reports, kept as "caption|log line".
class RecordedReports final : public MediaMessages {
public:
    void Report(const std::string& caption, const std::string& logTag, const std::string& text,
                const std::string& file) override {
        Lines.push_back(caption + "|" + logTag + text);
        Files.push_back(file);
    }
    std::vector<std::string> Lines;
    std::vector<std::string> Files;  // the file each report names
};

}  // namespace quarn::test
