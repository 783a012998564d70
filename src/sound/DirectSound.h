#pragma once
// The sound device and its buffers, on the mixer of a TSoundSystem. The device keeps the old
// device's start-up steps, messages, flags and limits; the sound card itself is the sound system's.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/Mixer.h"
#include "sound/SoundMessages.h"
#include "sound/SoundResult.h"

namespace quarn {

class TSoundSystem;
class TWave;
class TDirectSoundBuffer;
class TAudioStream;
class TAudioStreamNotify;
class TAudioFileStream;

// The text of a result code, as the device's messages show it ("Unrecognized Error" for others).
std::string DSoundResultText(int32_t result);

// Keeps the result code of the last call that records one.
class TDirectX {
public:
    virtual ~TDirectX() = default;
    TDirectX() = default;
    TDirectX(const TDirectX&) = delete;
    TDirectX& operator=(const TDirectX&) = delete;

    void SetLastResult(int32_t value) { LastResult = value; }
    int32_t LastResult = DS_OK;
};

// The sound device. Lives on the main thread. It works on the sound system it is given, which must
// outlive it; buffers and players made on it may outlive it (its destructor detaches them: they
// stay silent and their operations fail quietly or with their usual reports).
class TDirectSound : public TDirectX {
public:
    // Starts the device: Initialized = Initialize(2, 44100, 16). When that fails without a message
    // of its own, ErrorText is "[DirectSound] Sound card not installed!" (no box).
    explicit TDirectSound(TSoundSystem& system, SoundMessages& messages = PlatformSoundMessages());
    ~TDirectSound() override;

    // The start-up steps, each failure reported with its step's prefix and result text:
    // "[DirectSound] DirectSoundCreate: " (no sound player: "No sound driver is available for
    // use."; the sound system's own reason goes to the debugger output), "[DirectSound]
    // SetCooperativeLevel: ", "[DirectSound] CreateSoundBuffer: ", "[DirectSound] SetFormat: ".
    bool Initialize(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample);
    void ReleaseInterfaces();
    // Releases the interfaces, clears Initialized, keeps the text in ErrorText and reports it.
    void ReportError(const std::string& text);
    // The mixer when the device started; otherwise null after reporting
    // "[DirectSound] DirectSound not created!".
    TMixer* RequireIDSound();

    // The focus flag that new buffers carry: sticky focus, or else global focus, when chosen.
    uint32_t FocusFlags() const;

    int BufferCount() const { return int(Buffers.size()); }
    TDirectSoundBuffer* GetBuffer(int index) const { return Buffers.at(size_t(index)); }

    // A stopped player at position 0 on a wave file (name UTF-8, found through ResolvePath), not
    // looped, with a 2000 ms ring; null when the device did not start or no such file exists.
    // A file that cannot be opened throws FileOpenError, one of 1 to 11 bytes StreamReadError.
    std::unique_ptr<TAudioFileStream> CreateAudioFileStream(const std::string& fileName);

    // The refills of the playing players, on the main thread from the engine loop. ServeStreams
    // runs each player's refill when its period (min(BufferLength div 4, 50) ms) has passed since
    // its last one; ServeStreamsNow runs every one once (recorded runs: right after the sound
    // system's Advance, so a sound whose last sample was mixed in that step stops now). A refill
    // that raises stops its player; the text goes to the debugger output and play goes on.
    void ServeStreams(uint32_t nowMs);
    void ServeStreamsNow();

    SoundMessages& Messages() const { return messages_; }

    bool Initialized = false;
    bool Exclusive = true;
    bool GlobalFocus = false;
    bool StickyFocus = false;
    std::string ErrorText;
    // The output format the device was started with (the old primary buffer's format record).
    std::vector<uint8_t> PrimaryFormat;

private:
    friend class TDirectSoundBuffer;
    friend class TAudioStream;
    friend class TAudioStreamNotify;
    enum class ServeMode { Due, All };
    void Serve(ServeMode mode, uint32_t nowMs);

    TSoundSystem& system_;
    SoundMessages& messages_;
    TMixer* IDSound = nullptr;
    std::vector<TDirectSoundBuffer*> Buffers;   // made on this device, in creation order; not owned
    std::vector<TAudioStream*> Streams;         // players made on this device; not owned
    std::vector<TAudioStreamNotify*> Notifies;  // the playing players' refill entries
    std::vector<TAudioStreamNotify*> serving_;  // ServeStreams' working copy (kept to spare allocations)
    uint32_t lastServeMs_ = 0;
};

// One sound buffer of the device: a voice of the mixer (the "interface"), with the lock record.
class TDirectSoundBuffer : public TDirectX {
public:
    explicit TDirectSoundBuffer(TDirectSound& owner);
    ~TDirectSoundBuffer() override;

    // Takes a voice (null releases the current one); caps and format are read from it.
    void SetIBuffer(std::unique_ptr<MixerVoice> value);
    MixerVoice* GetIBuffer();
    // GetIBuffer, or null after reporting "[DirectSound] DirectSound buffer not created!".
    MixerVoice* RequireIBuffer();

    // A new voice as desc asks (result recorded on the device and copied here).
    bool CreateBuffer(const VoiceDesc& desc);
    // A voice with frequency, pan and volume control (and the device's focus flag); failure
    // reports "[DirectSound] Createbuffer error!".
    bool CreateFormatBuffer(const uint8_t* format, size_t formatSize, uint32_t size);
    // CreateFormatBuffer, then the data copied in through a lock ("[DirectSound] DirectSound cannot
    // be locked!" and no voice when the lock fails). Null data leaves the buffer silent.
    void LoadFromMemory(const uint8_t* format, size_t formatSize, const void* data, uint32_t size);
    void LoadFromWave(const TWave& wave);
    // Null releases the voice; a wave is loaded; a buffer is duplicated (same memory, own cursor).
    void Assign(std::nullptr_t) { SetIBuffer(nullptr); }
    void Assign(const TWave& wave) { LoadFromWave(wave); }
    void Assign(TDirectSoundBuffer& source);

    // One lock at a time: false (nothing touched) without a voice or while a lock is held.
    bool Lock(uint32_t offset, uint32_t size, uint8_t*& ptr1, uint32_t& len1, uint8_t*& ptr2, uint32_t& len2);
    // Releases the lock; written says how many of the locked bytes were written (all by default),
    // which is how far a streamed ring may now be played.
    void Unlock(uint32_t written = UINT32_MAX);
    bool Play(bool loop);
    void Stop();
    uint32_t GetFrequency();
    int32_t GetPan();
    int32_t GetVolume();
    void SetFrequency(uint32_t value);
    void SetPan(int32_t value);
    // Clamped to -10000..0 first.
    void SetVolume(int32_t value);
    uint32_t GetPlayPosition();
    void SetPlayPosition(uint32_t value);
    // A streamed voice that has played all that was refilled (false without a voice).
    bool Starved();

    TDirectSound* DSound;  // null once the device is gone
    uint32_t Status = 0;
    struct {
        uint32_t Flags = 0;
        uint32_t BufferBytes = 0;
    } Caps;
    std::vector<uint8_t> Format;  // copy of the voice's format record
    uint8_t* LockPtr1 = nullptr;
    uint8_t* LockPtr2 = nullptr;
    uint32_t LockLen1 = 0;
    uint32_t LockLen2 = 0;
    int LockCount = 0;

private:
    friend class TDirectSound;
    void Detach();

    SoundMessages& messages_;
    std::unique_ptr<MixerVoice> IBuffer;
};

}  // namespace quarn
