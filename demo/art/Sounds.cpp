/*
 * Synthesises the demo's five sounds as float stereo buffers at 44.1 kHz and writes each one as a
 * 16-bit PCM WAV file. Tonal sounds are built by Strike, which adds decaying partials from a start
 * time. Loops stay seamless either by wrapping tails round to the start or by choosing frequencies
 * that complete whole cycles, while the drum is generated sample by sample. Save clamps and
 * converts a buffer, and WriteSounds runs each generator and counts the files that fail.
 */
#include "Sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <numbers>
#include <string>
#include <vector>

#include "sound/Streams.h"
#include "sound/Wave.h"
#include "sound/WaveFormat.h"

namespace quarn::demoart {
namespace {

constexpr double kRate = 44100;
constexpr double kTau = 2 * std::numbers::pi;

// Stereo samples in -1..1 before they become 16-bit.
struct Stereo {
    std::vector<float> L, R;
    // The frame count is seconds × 44100, truncated, so 4.8 s gives 211680 frames.
    explicit Stereo(double seconds) : L(size_t(seconds * kRate)), R(L.size()) {}
    size_t Frames() const { return L.size(); }
};

// A struck note: a few partials under an exponential decay, panned. With wrap, a tail that runs
// past the end comes round to the start, so the sound loops without a seam.
void Strike(Stereo& s, double at, double frequency, double gain, double decay, double pan,
            const std::vector<std::pair<double, double>>& partials, bool wrap) {
    // The note lasts six decay times, by which point exp(-6) has fallen to about 0.25 percent.
    const size_t start = size_t(at * kRate), length = size_t(decay * 6 * kRate);
    // This is equal-power panning: pan -1 gives the left side only, and pan 0 gives each side √0.5
    // ≈ 0.707 of the gain.
    const double left = gain * std::sqrt(0.5 * (1 - pan)), right = gain * std::sqrt(0.5 * (1 + pan));
    for (size_t i = 0; i < length; ++i) {
        size_t k = start + i;
        if (k >= s.Frames()) {
            if (!wrap) break;
            // Frames beyond the end come back round to the start; without wrap, the note is cut
            // off there.
            k %= s.Frames();
        }
        const double t = double(i) / kRate;
        // A 4 ms linear attack, 176 frames long, keeps the onset from clicking.
        const double attack = std::min(1.0, t / 0.004);
        double v = 0;
        for (const auto& [ratio, level] : partials) v += level * std::sin(kTau * frequency * ratio * t);
        v *= attack * std::exp(-t / decay);
        s.L[k] += float(v * left);
        s.R[k] += float(v * right);
    }
}

// Eight seconds of an A minor chord; every partial and the slow swell complete whole cycles in
// the loop, so its end meets its start.
Stereo Ambient() {
    Stereo s(8);
    // Each frequency times 8 s is a whole number of cycles; 261.625, for example, gives 2093.
    const double chord[] = {110, 220, 261.625, 329.625, 440};
    for (size_t k = 0; k < s.Frames(); ++k) {
        const double t = double(k) / kRate;
        double l = 0, r = 0;
        for (size_t n = 0; n < std::size(chord); ++n) {
            // The swell period is 8 s for even n and 4 s for odd n, so both complete whole cycles;
            // odd notes lean right and even notes lean left.
            const double swell = 0.6 + 0.4 * std::sin(kTau * t / 8 * double(n % 2 + 1) + double(n));
            const double v = swell * std::sin(kTau * chord[n] * t) / double(std::size(chord));
            l += v * (n % 2 ? 0.8 : 1.0);
            r += v * (n % 2 ? 1.0 : 0.8);
        }
        s.L[k] = float(0.22 * l);
        s.R[k] = float(0.22 * r);
    }
    return s;
}

// A music box: sixteen notes of a pentatonic tune in 4.8 s, looping.
Stereo Melody() {
    Stereo s(4.8);
    const double a4 = 440;
    const int tune[] = {0, 3, 5, 7, 10, 7, 5, 3, 12, 10, 7, 5, 3, 5, 7, 0};
    for (size_t n = 0; n < std::size(tune); ++n) {
        // tune holds semitones above A4, so 12 gives 880 Hz.
        const double f = a4 * std::pow(2.0, tune[n] / 12.0);
        // Notes 0.3 s apart fill exactly 4.8 s, so the later tails wrap round onto the first
        // notes.
        Strike(s, 0.3 * double(n), f, 0.32, 0.35, n % 2 ? 0.3 : -0.3, {{1, 1}, {2, 0.3}, {3.01, 0.12}}, true);
    }
    return s;
}

Stereo Chime() {
    Stereo s(1.6);
    Strike(s, 0, 1046.5, 0.35, 0.3, -0.2, {{1, 1}, {2.76, 0.4}, {5.4, 0.2}}, false);
    Strike(s, 0.12, 1568, 0.3, 0.28, 0.2, {{1, 1}, {2.76, 0.35}}, false);
    return s;
}

Stereo Bell() {
    Stereo s(2.4);
    Strike(s, 0, 392, 0.45, 0.45, 0, {{0.5, 0.5}, {1, 1}, {1.19, 0.4}, {1.56, 0.3}, {2.51, 0.2}}, false);
    return s;
}

// A soft drum: a falling sine with a little noise.
Stereo Drum() {
    Stereo s(0.6);
    uint32_t noise = 12345;
    double phase = 0;
    for (size_t k = 0; k < s.Frames(); ++k) {
        const double t = double(k) / kRate;
        // The phase is accumulated because the frequency glides from 145 Hz at the start down
        // towards 55 Hz.
        phase += kTau * (55 + 90 * std::exp(-t / 0.05)) / kRate;
        noise = noise * 1664525u + 1013904223u;
        // The top 24 bits of the generator state, shifted to -0.5..0.5, make a hiss that decays
        // faster than the tone.
        const double hiss = (double(noise >> 8) / double(1 << 24) - 0.5) * std::exp(-t / 0.02);
        const double v = 0.7 * (std::sin(phase) * std::exp(-t / 0.15) + 0.4 * hiss);
        s.L[k] = s.R[k] = float(v);
    }
    return s;
}

void Save(const std::filesystem::path& path, const Stereo& s) {
    TWave wave;
    const std::vector<uint8_t> format = MakePcmFormat(2, uint32_t(kRate), 16);
    wave.SetFormatSize(int64_t(format.size()));
    std::copy(format.begin(), format.end(), wave.Format());
    // Each frame takes four bytes: two 16-bit channels.
    wave.SetSize(int64_t(s.Frames() * 4));
    uint8_t* p = wave.Data();
    for (size_t k = 0; k < s.Frames(); ++k)
        for (const float v : {s.L[k], s.R[k]}) {
            // Samples are clamped to -1..1 before scaling, then written little-endian, left
            // channel before right.
            const auto sample = int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
            *p++ = uint8_t(sample);
            *p++ = uint8_t(uint16_t(sample) >> 8);
        }
    TFileStream file(path.string(), TFileMode::Create);
    wave.SaveToStream(file);
}

}  // namespace

int WriteSounds(const std::filesystem::path& folder) {
    int failures = 0;
    const std::pair<const char*, Stereo (*)()> sounds[] = {
        {"ambient.wav", Ambient}, {"melody.wav", Melody}, {"chime.wav", Chime}, {"bell.wav", Bell}, {"drum.wav", Drum}};
    for (const auto& [name, make] : sounds) {
        try {
            // Each sound's errors are caught on their own, so one failure still leaves the other
            // files written.
            Save(folder / name, make());
        } catch (const std::exception& e) {
            std::fprintf(stderr, "quarn-demo-art: cannot write %s: %s\n", (folder / name).c_str(), e.what());
            ++failures;
        }
    }
    return failures;
}

}  // namespace quarn::demoart
