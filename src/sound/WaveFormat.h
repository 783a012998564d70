#pragma once
// The wave format record (the "fmt " chunk, stored as the file holds it) and what the mixer can
// play of it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarn {

// Readers of the record's fields (little-endian, at their fixed offsets). A record shorter than a
// field reads that field as 0.
struct WaveFormatFields {
    uint16_t FormatTag = 0;
    uint16_t Channels = 0;
    uint32_t SamplesPerSec = 0;
    uint32_t AvgBytesPerSec = 0;
    uint16_t BlockAlign = 0;
    uint16_t BitsPerSample = 0;
};
WaveFormatFields ReadWaveFormat(const uint8_t* record, size_t size);

// The record of plain PCM (18 bytes, cbSize 0); the block size is bits / 8 x channels rounded.
std::vector<uint8_t> MakePcmFormat(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample);

enum class SampleKind : uint8_t { U8, S16, S24, S32, F32 };

// What the mixer needs to read one frame.
struct PcmLayout {
    SampleKind Kind = SampleKind::S16;
    uint16_t Channels = 0;     // 1 or 2
    uint32_t Rate = 0;         // 100 .. 200000
    uint16_t BlockAlign = 0;   // Channels x bytes per sample
};

enum class FormatCheck {
    Ok,
    Invalid,      // no record, shorter than 16 bytes, or 0 channels, rate, bits or block size
    Unsupported,  // a layout the mixer does not play (compressed, more than two channels, ...)
};

inline constexpr uint32_t kMinSampleRate = 100;
inline constexpr uint32_t kMaxSampleRate = 200000;

// Checks a record. Playable: PCM of 8, 16, 24 or 32 bits, 32-bit float, and the extensible record
// with a PCM or float subformat; one or two channels; a rate in 100..200000; a block size of
// exactly channels x bytes per sample. On Ok, layout (when given) is filled.
FormatCheck CheckWaveFormat(const uint8_t* record, size_t size, PcmLayout* layout = nullptr);

}  // namespace quarn
