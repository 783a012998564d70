/*
 * A software mixer renders interleaved stereo 16-bit output from voices that hold PCM memory of
 * several sample kinds. Each voice decodes its frames to 16-bit range and moves through them by an
 * integer step plus a fraction of kAudioRate, interpolating linearly when resampling. It scales
 * samples by 16.16 fixed-point gains and adds them into a 64-bit accumulator, which Render clamps
 * to the output. TMixer's single mutex guards the voice list and every voice's playing state: the
 * voice setters take it, and Render holds it for the whole mix, so Mix itself takes no lock. A
 * streamed voice counts in fresh_ the bytes written through Unlock ahead of its cursor, and mixing
 * pauses when no fresh frame remains.
 */
#include "sound/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/LittleEndian.h"
#include "sound/SoundResult.h"

namespace quarn {
namespace {

using Guard = std::lock_guard<std::mutex>;

template <SampleKind K>
int32_t Sample(const uint8_t* p) {
    if constexpr (K == SampleKind::U8) {
        // Unsigned 8-bit centres on 128; the scaling puts it in 16-bit range, so 0 becomes -32768
        // and 255 becomes 32512.
        return (int32_t(p[0]) - 128) * 256;
    } else if constexpr (K == SampleKind::S16) {
        return int16_t(le::Get16(p));
    } else if constexpr (K == SampleKind::S24) {
        // Shifting left by 8 puts the sign bit of the 24-bit value in bit 31, so the arithmetic
        // right shift sign-extends it.
        return int32_t(le::Get24(p) << 8) >> 16;  // the 24-bit value shifted right by 8
    } else if constexpr (K == SampleKind::S32) {
        return int32_t(le::Get32(p)) >> 16;
    } else {
        float x;
        std::memcpy(&x, p, 4);
        // NaN becomes silence; other values scale by 32768 and are saturated, so 1.0 gives 32767.
        if (std::isnan(x)) return 0;
        const double v = std::nearbyint(double(x) * 32768.0);
        return v >= 32767.0 ? 32767 : v <= -32768.0 ? -32768 : int32_t(v);
    }
}

// a + floor((b - a) * r / 44100)
int32_t Interpolate(int32_t a, int32_t b, uint32_t r) {
    const int64_t d = int64_t(b - a) * r;
    // The remainder check turns truncating division into floor: a=0, b=-1, r=22050 gives d=-22050,
    // q=0, remainder negative, q=-1, result -1.
    int64_t q = d / kAudioRate;
    if (d % int64_t(kAudioRate) < 0) --q;
    return a + int32_t(q);
}

int16_t Clamp16(int64_t sum) {
    // Gains are 16.16 fixed point, so the sum is shifted back by 16 before being saturated to 16
    // bits.
    const int64_t v = sum >> 16;
    return int16_t(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

}  // namespace

int64_t MixerGain(int32_t a) {
    // The volume is in hundredths of a decibel, so the factor is 10^(a/2000): a=0 gives 65536,
    // a=-600 about 32846, and the minimum or below gives exact silence.
    if (a <= DSBVOLUME_MIN) return 0;
    return std::lround(65536.0 * std::pow(10.0, a / 2000.0));
}

// ---- MixerVoice

MixerVoice::MixerVoice(TMixer& mixer, const VoiceDesc& desc, const PcmLayout& layout,
                       std::shared_ptr<std::vector<uint8_t>> memory)
    : mixer_(mixer),
      memory_(std::move(memory)),
      format_(desc.Format, desc.Format + desc.FormatSize),
      layout_(layout),
      flags_(desc.Flags),
      bytes_(desc.BufferBytes),
      frames_(desc.BufferBytes / layout.BlockAlign),
      streamed_(desc.Streamed),
      frequency_(layout.Rate) {
    // The frequency is split into whole frames per output frame and a remainder in 1/kAudioRate
    // units: 22050 Hz gives 0 and 22050.
    stepInt_ = frequency_ / kAudioRate;
    stepFrac_ = frequency_ % kAudioRate;
    // Once attached, the voice is in Render's list, which is why the destructor must detach it
    // before its memory goes.
    mixer_.Attach(this);
}

MixerVoice::~MixerVoice() { mixer_.Detach(this); }

int32_t MixerVoice::Lock(uint32_t offset, uint32_t size, uint8_t** ptr1, uint32_t* len1, uint8_t** ptr2,
                         uint32_t* len2) {
    // A request larger than the ring, starting outside it, or empty is refused.
    if (!ptr1 || !len1 || offset >= bytes_ || size == 0 || size > bytes_) return DSERR_INVALIDPARAM;
    uint8_t* base = memory_->data();
    // A request that runs past the end wraps to the start: with 8000 bytes, offset 6000 and size
    // 4000, the first part is 2000 at 6000 and the second 2000 at the base.
    const uint32_t first = std::min(size, bytes_ - offset);
    *ptr1 = base + offset;
    *len1 = first;
    if (ptr2) *ptr2 = first < size ? base : nullptr;
    if (len2) *len2 = size - first;
    if (first < size && !ptr2) return DSERR_INVALIDPARAM;
    return DS_OK;
}

int32_t MixerVoice::Unlock(uint8_t* ptr1, uint32_t len1, uint8_t* ptr2, uint32_t len2) {
    uint8_t* base = memory_->data();
    const uintptr_t offset = reinterpret_cast<uintptr_t>(ptr1) - reinterpret_cast<uintptr_t>(base);  // wraps if below
    // A pointer below the base wraps the unsigned offset to a huge value, so that pointer fails
    // this check too.
    const bool firstInside = ptr1 && offset <= bytes_ && len1 <= bytes_ - offset;
    const bool secondInside = len2 == 0 || (ptr2 == base && len1 + uint64_t(len2) <= bytes_);
    if (!firstInside || !secondInside) return DSERR_INVALIDPARAM;
    if (!streamed_ || len1 + len2 == 0) return DS_OK;  // nothing written: nothing new to play
    const uint32_t block = layout_.BlockAlign;
    Guard guard(mixer_.mutex_);
    // An unlock that covers the whole ring makes every whole frame fresh.
    if (len1 + len2 == bytes_) {
        fresh_ = frames_ * block;  // the whole ring is new
    } else {
        // The region ends where the fresh bytes now end; measured from the cursor, a region ending
        // exactly at the cursor has renewed the whole ring.
        const uint32_t end = len2 > 0 ? len2 : uint32_t(offset) + len1;
        const uint32_t cursor = frame_ * block;
        // Example: 8000 bytes, block 4, cursor at frame 500 (byte 2000); a region ending at 6000
        // gives (6000 + 8000 - 2000) % 8000 = 4000 fresh bytes.
        uint32_t ahead = (end + bytes_ - cursor) % bytes_;
        if (ahead == 0) ahead = bytes_;
        // Rounded down to whole frames, since Mix consumes fresh bytes a frame at a time.
        fresh_ = ahead / block * block;
    }
    return DS_OK;
}

int32_t MixerVoice::Play(bool loop) {
    Guard guard(mixer_.mutex_);
    // Restarting a voice that is already playing keeps its interpolation fraction.
    if (!playing_) rem_ = 0;  // frames are counted anew from the start of play
    playing_ = true;
    looping_ = loop;
    return DS_OK;
}

int32_t MixerVoice::Stop() {
    Guard guard(mixer_.mutex_);
    playing_ = false;
    return DS_OK;
}

int32_t MixerVoice::GetStatus(uint32_t* status) const {
    if (!status) return DSERR_INVALIDPARAM;
    Guard guard(mixer_.mutex_);
    *status = playing_ ? DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0) : 0;
    return DS_OK;
}

int32_t MixerVoice::GetCurrentPosition(uint32_t* play) const {
    if (!play) return DSERR_INVALIDPARAM;
    Guard guard(mixer_.mutex_);
    *play = frame_ * layout_.BlockAlign;
    return DS_OK;
}

int32_t MixerVoice::SetCurrentPosition(uint32_t position) {
    if (position >= bytes_) return DSERR_INVALIDPARAM;
    Guard guard(mixer_.mutex_);
    // The clamp matters when the ring is not a whole number of frames: 10 bytes at block 4 give 2
    // frames, and position 9 maps to frame 1.
    frame_ = std::min(position / layout_.BlockAlign, frames_ - 1);
    rem_ = 0;
    return DS_OK;
}

int32_t MixerVoice::GetFrequency(uint32_t* frequency) const {
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    if (!frequency) return DSERR_INVALIDPARAM;
    Guard guard(mixer_.mutex_);
    *frequency = frequency_;
    return DS_OK;
}

int32_t MixerVoice::SetFrequency(uint32_t frequency) {
    if (!(flags_ & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    // DSBFREQUENCY_ORIGINAL restores the rate from the voice's format.
    if (frequency == DSBFREQUENCY_ORIGINAL) frequency = layout_.Rate;
    if (frequency < kMinSampleRate || frequency > kMaxSampleRate) return DSERR_INVALIDPARAM;
    Guard guard(mixer_.mutex_);
    frequency_ = frequency;
    stepInt_ = frequency / kAudioRate;
    stepFrac_ = frequency % kAudioRate;
    return DS_OK;
}

int32_t MixerVoice::GetVolume(int32_t* volume) const {
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (!volume) return DSERR_INVALIDPARAM;
    Guard guard(mixer_.mutex_);
    *volume = volume_;
    return DS_OK;
}

int32_t MixerVoice::SetVolume(int32_t volume) {
    if (!(flags_ & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    Guard guard(mixer_.mutex_);
    volume_ = volume;
    UpdateGains();
    return DS_OK;
}

int32_t MixerVoice::GetPan(int32_t* pan) const {
    if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (!pan) return DSERR_INVALIDPARAM;
    Guard guard(mixer_.mutex_);
    *pan = pan_;
    return DS_OK;
}

int32_t MixerVoice::SetPan(int32_t pan) {
    if (!(flags_ & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    Guard guard(mixer_.mutex_);
    pan_ = pan;
    UpdateGains();
    return DS_OK;
}

bool MixerVoice::Starved() const {
    Guard guard(mixer_.mutex_);
    return streamed_ && fresh_ < layout_.BlockAlign;
}

void MixerVoice::UpdateGains() {
    // A positive pan lowers only the left side and a negative pan only the right: pan +1000 at
    // volume 0 gives the left gain of -1000 and the right gain of 0.
    gainLeft_ = MixerGain(volume_ + std::min(0, -pan_));
    gainRight_ = MixerGain(volume_ + std::min(0, pan_));
}

template <SampleKind K, int C, bool Resample>
void MixerVoice::Mix(int64_t* acc, uint32_t frames) {
    const uint8_t* base = memory_->data();
    const uint32_t block = layout_.BlockAlign;
    const uint32_t second = block / C;  // offset of the right sample
    const int64_t gl = gainLeft_, gr = gainRight_;
    // The state is worked on in locals and written back once at the end; the caller holds the
    // mixer mutex.
    uint32_t frame = frame_, rem = rem_, fresh = fresh_;
    const bool streamed = streamed_;
    for (uint32_t k = 0; k < frames; ++k) {
        // A streamed ring waits for its refill rather than replay what it already played.
        if (streamed && fresh < (Resample && rem ? 2 * block : block)) break;
        const uint8_t* p = base + size_t(frame) * block;
        int32_t left = Sample<K>(p);
        int32_t right = C == 2 ? Sample<K>(p + second) : left;
        uint32_t advance = 1;
        if constexpr (Resample) {
            if (rem != 0) {
                uint32_t next = frame + 1;
                // A one-shot voice interpolates toward silence past its last frame; a looping one
                // interpolates toward frame 0.
                if (next >= frames_ && looping_) next = 0;
                int32_t left1 = 0, right1 = 0;
                if (next < frames_) {
                    const uint8_t* q = base + size_t(next) * block;
                    left1 = Sample<K>(q);
                    right1 = C == 2 ? Sample<K>(q + second) : left1;
                }
                left = Interpolate(left, left1, rem);
                right = Interpolate(right, right1, rem);
            }
            advance = stepInt_;
            rem += stepFrac_;
            // At 22050 Hz the step alternates between advancing 0 and 1 frames, so each source
            // frame yields two output frames.
            if (rem >= kAudioRate) rem -= kAudioRate, ++advance;
        }
        acc[2 * k] += left * gl;
        acc[2 * k + 1] += right * gr;
        if (streamed) {
            const uint32_t used = advance * block;
            // If the step would pass the fresh data, the voice moves only as far as the whole
            // fresh frames reach, and none are left.
            if (used > fresh) advance = fresh / block, fresh = 0;
            else fresh -= used;
        }
        frame += advance;
        if (frame >= frames_) {
            if (looping_) {
                // Looping wraps by the frame count, so a step of several frames past the end lands
                // at the right place.
                frame %= frames_;
            } else {
                playing_ = false;  // a one-shot buffer stops at its end, its cursor back at the start
                frame = 0, rem = 0;
                break;
            }
        }
    }
    frame_ = frame, rem_ = rem, fresh_ = fresh;
}

template <SampleKind K>
void MixerVoice::MixKind(int64_t* acc, uint32_t frames, bool resample) {
    if (layout_.Channels == 2)
        resample ? Mix<K, 2, true>(acc, frames) : Mix<K, 2, false>(acc, frames);
    else
        resample ? Mix<K, 1, true>(acc, frames) : Mix<K, 1, false>(acc, frames);
}

void MixerVoice::MixInto(int64_t* acc, uint32_t frames) {
    // A pending fraction keeps the resampling path even at the native rate, so the interpolation
    // state is carried on rather than dropped.
    const bool resample = stepInt_ != 1 || stepFrac_ != 0 || rem_ != 0;
    switch (layout_.Kind) {
        case SampleKind::U8: return MixKind<SampleKind::U8>(acc, frames, resample);
        case SampleKind::S16: return MixKind<SampleKind::S16>(acc, frames, resample);
        case SampleKind::S24: return MixKind<SampleKind::S24>(acc, frames, resample);
        case SampleKind::S32: return MixKind<SampleKind::S32>(acc, frames, resample);
        case SampleKind::F32: return MixKind<SampleKind::F32>(acc, frames, resample);
    }
}

// ---- TMixer

TMixer::TMixer() {
    // Reserving space only spares early reallocations; the lists still grow past these sizes.
    voices_.reserve(64);
    sources_.reserve(16);
}

TMixer::~TMixer() = default;

void TMixer::Attach(MixerVoice* voice) {
    Guard guard(mutex_);
    voices_.push_back(voice);
}

void TMixer::Detach(MixerVoice* voice) {
    Guard guard(mutex_);
    voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

void TMixer::AttachSource(MixerSource& source) {
    Guard guard(mutex_);
    sources_.push_back(&source);
}

void TMixer::DetachSource(MixerSource& source) {
    Guard guard(mutex_);
    sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
}

void TMixer::PrepareSources(uint32_t frames) {
    // The list changes only on this thread, so it is read here without the mutex, which the
    // sources' Prepare takes for themselves.
    for (MixerSource* source : sources_) source->Prepare(frames);
}

size_t TMixer::VoiceCount() const {
    Guard guard(mutex_);
    return voices_.size();
}

int32_t TMixer::CreateVoice(const VoiceDesc& desc, std::unique_ptr<MixerVoice>& voice) {
    voice.reset();
    if (!desc.Format || desc.BufferBytes < DSBSIZE_MIN || desc.BufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    PcmLayout layout;
    if (CheckWaveFormat(desc.Format, desc.FormatSize, &layout) != FormatCheck::Ok) return DSERR_BADFORMAT;
    // At least one whole frame is required, so frames_ is never 0 for the modulo and frames_ - 1
    // in the voice.
    if (desc.BufferBytes < layout.BlockAlign) return DSERR_INVALIDPARAM;
    try {
        // Unsigned 8-bit silence is 0x80, which Sample decodes as 0; other kinds are silent at 0.
        const uint8_t silence = layout.Kind == SampleKind::U8 ? 0x80 : 0;
        auto memory = std::make_shared<std::vector<uint8_t>>(desc.BufferBytes, silence);
        voice.reset(new MixerVoice(*this, desc, layout, std::move(memory)));
    } catch (const std::bad_alloc&) {
        // A failed allocation leaves voice null and is reported as out of memory.
        return DSERR_OUTOFMEMORY;
    }
    return DS_OK;
}

int32_t TMixer::DuplicateVoice(const MixerVoice& source, std::unique_ptr<MixerVoice>& voice) {
    VoiceDesc desc;
    desc.Flags = source.flags_;
    desc.BufferBytes = source.bytes_;
    desc.Format = source.format_.data();
    desc.FormatSize = source.format_.size();
    desc.Streamed = source.streamed_;
    // The shared memory means writes through either voice are heard by both, while each keeps its
    // own cursor, starting at frame 0.
    voice.reset(new MixerVoice(*this, desc, source.layout_, source.memory_));
    // The duplicate starts with the source's frequency, volume and pan.
    Guard guard(mutex_);
    voice->frequency_ = source.frequency_;
    voice->stepInt_ = source.stepInt_;
    voice->stepFrac_ = source.stepFrac_;
    voice->volume_ = source.volume_;
    voice->pan_ = source.pan_;
    voice->UpdateGains();
    return DS_OK;
}

void TMixer::Render(int16_t* out, uint32_t frames) {
    Guard guard(mutex_);
    while (frames > 0) {
        // The mix is rendered in chunks, because acc_ holds no more than kChunkFrames stereo
        // frames.
        const uint32_t n = std::min(frames, kChunkFrames);
        std::fill_n(acc_.begin(), 2 * n, 0);
        // Stopped voices are skipped; a one-shot voice that reaches its end during the mix drops
        // out of later chunks.
        for (MixerVoice* voice : voices_)
            if (voice->playing_) voice->MixInto(acc_.data(), n);
        for (MixerSource* source : sources_) source->MixInto(acc_.data(), n);
        // Each accumulated left and right sum is clamped separately into the interleaved output.
        for (uint32_t i = 0; i < 2 * n; ++i) out[i] = Clamp16(acc_[i]);
        out += 2 * n;
        frames -= n;
    }
}

}  // namespace quarn
