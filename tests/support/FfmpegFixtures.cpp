/*
 * Builds audio and video fixtures by running the ffmpeg command line through RunProcess. Ffmpeg
 * prefixes the common quiet, no-stdin and overwrite flags, and throws with ffmpeg's error text on
 * a non-zero exit. MakeFourColours and EncodeSound build argument lists that end with the
 * bit-exact flags and the output path. EncodeSound first writes its samples as a WAV file beside
 * the target. FfmpegSamples decodes a file back to 16-bit samples for comparison, and
 * NoiseSamples, WriteCut and FrameRange prepare inputs and slices.
 */
#include "support/FfmpegFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <stdexcept>

#include "support/Process.h"

namespace quarn::test {
namespace {

// Formats a colour as a 0xRRGGBB literal for the color filter, e.g. {200, 60, 40} gives 0xC83C28.
std::string Hex(const Colour& c) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02X%02X%02X", c.R, c.G, c.B);
    return text;
}

// Appends the low bytes of v, least significant first: 0x12345678 with bytes 2 appends 0x78, 0x56.
void PutLe(Bytes& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

void Ffmpeg(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
    argv.insert(argv.end(), args.begin(), args.end());
    const RunResult r = RunProcess(argv);
    if (r.ExitCode != 0) throw std::runtime_error("ffmpeg failed (" + r.Ending() + "): " + r.Err);
}

void MakeFourColours(const std::string& path, const std::vector<std::string>& codec, int fps, bool withSound) {
    std::string graph;
    const std::string size = std::to_string(kVideoWidth) + "x" + std::to_string(kVideoHeight);
    // Each colour becomes a one-second source labelled c0 to c3 at the video size and frame rate;
    // at fps 10 that is 10 frames per colour.
    for (size_t i = 0; i < kFourColours.size(); ++i)
        graph += "color=c=" + Hex(kFourColours[i]) + ":s=" + size + ":r=" + std::to_string(fps) + ":d=1[c" +
                 std::to_string(i) + "];";
    // The four sources play back to back, a filled black square of kMarkerSize is drawn at the
    // top-left of every frame, and the result is labelled [v] for -map.
    graph += "[c0][c1][c2][c3]concat=n=4:v=1:a=0,drawbox=x=0:y=0:w=" + std::to_string(kMarkerSize) +
             ":h=" + std::to_string(kMarkerSize) + ":color=black:t=fill[v]";
    std::vector<std::string> args;
    // The sine source is the only input, so its audio is stream 0:a; its 4 s matches the four
    // one-second colours.
    if (withSound)
        args = {"-f", "lavfi", "-i", "sine=frequency=" + std::to_string(kSineHz) + ":sample_rate=44100:duration=4"};
    args.insert(args.end(), {"-filter_complex", graph, "-map", "[v]"});
    if (withSound) args.insert(args.end(), {"-map", "0:a"});
    args.insert(args.end(), codec.begin(), codec.end());
    args.insert(args.end(), {"-fflags", "+bitexact", "-flags", "+bitexact", path});
    Ffmpeg(args);
}

std::vector<int16_t> FfmpegSamples(const std::string& path) {
    const RunResult r = RunProcess({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-ar", "44100",
                                    "-f", "s16le", "-"});
    if (r.ExitCode != 0) throw std::runtime_error("ffmpeg could not decode " + path + ": " + r.Err);
    // Each pair of output bytes becomes one little-endian sample; an odd trailing byte is dropped
    // by the division.
    std::vector<int16_t> samples(r.Out.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(uint8_t(r.Out[2 * i]) | uint8_t(r.Out[2 * i + 1]) << 8);
    return samples;
}

void WriteWav(const std::string& path, const std::vector<int16_t>& samples, int channels, int rate) {
    // The RIFF size counts the 36 header bytes after it plus the data. The format chunk is 16
    // bytes with PCM tag 1, then byte rate and block align: stereo at 44100 Hz gives 176400 and 4.
    const uint32_t data = uint32_t(samples.size() * 2);
    Bytes b = {'R', 'I', 'F', 'F'};
    PutLe(b, 36 + data, 4);
    for (char c : std::string("WAVEfmt ")) b.push_back(uint8_t(c));
    PutLe(b, 16, 4);
    PutLe(b, 1, 2);
    PutLe(b, uint32_t(channels), 2);
    PutLe(b, uint32_t(rate), 4);
    PutLe(b, uint32_t(rate * channels * 2), 4);
    PutLe(b, uint32_t(channels * 2), 2);
    PutLe(b, 16, 2);
    for (char c : std::string("data")) b.push_back(uint8_t(c));
    PutLe(b, data, 4);
    for (int16_t s : samples) PutLe(b, uint16_t(s), 2);
    WriteBytes(path, b);
}

void EncodeSound(const std::string& path, const std::vector<int16_t>& samples, int channels, int rate,
                 const std::vector<std::string>& codec) {
    // The source WAV stays beside the output as path plus .source.wav.
    const std::string wav = path + ".source.wav";
    WriteWav(wav, samples, channels, rate);
    std::vector<std::string> args = {"-i", wav};
    args.insert(args.end(), codec.begin(), codec.end());
    args.insert(args.end(), {"-fflags", "+bitexact", "-flags", "+bitexact", path});
    Ffmpeg(args);
}

std::vector<int16_t> NoiseSamples(size_t frames, int channels, uint32_t seed) {
    // A fixed seed gives the same sequence on every run; each 32-bit draw keeps only its low 16
    // bits.
    std::mt19937 gen(seed);
    std::vector<int16_t> s(frames * size_t(channels));
    for (int16_t& v : s) v = int16_t(gen());
    return s;
}

void WriteCut(const std::string& from, const std::string& to, size_t bytes) {
    Bytes b = ReadBytes(from);
    // The copy is cut to bytes, or is the whole file when the file is shorter.
    b.resize(std::min(bytes, b.size()));
    WriteBytes(to, b);
}

std::vector<int16_t> FrameRange(const std::vector<int16_t>& samples, size_t from, size_t to) {
    // from and to count stereo frames, so the indices are doubled: frames [1, 3) are samples 2 to
    // 5; 2 * to must not exceed samples.size().
    return std::vector<int16_t>(samples.begin() + 2 * std::ptrdiff_t(from), samples.begin() + 2 * std::ptrdiff_t(to));
}

}  // namespace quarn::test
