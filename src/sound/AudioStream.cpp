/*
 * Streams a wave into a device ring that plays in a loop. SetWaveStream checks the format and
 * sizes the ring. Play fills the ring from Position through SetPosition, then each Update, run
 * through TAudioStreamNotify::Execute whenever Due says so, refills the bytes the play cursor has
 * freed. WriteOffset is the end of the last refill in the ring, ReadPosition the next wave byte to
 * read, and Position_ the wave byte the cursor had reached at the last refill. Players and their
 * notify entries add themselves to the device's Streams and Notifies lists and remove themselves
 * on destruction, unless DeviceGone has dropped the device.
 */
#include "sound/AudioStream.h"

#include <algorithm>
#include <cstring>

#include "sound/WaveFormat.h"

namespace quarn {
namespace {

constexpr const char* kWaveStreamNotSet = "[DirectSound] WaveStream not set!";

// Restores a flag whatever happens.
class FlagScope {
public:
    // Sets the flag to true on construction and to false on destruction, whatever value it held
    // before.
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

// Unlocks a locked ring whatever happens while it is filled.
class RingLock {
public:
    RingLock(TDirectSoundBuffer& buffer, uint32_t offset, uint32_t size) : buffer_(buffer) {
        // The lock can come back as two pieces. The second, ptr2 and len2, is used only when set,
        // and the fill code reads or clears both pieces in turn.
        locked_ = buffer.Lock(offset, size, ptr1, len1, ptr2, len2);
    }
    ~RingLock() {
        if (locked_) buffer_.Unlock(written);
    }
    RingLock(const RingLock&) = delete;
    RingLock& operator=(const RingLock&) = delete;

    bool locked() const { return locked_; }
    uint8_t* ptr1 = nullptr;
    uint8_t* ptr2 = nullptr;
    uint32_t len1 = 0, len2 = 0;
    // PartialFill overrides this with the count it actually read, so Unlock is told only about
    // bytes that hold data.
    uint32_t written = UINT32_MAX;  // all of the locked bytes unless told otherwise

private:
    TDirectSoundBuffer& buffer_;
    bool locked_;
};

// Ring bytes for BufferLength milliseconds of the format: computed in 64 bits from the format's
// true byte rate, whole frames, at least two frames and DSBSIZE_MIN bytes, at most kMaxRingBytes.
uint32_t RingBytes(const PcmLayout& layout, int32_t lengthMs) {
    const uint64_t block = layout.BlockAlign;
    // Example: 44100 Hz with 4-byte frames and 2000 ms gives 44100 x 4 x 2000 / 1000 = 352800
    // bytes, that is 88200 frames, inside the clamp. A negative length counts as 0 and so falls to
    // the minimum frame count.
    const uint64_t bytes = uint64_t(layout.Rate) * block * uint64_t(std::max(lengthMs, 0)) / 1000;
    const uint64_t minFrames = std::max<uint64_t>(2, (DSBSIZE_MIN + block - 1) / block);
    const uint64_t frames = std::clamp<uint64_t>(bytes / block, minFrames, TAudioStream::kMaxRingBytes / block);
    return uint32_t(frames * block);
}

}  // namespace

// ---- TAudioStreamNotify

TAudioStreamNotify::TAudioStreamNotify(TAudioStream& stream, uint32_t startMs)
    : Stream(stream), Interval(uint32_t(std::min(stream.BufferLength() / 4, 50))), lastMs_(startMs) {
    // Interval is a quarter of BufferLength, capped at 50 ms: 2000 gives 50 and 100 gives 25. The
    // entry joins the device's list only while the player still has a device.
    if (Stream.DSound) Stream.DSound->Notifies.push_back(this);
}

TAudioStreamNotify::~TAudioStreamNotify() {
    if (Stream.DSound) {
        auto& list = Stream.DSound->Notifies;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    if (StopStreamOnDestroy) Stream.Stop();
}

bool TAudioStreamNotify::Due(uint32_t nowMs) {
    // The unsigned subtraction keeps the test right across a wrap of the millisecond counter.
    // Example with Interval 50 and lastMs_ 1000: at now 1060 lastMs_ becomes 1050. At now 1180 it
    // first becomes 1050, is still 130 behind, and jumps to 1180.
    if (nowMs - lastMs_ < Interval) return false;
    lastMs_ += Interval;
    if (nowMs - lastMs_ >= Interval) lastMs_ = nowMs;  // far behind: no burst of catch-up refills
    return true;
}

void TAudioStreamNotify::Execute() {
    // Updating stays set for the whole Update, so a Stop called from within it only marks Ended
    // and leaves the device to finish the stop.
    FlagScope updating(Stream.Updating);
    try {
        Stream.Update();
    } catch (...) {
        Ended = true;
        throw;
    }
}

// ---- TAudioStream

TAudioStream::TAudioStream(TDirectSound& dsound)
    : messages_(dsound.Messages()), Buffer(std::make_unique<TDirectSoundBuffer>(dsound)), DSound(&dsound) {
    dsound.Streams.push_back(this);
}

TAudioStream::~TAudioStream() {
    // Stops while the ring still exists, then detaches the wave and drops the ring before leaving
    // the device's list.
    Stop();
    SetWaveStream(nullptr);
    Buffer.reset();
    if (DSound) {
        auto& list = DSound->Streams;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TAudioStream::Report(const std::string& text) { messages_.Report(text, SoundFile()); }

void TAudioStream::DeviceGone() {
    // Playing_ is cleared first, so the Stop run by the notify entry's destructor returns at once,
    // without touching a ring that no longer exists.
    Playing_ = false;
    Notify.reset();
    DSound = nullptr;
    BufferSize = 0;  // the ring goes with the device
}

const uint8_t* TAudioStream::GetFormat() {
    if (!WaveStream_) {
        Report(kWaveStreamNotSet);
        return nullptr;
    }
    return WaveStream_->GetFormat();
}

int64_t TAudioStream::GetWaveSize() { return WaveStream_ ? WaveStream_->GetDataSize() : 0; }

WaveFormatFields TAudioStream::WaveFields() {
    if (!WaveStream_) return {};
    // A negative format size counts as 0 bytes.
    return ReadWaveFormat(WaveStream_->GetFormat(), size_t(std::max<int64_t>(0, WaveStream_->GetFormatSize())));
}

int64_t TAudioStream::PlayedSinceRefill() {
    const uint32_t c = Buffer->GetPlayPosition();
    // When the cursor has wrapped past the ring's end, the gap is counted round the ring. With
    // BufferSize 1000, WriteOffset 800 and cursor 200, the result is 1000 - 800 + 200 = 400.
    int64_t n = c >= WriteOffset ? int64_t(c) - WriteOffset : int64_t(BufferSize) - WriteOffset + c;
    // The cursor back on the refill's end has either played nothing or the whole ring; a ring that
    // holds because everything was played tells which.
    if (n == 0 && Buffer->Starved()) n = BufferSize;
    return n;
}

int64_t TAudioStream::GetWriteSize() {
    int64_t n = PlayedSinceRefill();
    const int64_t available = WaveStream_ ? WaveStream_->GetAvailableSize() : -1;
    // A negative available size means the amount is not known, so no cap is applied.
    if (available >= 0) n = std::min(n, available);
    return n;
}

void TAudioStream::SetWaveStream(TCustomWaveStream* stream) {
    // Stops and resets every position first, so even the same stream gets a fresh ring;
    // SetBufferLength relies on this to rebuild the ring.
    Stop();
    WaveStream_ = nullptr;
    WriteOffset = 0;
    Position_ = 0;
    ReadPosition = 0;
    BufferSize = 0;
    Buffer->SetIBuffer(nullptr);
    if (stream && BufferLength_ > 0) {
        // The format is checked before anything is sized from it.
        PcmLayout layout;
        const int64_t formatSize = stream->GetFormatSize();
        switch (CheckWaveFormat(stream->GetFormat(), size_t(std::max<int64_t>(0, formatSize)), &layout)) {
            case FormatCheck::Invalid:
                Report("[DirectSound] Wave format is invalid!");
                break;
            case FormatCheck::Unsupported:
                Report("[DirectSound] Createbuffer error!");
                break;
            case FormatCheck::Ok: {
                VoiceDesc desc;
                desc.Flags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN |
                             DSBCAPS_CTRLVOLUME | (DSound ? DSound->FocusFlags() : 0);
                desc.BufferBytes = RingBytes(layout, BufferLength_);
                desc.Format = stream->GetFormat();
                desc.FormatSize = size_t(formatSize);
                desc.Streamed = true;
                if (Buffer->CreateBuffer(desc))
                    BufferSize = desc.BufferBytes;
                else
                    Report("[DirectSound] Createbuffer error!");
                break;
            }
        }
    }
    // The stream is kept even when no ring was made. Play then returns on !HasRing without a
    // report.
    WaveStream_ = stream;
}

void TAudioStream::SetPosition(int64_t value) {
    if (!WaveStream_) {
        Report(kWaveStreamNotSet);
        return;
    }
    const int64_t size = GetWaveSize();
    // Example: wave size 1000, value 5000 and 4-byte frames give 999, then 996. A negative
    // (endless) size is only held at 0 or above.
    int64_t p = size >= 0 ? std::min(value, size - 1) : value;
    p = std::max<int64_t>(p, 0);
    const int64_t block = std::max<int64_t>(1, WaveFields().BlockAlign);  // no format: no frames to round to
    p = p / block * block;
    Position_ = p;
    // When not playing, only Position_ is stored; Play applies it later.
    if (!Playing_) return;
    try {
        Buffer->Stop();
        WriteOffset = 0;
        ReadPosition = p;
        // The whole ring is refilled from p and the cursor is moved to 0, which matches
        // WriteOffset 0, so PlayedSinceRefill counts from the ring's start again.
        WriteWave(BufferSize);
        Buffer->SetPlayPosition(0);
        Buffer->Play(true);
    } catch (...) {
        Stop();
        throw;
    }
}

void TAudioStream::Play() {
    if (Playing_) return;
    if (!WaveStream_) {
        Report(kWaveStreamNotSet);
        return;
    }
    if (GetWaveSize() == 0 || !HasRing()) return;  // a player without a ring never plays
    try {
        // Set before SetPosition, because SetPosition refills only a playing player.
        Playing_ = true;
        SetPosition(Position_);
        // Counted from the device's last serve time, so the first refill comes one Interval after
        // it.
        if (AutoUpdate_) Notify = std::make_unique<TAudioStreamNotify>(*this, DSound ? DSound->lastServeMs_ : 0);
    } catch (...) {
        Stop();
        throw;
    }
}

void TAudioStream::Stop() {
    if (!Playing_) return;
    if (Updating) {
        // Inside the refill: the device completes the stop once the refill has returned.
        if (Notify) Notify->Ended = true;
        return;
    }
    Playing_ = false;
    Buffer->Stop();
    // The position follows the cursor exactly, not just to the last refill.
    const int64_t played = PlayedSinceRefill();
    const int64_t size = GetWaveSize();
    // Example: with size 1000, Position_ 900 and 300 bytes played, a looped sound gets 200 and a
    // non-looped one gets 1000.
    if (size > 0) Position_ = Looped_ ? (Position_ + played) % size : std::min(Position_ + played, size);
    Notify.reset();
}

void TAudioStream::Update() {
    if (!Playing_) return;
    try {
        const int64_t size = GetWaveSize();
        if (size < 0) {
            const int64_t n = GetWriteSize();
            // An endless source advances only by the bytes actually read, since its refill may be
            // short.
            if (n > 0) Position_ += WriteWave(n);
        } else if (size == 0) {
            Stop();
        } else if (Looped_) {
            const int64_t n = GetWriteSize();
            if (n <= 0) return;
            WriteWave(n);
            Position_ = (Position_ + n) % size;
        } else {
            if (Position_ < size) {
                const int64_t n = GetWriteSize();
                if (n <= 0) return;
                WriteWave(n);
                Position_ = std::min(Position_ + n, size);
            }
            if (Position_ >= size) Stop();  // the cursor has passed the last sample
        }
    } catch (...) {
        Stop();
        throw;
    }
}

int64_t TAudioStream::WriteWave(int64_t size) {
    // Returns size in every case except the endless source, so a lost lock still advances
    // Position_ by the full request.
    const int64_t waveSize = GetWaveSize();
    if (waveSize < 0) return PartialFill(size);
    if (Looped_) {
        int64_t remaining = size;
        while (remaining > 0) {
            // Example: waveSize 1000, ReadPosition 900 and size 300 first fill 100 bytes and wrap
            // ReadPosition to 0, then fill the remaining 200. Taking at least 1 from remaining
            // keeps the loop shrinking even when n is 0 or less.
            const int64_t n = std::min(waveSize - ReadPosition, remaining);
            ExactFill(n);
            ReadPosition %= waveSize;
            remaining -= std::max<int64_t>(n, 1);
        }
        return size;
    }
    // The bytes past the wave's end are filled with silence, so a non-looped ring plays out
    // quietly until Update sees Position_ reach size.
    const int64_t d = waveSize - ReadPosition;
    if (d <= 0) {
        Silence(size);
    } else if (d < size) {
        ExactFill(d);
        Silence(size - d);
    } else {
        ExactFill(size);
    }
    return size;
}

void TAudioStream::ExactFill(int64_t size) {
    if (size <= 0) return;
    RingLock lock(*Buffer, WriteOffset, uint32_t(size));
    if (!lock.locked()) return;  // this refill is lost; the next one tries again
    WaveStream_->SetPosition(ReadPosition);
    WaveStream_->ReadBuffer(lock.ptr1, lock.len1);
    ReadPosition += lock.len1;
    if (lock.ptr2) {
        WaveStream_->ReadBuffer(lock.ptr2, lock.len2);
        ReadPosition += lock.len2;
    }
    // The sum is formed in 64 bits so the offset cannot overflow before the modulo.
    WriteOffset = uint32_t((uint64_t(WriteOffset) + lock.len1 + lock.len2) % BufferSize);
}

int64_t TAudioStream::PartialFill(int64_t size) {
    if (size <= 0) return 0;
    RingLock lock(*Buffer, WriteOffset, uint32_t(size));
    if (!lock.locked()) return 0;
    WaveStream_->SetPosition(ReadPosition);
    int64_t total = WaveStream_->Read(lock.ptr1, lock.len1);
    ReadPosition += total;
    WriteOffset = uint32_t((WriteOffset + total) % BufferSize);
    // The second piece is read only when the first was filled completely; a shorter read means the
    // source has nothing more just now.
    if (lock.ptr2 && total == lock.len1) {
        const int64_t k = WaveStream_->Read(lock.ptr2, lock.len2);
        ReadPosition += k;
        WriteOffset = uint32_t((WriteOffset + k) % BufferSize);
        total += k;
    }
    lock.written = uint32_t(total);
    return total;
}

void TAudioStream::Silence(int64_t size) {
    if (size <= 0) return;
    RingLock lock(*Buffer, WriteOffset, uint32_t(size));
    if (!lock.locked()) return;
    // 8-bit samples are unsigned, with silence at 0x80; wider samples use 0.
    const uint8_t fill = WaveFields().BitsPerSample == 8 ? 0x80 : 0;
    std::memset(lock.ptr1, fill, lock.len1);
    if (lock.ptr2) std::memset(lock.ptr2, fill, lock.len2);
    WriteOffset = uint32_t((uint64_t(WriteOffset) + lock.len1 + lock.len2) % BufferSize);
    // ReadPosition moves past the wave's end too, which keeps d at or below 0, so later refills
    // stay silent.
    ReadPosition += lock.len1 + lock.len2;
}

void TAudioStream::SetLooped(bool value) {
    if (value == Looped_) return;
    Looped_ = value;
    // Refills the ring from Position_ so the new looping choice also covers the bytes already
    // queued.
    SetPosition(Position_);
}

void TAudioStream::SetBufferLength(int32_t value) {
    // Anything below 10 is raised to 10 before the equality check.
    value = std::max(value, 10);
    if (value == BufferLength_) return;
    BufferLength_ = value;
    if (!WaveStream_) return;
    const bool wasPlaying = Playing_;
    const bool hadRing = HasRing();
    const int64_t position = Position_;
    // Read before SetWaveStream rebuilds the ring; they are put back only when both the old and
    // the new ring exist.
    const uint32_t frequency = hadRing ? Buffer->GetFrequency() : 0;
    const int32_t pan = hadRing ? Buffer->GetPan() : 0;
    const int32_t volume = hadRing ? Buffer->GetVolume() : 0;
    SetWaveStream(WaveStream_);
    SetPosition(position);
    if (hadRing && HasRing()) {
        Buffer->SetFrequency(frequency);
        Buffer->SetPan(pan);
        Buffer->SetVolume(volume);
    }
    // SetWaveStream has stopped the player, so Play restarts it from the restored position.
    if (wasPlaying) Play();
}

void TAudioStream::SetAutoUpdate(bool value) {
    if (value == AutoUpdate_) return;
    AutoUpdate_ = value;
    if (!Playing_) return;
    if (Notify) {
        // Cleared so that destroying the old entry does not stop the player.
        Notify->StopStreamOnDestroy = false;  // the sound keeps playing
        Notify.reset();
    }
    if (value) Notify = std::make_unique<TAudioStreamNotify>(*this, DSound ? DSound->lastServeMs_ : 0);
}

// Held within DSBVOLUME_MIN to DSBVOLUME_MAX before it reaches the buffer.
void TAudioStream::SetVolume(int32_t value) { Buffer->SetVolume(std::clamp(value, DSBVOLUME_MIN, DSBVOLUME_MAX)); }

// ---- TAudioFileStream

TAudioFileStream::~TAudioFileStream() {
    SetWaveStream(nullptr);  // before the file it reads goes
}

void TAudioFileStream::SetFileName(const std::string& value) {
    if (value == FileName_) return;
    FileName_ = value;
    if (WaveFile) {
        // The player lets go of the old stream before the old file is closed.
        SetWaveStream(nullptr);
        WaveFile.reset();
    }
    if (value.empty()) return;
    try {
        // The new messages come before the file stream that reports through them. On failure, no
        // wave stream is left set.
        fileMessages_ = std::make_unique<FileSoundMessages>(messages_, value);
        WaveFile = std::make_unique<TWaveFileStream>(value, TFileMode::OpenRead, *fileMessages_);
        WaveFile->Open(false);
        SetWaveStream(WaveFile.get());
    } catch (...) {
        SetWaveStream(nullptr);
        FileName_.clear();
        throw;
    }
}

void StopIfPlaying(TAudioStream* stream) {
    if (stream && stream->Playing()) stream->Stop();
}

}  // namespace quarn
