#pragma once
// The mixer: every sound buffer's voice summed into the device's 44100 Hz stereo 16-bit output.
//
// Threads: Render runs on the device's thread (SDL's audio thread, or the main thread for the
// headless device) and holds the mixer's one mutex for the whole call. The main thread takes the
// same mutex only for short bookkeeping (start, stop, cursor, volume, publishing a refill); it
// writes sample bytes into a buffer without it, and the mixer never reads bytes being written
// (a streamed ring is only read up to its last published refill). Render allocates nothing and
// touches no file.
//
// Arithmetic (integers only, so the output is the same on every machine), per output frame:
//  - each sample becomes a 16-bit value: 8-bit (u - 128) * 256, 16-bit as it is, 24-bit s >> 8,
//    32-bit s >> 16, float nearbyint(x * 32768) clamped to -32768..32767 (NaN gives 0); a mono
//    sound feeds both channels;
//  - a voice at frequency f reads, for its k-th output frame since play or a position change,
//    num = k * f, i = num div 44100, r = num mod 44100, and gives
//    s[i] + floor((s[i+1] - s[i]) * r / 44100); s[i+1] wraps in a looping buffer and is 0 past
//    the end of a non-looping one; at 44100 Hz this is an exact copy;
//  - each channel is scaled by its gain round(65536 * 10^(a / 2000)), where a = volume +
//    min(0, -pan) on the left and volume + min(0, pan) on the right (0 when a <= -10000);
//  - the products are summed in 64 bits and the output is clamp(sum >> 16) to -32768..32767.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/AudioDevice.h"
#include "sound/WaveFormat.h"

namespace quarn {

class TMixer;

// round(65536 * 10^(a / 2000)), 0 at and below -10000: the gain of a volume (plus pan) in
// hundredths of a decibel, for the voices and the pull sources alike.
int64_t MixerGain(int32_t a);

// A sound that the mixer pulls from instead of reading a buffer: music and a video's sound track,
// decoded ahead by their players.
//  1. Attached and detached on the main thread; DetachSource returns after any mix using it.
//  2. MixInto runs on the device's thread under the mixer's mutex, in every mix: it adds frames
//     stereo frames, each sample times its own 16.16 gain, into acc (2 * frames sums). It must not
//     allocate, block or touch a file; what it shares with the main thread it guards with the
//     mixer's mutex (TMixer::Lock).
//  3. Prepare runs on the main thread outside the mutex, in a recorded run, right before a mix of
//     frames frames: the source makes those frames ready (or knows its end), so that the output
//     does not depend on a decoding thread's timing.
class MixerSource {
public:
    virtual ~MixerSource() = default;
    virtual void MixInto(int64_t* acc, uint32_t frames) = 0;
    virtual void Prepare(uint32_t frames) = 0;
};

// What a new voice is made from.
struct VoiceDesc {
    uint32_t Flags = 0;          // DSBCAPS_CTRL* bits: which of frequency, pan and volume may change
    uint32_t BufferBytes = 0;    // DSBSIZE_MIN .. DSBSIZE_MAX
    const uint8_t* Format = nullptr;
    size_t FormatSize = 0;
    // A ring that a player refills behind the play cursor: the voice never plays a byte that has
    // not been published by Unlock since it was last played; it holds (silent) until it is.
    bool Streamed = false;
};

// One sound buffer of the mixer (the old device's buffer interface): its sample memory (shared by
// duplicates), play cursor, looping, volume, pan and frequency. Made and used on the main thread;
// every call returns a result code of SoundResult.h.
class MixerVoice {
public:
    ~MixerVoice();
    MixerVoice(const MixerVoice&) = delete;
    MixerVoice& operator=(const MixerVoice&) = delete;

    // Gives the locked region [offset, offset + size) of the buffer, split in two at the buffer's
    // end (ptr2 null and len2 0 when it does not wrap).
    int32_t Lock(uint32_t offset, uint32_t size, uint8_t** ptr1, uint32_t* len1, uint8_t** ptr2, uint32_t* len2);
    // Publishes what was written into a locked region.
    int32_t Unlock(uint8_t* ptr1, uint32_t len1, uint8_t* ptr2, uint32_t len2);
    int32_t Play(bool loop);
    int32_t Stop();
    int32_t GetStatus(uint32_t* status) const;
    int32_t GetCurrentPosition(uint32_t* play) const;
    int32_t SetCurrentPosition(uint32_t position);
    int32_t GetFrequency(uint32_t* frequency) const;
    int32_t SetFrequency(uint32_t frequency);  // 0 = the format's own rate
    int32_t GetVolume(int32_t* volume) const;
    int32_t SetVolume(int32_t volume);
    int32_t GetPan(int32_t* pan) const;
    int32_t SetPan(int32_t pan);

    uint32_t Flags() const { return flags_; }
    uint32_t BufferBytes() const { return bytes_; }
    const std::vector<uint8_t>& FormatRecord() const { return format_; }
    const PcmLayout& Layout() const { return layout_; }
    // A streamed voice that has played everything published and holds.
    bool Starved() const;

private:
    friend class TMixer;
    MixerVoice(TMixer& mixer, const VoiceDesc& desc, const PcmLayout& layout,
               std::shared_ptr<std::vector<uint8_t>> memory);

    void MixInto(int64_t* acc, uint32_t frames);
    template <SampleKind K>
    void MixKind(int64_t* acc, uint32_t frames, bool resample);
    template <SampleKind K, int C, bool Resample>
    void Mix(int64_t* acc, uint32_t frames);
    void UpdateGains();

    TMixer& mixer_;
    std::shared_ptr<std::vector<uint8_t>> memory_;
    std::vector<uint8_t> format_;
    PcmLayout layout_;
    uint32_t flags_;
    uint32_t bytes_;
    uint32_t frames_;  // whole frames in the buffer
    bool streamed_;

    // Under the mixer's mutex.
    bool playing_ = false;
    bool looping_ = false;
    uint32_t frame_ = 0;  // the frame the cursor stands on
    uint32_t rem_ = 0;    // the resampling remainder r, 0..44099
    uint32_t frequency_;
    uint32_t stepInt_ = 1, stepFrac_ = 0;  // frequency div / mod 44100
    int32_t volume_ = 0, pan_ = 0;
    int64_t gainLeft_ = 65536, gainRight_ = 65536;
    uint32_t fresh_ = 0;  // streamed: published bytes ahead of the cursor not yet played
};

class TMixer final : public AudioSource {
public:
    TMixer();
    ~TMixer() override;
    TMixer(const TMixer&) = delete;
    TMixer& operator=(const TMixer&) = delete;

    void Render(int16_t* out, uint32_t frames) override;

    // A new voice, stopped, at position 0, volume 0, pan 0, the format's own frequency, silent
    // memory. DSERR_INVALIDPARAM for a size out of range or one holding no whole frame, or no
    // format; DSERR_BADFORMAT for a format the mixer does not play.
    int32_t CreateVoice(const VoiceDesc& desc, std::unique_ptr<MixerVoice>& voice);
    // A voice on the same sample memory, with its own cursor and settings (stopped, position 0).
    int32_t DuplicateVoice(const MixerVoice& source, std::unique_ptr<MixerVoice>& voice);

    size_t VoiceCount() const;

    // Pull sources, mixed after the voices (see MixerSource).
    void AttachSource(MixerSource& source);
    void DetachSource(MixerSource& source);
    // Main thread, recorded runs, right before the device pulls frames frames: every source's Prepare.
    void PrepareSources(uint32_t frames);
    // The mixer's mutex, for a source's bookkeeping shared with its MixInto.
    std::unique_lock<std::mutex> Lock() const { return std::unique_lock<std::mutex>(mutex_); }

    static constexpr uint32_t kChunkFrames = 1024;

private:
    friend class MixerVoice;
    void Attach(MixerVoice* voice);
    void Detach(MixerVoice* voice);

    mutable std::mutex mutex_;
    std::vector<MixerVoice*> voices_;
    std::vector<MixerSource*> sources_;  // changed on the main thread only, under the mutex
    std::array<int64_t, 2 * kChunkFrames> acc_{};
};

}  // namespace quarn
