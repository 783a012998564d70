#pragma once
// Helpers of the sound tests: RIFF/WAVE files built byte by byte, a recorder for the sound
// messages, and the mixer's output computed sample by sample from its stated formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "support/MediaTestSupport.h"  // files and child programs
#include "sound/SoundMessages.h"

namespace quarn::test {

class RecordedMessages final : public SoundMessages {
public:
    void Report(const std::string& text, const std::string&) override { Texts.push_back(text); }
    std::vector<std::string> Texts;
};

inline void Put(Bytes& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
inline Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One chunk: its id, its body and, when given, a size field that differs from the body's length.
struct Chunk {
    std::string Id;
    Bytes Body;
    std::optional<uint32_t> Size = std::nullopt;
    bool Pad = true;  // a zero byte after an odd-sized body
};

inline Bytes ChunkBytes(const Chunk& c) {
    Bytes b = ToBytes(c.Id);
    Put(b, c.Size ? *c.Size : uint32_t(c.Body.size()), 4);
    b.insert(b.end(), c.Body.begin(), c.Body.end());
    if (c.Pad && (c.Body.size() & 1)) b.push_back(0);
    return b;
}

// "RIFF", the size of what follows, "WAVE", then the chunks.
inline Bytes Riff(const std::vector<Chunk>& chunks, const std::string& riff = "RIFF", const std::string& wave = "WAVE") {
    Bytes body = ToBytes(wave);
    for (const Chunk& c : chunks) body = Cat(body, ChunkBytes(c));
    Bytes b = ToBytes(riff);
    Put(b, uint32_t(body.size()), 4);
    return Cat(b, body);
}

// A format record: tag, channels, rate, bits, with the block size and byte rate they imply unless
// given. 16 bytes (18 with cbSize when extra is not empty).
inline Bytes Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, std::optional<uint16_t> block = {},
                 const Bytes& extra = {}) {
    const uint16_t b = block ? *block : uint16_t(channels * (bits / 8));
    Bytes f;
    Put(f, tag, 2), Put(f, channels, 2), Put(f, rate, 4), Put(f, b * rate, 4), Put(f, b, 2), Put(f, bits, 2);
    if (!extra.empty()) Put(f, uint32_t(extra.size()), 2), f = Cat(f, extra);
    return f;
}

// The extensible record (40 bytes) with a PCM (1) or float (3) subformat.
inline Bytes ExtensibleFmt(uint16_t channels, uint32_t rate, uint16_t bits, uint16_t subTag) {
    Bytes extra;
    Put(extra, bits, 2);                          // valid bits
    Put(extra, channels == 1 ? 0x4 : 0x3, 4);     // channel mask
    Put(extra, subTag, 4);
    for (uint8_t v : {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) extra.push_back(v);
    return Fmt(0xFFFE, channels, rate, bits, {}, extra);
}

inline Bytes WaveFile(const Bytes& fmt, const Bytes& data) { return Riff({{"fmt ", fmt}, {"data", data}}); }

// Deterministic noise bytes (any sample layout).
inline Bytes Noise(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    Bytes b(n);
    for (uint8_t& v : b) v = uint8_t(gen());
    return b;
}

// The samples of a canonical 44-byte-header output file, interleaved stereo.
inline std::vector<int16_t> OutputSamples(const Bytes& file) {
    std::vector<int16_t> s((file.size() - 44) / 2);
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(file[44 + 2 * i] | file[45 + 2 * i] << 8);
    return s;
}

// ---- The mixer's formulas, sample by sample.

enum class RefKind { U8, S16, S24, S32, F32 };

// One sample of the sound as a 16-bit value.
inline int32_t RefSample(RefKind kind, const uint8_t* p) {
    switch (kind) {
        case RefKind::U8: return (int32_t(p[0]) - 128) * 256;
        case RefKind::S16: return int16_t(p[0] | p[1] << 8);
        case RefKind::S24: {
            int32_t s = p[0] | p[1] << 8 | p[2] << 16;
            if (s & 0x800000) s -= 0x1000000;
            return s >> 8;
        }
        case RefKind::S32: {
            int32_t s;
            std::memcpy(&s, p, 4);
            return s >> 16;
        }
        case RefKind::F32: {
            float x;
            std::memcpy(&x, p, 4);
            if (std::isnan(x)) return 0;
            const double v = std::nearbyint(double(x) * 32768);
            return int32_t(std::clamp(v, -32768.0, 32767.0));
        }
    }
    return 0;
}

inline int RefBytes(RefKind kind) { return kind == RefKind::U8 ? 1 : kind == RefKind::S16 ? 2 : kind == RefKind::S24 ? 3 : 4; }

// A sound as the mixer sees it: whole frames, each a left and right value.
struct RefSound {
    std::vector<std::array<int32_t, 2>> Frames;
};

inline RefSound MakeRefSound(RefKind kind, int channels, const Bytes& data) {
    RefSound s;
    const size_t block = size_t(RefBytes(kind) * channels);
    for (size_t at = 0; at + block <= data.size(); at += block) {
        const int32_t l = RefSample(kind, &data[at]);
        const int32_t r = channels == 2 ? RefSample(kind, &data[at + RefBytes(kind)]) : l;
        s.Frames.push_back({l, r});
    }
    return s;
}

// round(65536 * 10^(a / 2000)), 0 at a <= -10000.
inline int64_t RefGain(int a) { return a <= -10000 ? 0 : std::llround(65536 * std::pow(10.0, a / 2000.0)); }

struct RefVoice {
    const RefSound* Sound;
    uint32_t Frequency = 44100;
    bool Looping = false;
    int Volume = 0, Pan = 0;
    uint32_t StartFrame = 0;
    // Output frames [OutputStart, OutputEnd) are the voice's; it is silent outside them.
    size_t OutputStart = 0;
    size_t OutputEnd = SIZE_MAX;
};

// The 64-bit sums of output frames 0..frames-1 of the voices (played from their start frame).
inline std::vector<int64_t> RefSums(const std::vector<RefVoice>& voices, size_t frames) {
    std::vector<int64_t> sum(2 * frames, 0);
    for (const RefVoice& v : voices) {
        const auto& f = v.Sound->Frames;
        const uint64_t n = f.size();
        const int64_t gain[2] = {RefGain(v.Volume + std::min(0, -v.Pan)), RefGain(v.Volume + std::min(0, v.Pan))};
        for (size_t out = v.OutputStart; out < std::min(frames, v.OutputEnd); ++out) {
            const size_t k = out - v.OutputStart;
            const uint64_t num = uint64_t(k) * v.Frequency;
            uint64_t i = v.StartFrame + num / 44100;
            const int64_t r = int64_t(num % 44100);
            if (!v.Looping && i >= n) break;
            i %= n;
            const uint64_t next = i + 1;
            for (int c = 0; c < 2; ++c) {
                const int64_t s0 = f[i][c];
                const int64_t s1 = next < n ? f[next][c] : v.Looping ? f[0][c] : 0;
                const int64_t d = (s1 - s0) * r;
                const int64_t q = d >= 0 ? d / 44100 : -((-d + 44099) / 44100);  // floor
                sum[2 * out + c] += (s0 + q) * gain[c];
            }
        }
    }
    return sum;
}

inline std::vector<int16_t> RefOutput(const std::vector<RefVoice>& voices, size_t frames) {
    std::vector<int64_t> sums = RefSums(voices, frames);
    std::vector<int16_t> out(sums.size());
    for (size_t i = 0; i < sums.size(); ++i) {
        const int64_t v = sums[i] >> 16;
        out[i] = int16_t(std::clamp<int64_t>(v, -32768, 32767));
    }
    return out;
}

// First difference between two sample sequences, for readable failures.
inline ::testing::AssertionResult SameSamples(const std::vector<int16_t>& expected, const std::vector<int16_t>& actual) {
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << actual.size() << " samples, expected " << expected.size();
    for (size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != actual[i])
            return ::testing::AssertionFailure() << "frame " << i / 2 << (i % 2 ? " right" : " left") << ": "
                                                 << actual[i] << ", expected " << expected[i];
    return ::testing::AssertionSuccess();
}

}  // namespace quarn::test
