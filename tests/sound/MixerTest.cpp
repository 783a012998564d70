// The mixer against its formulas, computed sample by sample in the test: sample formats, mono,
// resampling, volume and pan, clamping, looping, the two-part lock, a streamed ring that waits for
// its refill, and the voices' limits.
#include "sound/Mixer.h"

#include <gtest/gtest.h>

#include <limits>

#include "sound/SoundResult.h"
#include "sound/SoundTestSupport.h"

namespace quarn::test {
namespace {

// MakeVoice gives every voice frequency, pan and volume control. A voice created without these
// flags answers each setter with DSERR_CONTROLUNAVAIL, as VoicesRefuseWhatTheyCannotDo checks.
constexpr uint32_t kCtrlAll = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;

// One sample layout: the format record handed to the mixer, the RefKind the reference reads its
// bytes with, and the channel count that sizes the data and builds the RefSound.
struct FormatCase {
    const char* name;
    Bytes fmt;
    RefKind kind;
    int channels;
};

// Tag 1 is integer PCM and tag 3 is float. The two extensible records carry those values as their
// subformat instead. The 24-bit, 32-bit and float layouts are each brought down to 16-bit values
// by RefSample.
std::vector<FormatCase> Formats(uint32_t rate) {
    return {
        {"8-bit mono", Fmt(1, 1, rate, 8), RefKind::U8, 1},
        {"16-bit stereo", Fmt(1, 2, rate, 16), RefKind::S16, 2},
        {"16-bit mono", Fmt(1, 1, rate, 16), RefKind::S16, 1},
        {"24-bit stereo", Fmt(1, 2, rate, 24), RefKind::S24, 2},
        {"32-bit mono", Fmt(1, 1, rate, 32), RefKind::S32, 1},
        {"float stereo", Fmt(3, 2, rate, 32), RefKind::F32, 2},
        {"extensible 24-bit stereo", ExtensibleFmt(2, rate, 24, 1), RefKind::S24, 2},
        {"extensible float mono", ExtensibleFmt(1, rate, 32, 3), RefKind::F32, 1},
    };
}

// Sample bytes for a format: noise, or for float values around full scale with the odd ones
// (beyond full scale, NaN, infinities) among them.
Bytes SampleBytes(RefKind kind, size_t samples, uint32_t seed) {
    // Here samples counts single-channel samples, not frames. For the integer kinds, noise covers
    // every byte pattern, so no special values are planted.
    if (kind != RefKind::F32) return Noise(samples * RefBytes(kind), seed);
    std::mt19937 gen(seed);
    // The range of ±1.3 puts part of the values beyond full scale, where RefSample clamps them to
    // -32768..32767.
    std::uniform_real_distribution<float> dist(-1.3f, 1.3f);
    Bytes b(samples * 4);
    for (size_t i = 0; i < samples; ++i) {
        float x = dist(gen);
        // The distinct moduli scatter NaN, both infinities and the halfway value over different
        // indices. Where two of them hit the same index, the later assignment wins.
        if (i % 97 == 5) x = std::numeric_limits<float>::quiet_NaN();
        if (i % 101 == 7) x = std::numeric_limits<float>::infinity();
        if (i % 103 == 9) x = -std::numeric_limits<float>::infinity();
        if (i % 89 == 3) x = 0.5f / 32768;  // exactly halfway: rounds to even
        std::memcpy(&b[4 * i], &x, 4);
    }
    return b;
}

// Copies bytes into a voice through a lock of the whole buffer.
void Fill(MixerVoice& voice, const Bytes& data) {
    uint8_t *p1, *p2;
    uint32_t l1, l2;
    // A lock from offset 0 over the whole buffer does not wrap (LockSplitsAtTheBufferEnd sees l2
    // == 0), so only the first part is copied.
    ASSERT_EQ(voice.Lock(0, uint32_t(data.size()), &p1, &l1, &p2, &l2), DS_OK);
    std::memcpy(p1, data.data(), l1);
    ASSERT_EQ(voice.Unlock(p1, l1, p2, l2), DS_OK);
}

// EXPECT_EQ is used because ASSERT_* only works in functions returning void. The returned pointer
// is whatever CreateVoice left in it.
std::unique_ptr<MixerVoice> MakeVoice(TMixer& mixer, const Bytes& fmt, uint32_t bytes, bool streamed = false) {
    VoiceDesc desc;
    desc.Flags = kCtrlAll;
    desc.BufferBytes = bytes;
    desc.Format = fmt.data();
    desc.FormatSize = fmt.size();
    desc.Streamed = streamed;
    std::unique_ptr<MixerVoice> voice;
    EXPECT_EQ(mixer.CreateVoice(desc, voice), DS_OK);
    return voice;
}

// Renders in uneven pieces, so that the chunk edges inside the mixer fall anywhere.
std::vector<int16_t> Render(TMixer& mixer, size_t frames) {
    std::vector<int16_t> out(2 * frames);
    size_t done = 0;
    // The pieces add up to 2532 frames, and min trims them to what is left. For 20 frames they
    // become 1, 7, 12 and 0.
    for (size_t piece : {size_t(1), size_t(7), size_t(1024), size_t(1500)}) {
        const size_t n = std::min(piece, frames - done);
        mixer.Render(out.data() + 2 * done, uint32_t(n));
        done += n;
    }
    // This renders the rest past the fixed pieces: 568 frames for 3100, or a zero-frame call when
    // the pieces already covered everything.
    mixer.Render(out.data() + 2 * done, uint32_t(frames - done));
    return out;
}

TEST(Mixer, EveryFormatRateVolumeAndPanMatchesTheFormulas) {
    // Each pair is volume and pan in the units RefGain takes, where gain is 10^(a/2000). -10000
    // silences a voice, and pan -10000 zeroes the right gain (0 + min(0, -10000)).
    const std::pair<int, int> levels[] = {{0, 0}, {-600, 0}, {-1500, 2500}, {0, -10000}, {-300, 9000}, {-10000, 0}};
    int which = 0;
    constexpr uint32_t kFrames = 1000;
    // 100 and 200000 are the extremes SetFrequency accepts; 99 and 200001 are refused. 30001 gives
    // a step against 44100 with no short repeat.
    for (uint32_t rate : {44100u, 22050u, 48000u, 30001u, 100u, 200000u}) {
        for (const FormatCase& f : Formats(rate)) {
            for (bool looping : {false, true}) {
                // `which` advances on every case. With 16 cases per rate and 6 pairs, each rate
                // starts the rotation 4 pairs further on.
                const auto [volume, pan] = levels[which++ % std::size(levels)];
                SCOPED_TRACE(std::string(f.name) + " at " + std::to_string(rate) + " Hz" + (looping ? ", looping" : "") +
                             ", volume " + std::to_string(volume) + ", pan " + std::to_string(pan));
                // Because `which` has already been increased, rate + which gives each case its own
                // noise.
                const Bytes data = SampleBytes(f.kind, kFrames * f.channels, rate + which);
                TMixer mixer;
                // The buffer is exactly the data, 1000 frames, so a non-looping voice runs out
                // after source frame 999.
                auto voice = MakeVoice(mixer, f.fmt, uint32_t(data.size()));
                Fill(*voice, data);
                ASSERT_EQ(voice->SetVolume(volume), DS_OK);
                ASSERT_EQ(voice->SetPan(pan), DS_OK);
                ASSERT_EQ(voice->Play(looping), DS_OK);

                const RefSound sound = MakeRefSound(f.kind, f.channels, data);
                RefVoice ref{&sound, rate, looping, volume, pan};
                // 2500 output frames step the source by rate/44100 each. At 22050 Hz that would
                // read 1250 frames, past the sound's end. At 100 Hz it reads fewer than 6.
                EXPECT_TRUE(SameSamples(RefOutput({ref}, 2500), Render(mixer, 2500)));
                uint32_t status = 0;
                voice->GetStatus(&status);
                // A one-shot voice has ended once 2500 * rate >= 1000 * 44100, that is rate >=
                // 17640. At 22050: 55,125,000 >= 44,100,000, so it has ended and the status is 0.
                // At 100 Hz it is still playing.
                const bool ended = !looping && uint64_t(2500) * rate >= uint64_t(kFrames) * 44100;
                EXPECT_EQ(status, ended ? 0u : DSBSTATUS_PLAYING | (looping ? DSBSTATUS_LOOPING : 0u));
            }
        }
    }
}

// At 44100 Hz the remainder r is always 0, and volume 0 gives gain 65536, so (s * 65536) >> 16 is
// s again and the bytes pass through unchanged.
TEST(Mixer, AtItsOwnRateAndFullVolumeA16BitStereoSoundComesOutSampleForSample) {
    const Bytes data = Noise(4 * 3000, 1);
    TMixer mixer;
    auto voice = MakeVoice(mixer, Fmt(1, 2, 44100, 16), uint32_t(data.size()));
    Fill(*voice, data);
    voice->Play(false);
    const std::vector<int16_t> out = Render(mixer, 3100);
    // The expected vector starts zeroed, so the 100 frames after the one-shot sound ends must be
    // silence.
    std::vector<int16_t> expected(2 * 3100, 0);
    std::memcpy(expected.data(), data.data(), data.size());
    EXPECT_TRUE(SameSamples(expected, out));
}

// Three full-scale noise voices looping at different rates, with volumes 0, -150 and -300, add up
// beyond the 16-bit range.
TEST(Mixer, VoicesAddUpAndClampAtFullScale) {
    const Bytes fmt = Fmt(1, 2, 44100, 16);
    TMixer mixer;
    std::vector<std::unique_ptr<MixerVoice>> voices;
    std::vector<Bytes> data;
    std::vector<RefSound> sounds;
    for (uint32_t i = 0; i < 3; ++i) {
        data.push_back(Noise(4 * 800, 10 + i));
        voices.push_back(MakeVoice(mixer, fmt, uint32_t(data.back().size())));
        Fill(*voices.back(), data.back());
    }
    // The refs keep &sounds[i]. Reserving first means push_back never reallocates and moves those
    // sounds.
    sounds.reserve(3);
    std::vector<RefVoice> refs;
    const int rates[] = {44100, 32000, 61000};
    for (uint32_t i = 0; i < 3; ++i) {
        sounds.push_back(MakeRefSound(RefKind::S16, 2, data[i]));
        voices[i]->SetFrequency(rates[i]);
        voices[i]->SetVolume(-int(i) * 150);
        voices[i]->Play(true);
        refs.push_back({&sounds[i], uint32_t(rates[i]), true, -int(i) * 150, 0});
    }
    const std::vector<int16_t> out = Render(mixer, 4000);
    EXPECT_TRUE(SameSamples(RefOutput(refs, 4000), out));
    // The case is only worth its name when some sums did leave the 16-bit range.
    const std::vector<int64_t> sums = RefSums(refs, 4000);
    // s >> 16 is the scaled sum before clamping. Each end must be crossed in more than 100 of the
    // 8000 values, so both clamps take part.
    EXPECT_GT(std::count_if(sums.begin(), sums.end(), [](int64_t s) { return (s >> 16) > 32767; }), 100);
    EXPECT_GT(std::count_if(sums.begin(), sums.end(), [](int64_t s) { return (s >> 16) < -32768; }), 100);
}

TEST(Mixer, LockSplitsAtTheBufferEnd) {
    const Bytes fmt = Fmt(1, 1, 44100, 8);
    TMixer mixer;
    // An 8-bit mono buffer of 100 bytes, which is 100 frames.
    auto voice = MakeVoice(mixer, fmt, 100);
    uint8_t *p1, *p2;
    uint32_t l1, l2;
    // 20 bytes from offset 90 wrap around: 10 to the end, then 10 from the start. p1 - p2 == 90
    // shows that p2 is the buffer start.
    ASSERT_EQ(voice->Lock(90, 20, &p1, &l1, &p2, &l2), DS_OK);
    EXPECT_EQ(l1, 10u);
    EXPECT_EQ(l2, 10u);
    EXPECT_EQ(p1 - p2, 90);
    // Bytes 90..99 get 200..209, and bytes 0..9 get 100..109.
    for (uint32_t i = 0; i < 10; ++i) p1[i] = uint8_t(200 + i), p2[i] = uint8_t(100 + i);
    ASSERT_EQ(voice->Unlock(p1, l1, p2, l2), DS_OK);
    ASSERT_EQ(voice->Lock(0, 100, &p1, &l1, &p2, &l2), DS_OK);
    EXPECT_EQ(l1, 100u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(l2, 0u);
    // Refused locks: an offset equal to the buffer size, a size larger than the buffer, and a size
    // of zero.
    for (auto [offset, size] : {std::pair{100u, 1u}, {0u, 101u}, {0u, 0u}})
        EXPECT_EQ(voice->Lock(offset, size, &p1, &l1, &p2, &l2), DSERR_INVALIDPARAM) << offset << " " << size;

    // Played from 90 around the end: the second part's bytes follow the first part's.
    voice->SetCurrentPosition(90);
    voice->Play(true);
    const std::vector<int16_t> out = Render(mixer, 20);
    // An 8-bit sample b comes out as (b - 128) * 256 on both channels. At k = 0 that is (200 -
    // 128) * 256 = 18432. At k = 10 playback has wrapped to byte 0, giving (100 - 128) * 256 =
    // -7168.
    for (int k = 0; k < 20; ++k) EXPECT_EQ(out[2 * k], (k < 10 ? 200 + k - 128 : 100 + k - 10 - 128) * 256) << k;
}

TEST(Mixer, AStreamedRingHoldsOnSilenceUntilItsRefillAndResumes) {
    const Bytes fmt = Fmt(1, 1, 44100, 16);
    const Bytes data = Noise(2 * 400, 3);  // the whole sound, written in two refills
    TMixer mixer;
    auto voice = MakeVoice(mixer, fmt, 2 * 100, /*streamed=*/true);  // a ring of 100 frames
    // Unlike Fill, this writer copies both parts of the lock, so a write that wraps around the
    // ring end stays whole.
    auto write = [&](uint32_t offset, const uint8_t* src, uint32_t bytes) {
        uint8_t *p1, *p2;
        uint32_t l1, l2;
        ASSERT_EQ(voice->Lock(offset, bytes, &p1, &l1, &p2, &l2), DS_OK);
        std::memcpy(p1, src, l1);
        if (p2) std::memcpy(p2, src + l1, l2);
        voice->Unlock(p1, l1, p2, l2);
    };
    write(0, data.data(), 200);  // frames 0..99
    voice->Play(true);
    EXPECT_FALSE(voice->Starved());
    // After the 100 written frames the ring does not replay stale bytes. Frames 100..159 come out
    // silent.
    std::vector<int16_t> out = Render(mixer, 160);  // 100 frames, then it holds
    EXPECT_TRUE(voice->Starved());
    uint32_t cursor = 0;
    voice->GetCurrentPosition(&cursor);
    EXPECT_EQ(cursor, 0u);  // back at the ring's start, where the refill will come
    write(0, data.data() + 200, 200);  // frames 100..199, the whole ring
    const std::vector<int16_t> more = Render(mixer, 150);
    out.insert(out.end(), more.begin(), more.end());

    // 310 frames: 160 from the first render and 150 from the second. The refill plays at output
    // 160..259, and frames 260..309 are silence once the ring runs dry again.
    std::vector<int16_t> expected(2 * 310, 0);
    // Mono goes to both channels, and each 16-bit value is built from its little-endian byte pair.
    for (int k = 0; k < 100; ++k) expected[2 * k] = expected[2 * k + 1] = int16_t(data[2 * k] | data[2 * k + 1] << 8);
    for (int k = 0; k < 100; ++k)
        expected[2 * (160 + k)] = expected[2 * (160 + k) + 1] = int16_t(data[200 + 2 * k] | data[201 + 2 * k] << 8);
    EXPECT_TRUE(SameSamples(expected, out));
}

TEST(Mixer, AStreamedRingWaitsForTheFrameItInterpolatesTowards) {
    const Bytes fmt = Fmt(1, 1, 44100, 16);
    TMixer mixer;
    // A ring of 8 frames of 16-bit mono. At half rate, output k reads frame k/2 with r = 22050 on
    // odd k. For k = 1: 1000 + (2000 - 1000) * 22050 / 44100 = 1500.
    auto voice = MakeVoice(mixer, fmt, 2 * 8, true);
    voice->SetFrequency(22050);
    uint8_t *p1, *p2;
    uint32_t l1, l2;
    // Only 6 bytes are written, frames 0..2 of the 8.
    ASSERT_EQ(voice->Lock(0, 6, &p1, &l1, &p2, &l2), DS_OK);  // frames 0..2
    const int16_t values[3] = {1000, 2000, 3000};
    std::memcpy(p1, values, 6);
    voice->Unlock(p1, l1, p2, l2);
    voice->Play(true);
    const std::vector<int16_t> out = Render(mixer, 8);
    // Half steps: frame 2 with r > 0 would need frame 3, which is not there yet.
    const int16_t expected[8] = {1000, 1500, 2000, 2500, 3000, 0, 0, 0};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(out[2 * k], expected[k]) << k;
}

TEST(Mixer, VoicesRefuseWhatTheyCannotDo) {
    TMixer mixer;
    const Bytes fmt = Fmt(1, 2, 44100, 16);
    std::unique_ptr<MixerVoice> voice;
    VoiceDesc desc;
    desc.Format = fmt.data();
    desc.FormatSize = fmt.size();
    // 3 bytes is less than one 4-byte frame of 16-bit stereo.
    desc.BufferBytes = 3;
    EXPECT_EQ(mixer.CreateVoice(desc, voice), DSERR_INVALIDPARAM);
    desc.BufferBytes = DSBSIZE_MAX + 1;
    EXPECT_EQ(mixer.CreateVoice(desc, voice), DSERR_INVALIDPARAM);
    // Tag 2 with 4 bits and a block of 256 is a compressed format. It is refused with
    // DSERR_BADFORMAT, and the pointer stays null.
    const Bytes adpcm = Fmt(2, 1, 22050, 4, 256);
    desc.Format = adpcm.data();
    desc.BufferBytes = 1024;
    EXPECT_EQ(mixer.CreateVoice(desc, voice), DSERR_BADFORMAT);
    EXPECT_EQ(voice, nullptr);

    // Without the control flags, frequency, pan and volume stay as they are.
    desc.Format = fmt.data();
    // desc.Flags was never set, so this voice has none of the control flags.
    ASSERT_EQ(mixer.CreateVoice(desc, voice), DS_OK);
    EXPECT_EQ(voice->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(voice->SetPan(100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(voice->SetFrequency(22050), DSERR_CONTROLUNAVAIL);

    auto controlled = MakeVoice(mixer, fmt, 1024);
    // Frequencies from 100 to 200000 are accepted.
    EXPECT_EQ(controlled->SetFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(controlled->SetFrequency(200001), DSERR_INVALIDPARAM);
    EXPECT_EQ(controlled->SetFrequency(12345), DS_OK);
    // DSBFREQUENCY_ORIGINAL replaces 12345 with the format's own 44100, which GetFrequency then
    // reports.
    EXPECT_EQ(controlled->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    uint32_t frequency = 0;
    controlled->GetFrequency(&frequency);
    EXPECT_EQ(frequency, 44100u);
    // Volume must lie in -10000..0 and pan in -10000..10000. Position 1024 equals the buffer size,
    // so it is past the last byte.
    EXPECT_EQ(controlled->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(controlled->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(controlled->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(controlled->SetCurrentPosition(1024), DSERR_INVALIDPARAM);
    // Only the two voices that were created count; the refused creations add nothing. Destroying a
    // voice removes it.
    EXPECT_EQ(mixer.VoiceCount(), 2u);
    voice.reset();
    EXPECT_EQ(mixer.VoiceCount(), 1u);
}

TEST(Mixer, ADuplicatePlaysTheSameMemoryWithItsOwnCursor) {
    const Bytes fmt = Fmt(1, 1, 44100, 16);
    const Bytes data = Noise(2 * 50, 4);
    TMixer mixer;
    auto voice = MakeVoice(mixer, fmt, uint32_t(data.size()));
    Fill(*voice, data);
    voice->SetVolume(-2000);
    std::unique_ptr<MixerVoice> copy;
    ASSERT_EQ(mixer.DuplicateVoice(*voice, copy), DS_OK);
    int32_t volume = 0;
    // The duplicate starts with the original's volume.
    copy->GetVolume(&volume);
    EXPECT_EQ(volume, -2000);
    voice.reset();  // the memory lives on in the duplicate
    copy->SetVolume(0);
    // The position is in bytes: 20 bytes is frame 10 of 16-bit mono, which matches StartFrame 10
    // in the reference voice.
    copy->SetCurrentPosition(2 * 10);
    copy->Play(false);
    const std::vector<int16_t> out = Render(mixer, 40);
    const RefSound sound = MakeRefSound(RefKind::S16, 1, data);
    EXPECT_TRUE(SameSamples(RefOutput({{&sound, 44100, false, 0, 0, 10}}, 40), out));
}

}  // namespace
}  // namespace quarn::test
