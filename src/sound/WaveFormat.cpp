/*
 * Reads the wave format record, builds plain PCM records and decides whether the mixer can play a
 * record. ReadWaveFormat takes the little-endian fields at their fixed offsets, leaving 0 for any
 * field the record is too short to hold. CheckWaveFormat relies on it: it maps the format tag to a
 * SampleKind, using EffectiveTag to see through the extensible record, then checks the channel
 * count, block size and rate, and fills the layout only when all of these pass. MakePcmFormat
 * writes the fields in the same order ReadWaveFormat reads them.
 */
#include "sound/WaveFormat.h"

#include <cmath>
#include <cstring>

#include "platform/LittleEndian.h"

namespace quarn {
namespace {

constexpr uint16_t kTagPcm = 1;
constexpr uint16_t kTagFloat = 3;
constexpr uint16_t kTagExtensible = 0xFFFE;
constexpr size_t kExtensibleSize = 40;
// The subformat GUID after its first field (the format tag as a 32-bit number).
constexpr uint8_t kGuidTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

using le::Get16;
using le::Get32;

// The plain tag a record stands for: the extensible record's subformat, or 0 when it names none.
uint16_t EffectiveTag(const uint8_t* record, size_t size, uint16_t tag) {
    if (tag != kTagExtensible) return tag;
    // An extensible record needs all 40 bytes, and its cbSize at offset 16 must be at least 22 (40
    // - 18); otherwise it names no subformat.
    if (size < kExtensibleSize || Get16(record + 16) < kExtensibleSize - 18) return 0;
    const uint8_t* guid = record + 24;
    // The subformat GUID starts at offset 24. Its first 32-bit field must have a zero upper half,
    // and its remaining 12 bytes must equal kGuidTail.
    if (Get16(guid + 2) != 0 || std::memcmp(guid + 4, kGuidTail, sizeof kGuidTail) != 0) return 0;
    // The lower 16 bits are the plain tag, so a subformat field of 1 is handled as PCM.
    return Get16(guid);
}

}  // namespace

WaveFormatFields ReadWaveFormat(const uint8_t* record, size_t size) {
    WaveFormatFields f;
    if (!record) return f;
    if (size >= 2) f.FormatTag = Get16(record);
    if (size >= 4) f.Channels = Get16(record + 2);
    if (size >= 8) f.SamplesPerSec = Get32(record + 4);
    if (size >= 12) f.AvgBytesPerSec = Get32(record + 8);
    if (size >= 14) f.BlockAlign = Get16(record + 12);
    if (size >= 16) f.BitsPerSample = Get16(record + 14);
    return f;
}

std::vector<uint8_t> MakePcmFormat(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample) {
    // Rounded rather than truncated: 12 bits mono is 1.5 bytes, which gives 2; 16 bits stereo
    // gives 4.
    const uint16_t block = uint16_t(std::lround(bitsPerSample / 8.0 * channels));
    // For example, 4 x 44100 = 176400 bytes per second.
    const uint32_t avg = block * samplesPerSec;
    // Zero-filled, so cbSize at offset 16 stays 0.
    std::vector<uint8_t> r(18, 0);
    le::Put16(&r[0], kTagPcm), le::Put16(&r[2], channels), le::Put32(&r[4], samplesPerSec), le::Put32(&r[8], avg);
    le::Put16(&r[12], block), le::Put16(&r[14], bitsPerSample);
    return r;
}

FormatCheck CheckWaveFormat(const uint8_t* record, size_t size, PcmLayout* layout) {
    if (!record || size < 16) return FormatCheck::Invalid;
    const WaveFormatFields f = ReadWaveFormat(record, size);
    if (f.Channels == 0 || f.SamplesPerSec == 0 || f.BitsPerSample == 0 || f.BlockAlign == 0)
        return FormatCheck::Invalid;

    PcmLayout l;
    // An extensible record without a recognised subformat yields 0 and reaches the default case.
    switch (EffectiveTag(record, size, f.FormatTag)) {
        case kTagPcm:
            switch (f.BitsPerSample) {
                case 8: l.Kind = SampleKind::U8; break;
                case 16: l.Kind = SampleKind::S16; break;
                case 24: l.Kind = SampleKind::S24; break;
                case 32: l.Kind = SampleKind::S32; break;
                default: return FormatCheck::Unsupported;
            }
            break;
        case kTagFloat:
            if (f.BitsPerSample != 32) return FormatCheck::Unsupported;
            l.Kind = SampleKind::F32;
            break;
        default:
            return FormatCheck::Unsupported;
    }
    // BitsPerSample is a multiple of 8 by now; 16-bit stereo needs a BlockAlign of exactly 4.
    if (f.Channels > 2 || f.BlockAlign != f.Channels * (f.BitsPerSample / 8)) return FormatCheck::Unsupported;
    if (f.SamplesPerSec < kMinSampleRate || f.SamplesPerSec > kMaxSampleRate) return FormatCheck::Unsupported;
    l.Channels = f.Channels;
    l.Rate = f.SamplesPerSec;
    l.BlockAlign = f.BlockAlign;
    // Every earlier return leaves *layout untouched.
    if (layout) *layout = l;
    return FormatCheck::Ok;
}

}  // namespace quarn
