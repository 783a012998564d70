#pragma once
// Streamed wave playback: a ring buffer of BufferLength milliseconds playing in a loop, refilled
// behind its play cursor from a wave stream. Refills run on the main thread, served by the
// device's ServeStreams / ServeStreamsNow from the engine loop (no thread per player).
#include <cstdint>
#include <memory>
#include <string>

#include "sound/DirectSound.h"
#include "sound/Wave.h"
#include "sound/WaveFormat.h"

namespace quarn {

class TAudioStream;

// The refill entry of a playing player (made by Play when AutoUpdate is on): the device serves it
// every Interval milliseconds.
class TAudioStreamNotify {
public:
    TAudioStreamNotify(TAudioStream& stream, uint32_t startMs);
    // Leaves the device's list; stops the player when StopStreamOnDestroy.
    ~TAudioStreamNotify();
    TAudioStreamNotify(const TAudioStreamNotify&) = delete;
    TAudioStreamNotify& operator=(const TAudioStreamNotify&) = delete;

    // True (and the next period started) when Interval has passed since the last service.
    bool Due(uint32_t nowMs);
    // One update step: the player's Update with Updating set. An exception ends the entry and is
    // passed on.
    void Execute();

    TAudioStream& Stream;
    uint32_t Interval;
    bool StopStreamOnDestroy = true;
    // Set when the player stopped from inside its own update (or the update raised): the device
    // then completes the stop after the step.
    bool Ended = false;

private:
    uint32_t lastMs_;
};

class TAudioStream {
public:
    explicit TAudioStream(TDirectSound& dsound);
    virtual ~TAudioStream();
    TAudioStream(const TAudioStream&) = delete;
    TAudioStream& operator=(const TAudioStream&) = delete;

    // The wave stream's format record; null after "[DirectSound] WaveStream not set!" without one.
    const uint8_t* GetFormat();
    // The wave stream's data size (0 without one; negative for an endless source).
    int64_t GetWaveSize();
    // Ring bytes the play cursor has freed since the last refill.
    int64_t GetWriteSize();

    // Starts at Position (resumes where a stop left it). Nothing when playing, when the wave has
    // no data, or when the ring could not be made.
    void Play();
    // Stops, with Position at the exact play cursor, so a later Play neither loses nor repeats a
    // sample. From inside the refill it only asks the device to complete the stop.
    void Stop();
    // The refill; stops a non-looped sound once its cursor has passed its last sample.
    void Update();
    // Moves to Value bytes (within the wave, rounded down to a whole frame); a playing player
    // refills its whole ring from there.
    void SetPosition(int64_t value);
    int64_t Position() const { return Position_; }

    // Sets the wave stream played (not owned; null for none) and makes the ring for its format:
    // "[DirectSound] Wave format is invalid!" for no or a broken format record, "[DirectSound]
    // Createbuffer error!" for one the mixer does not play; either way the player has no ring.
    void SetWaveStream(TCustomWaveStream* stream);
    TCustomWaveStream* WaveStream() const { return WaveStream_; }

    void SetLooped(bool value);
    bool Looped() const { return Looped_; }
    // At least 10 ms; a player with a wave rebuilds its ring, keeping position, frequency, pan,
    // volume and play.
    void SetBufferLength(int32_t value);
    int32_t BufferLength() const { return BufferLength_; }
    void SetAutoUpdate(bool value);
    bool AutoUpdate() const { return AutoUpdate_; }

    void SetFrequency(uint32_t value) { Buffer->SetFrequency(value); }
    void SetPan(int32_t value) { Buffer->SetPan(value); }
    void SetVolume(int32_t value);
    uint32_t GetFrequency() { return Buffer->GetFrequency(); }
    int32_t GetPan() { return Buffer->GetPan(); }
    int32_t GetVolume() { return Buffer->GetVolume(); }

    bool Playing() const { return Playing_; }
    // Whether the ring was made: a player without one never plays (the script counts it as having
    // no player).
    bool HasRing() const { return BufferSize > 0; }
    uint32_t RingSize() const { return BufferSize; }

    // The longest ring made, whatever BufferLength asks.
    static constexpr uint32_t kMaxRingBytes = 16u << 20;

protected:
    // Writes size bytes into the ring at WriteOffset; returns the count accounted for.
    int64_t WriteWave(int64_t size);
    // The file the stream plays, for its messages; empty: none.
    virtual std::string SoundFile() const { return {}; }
    void Report(const std::string& text);
    SoundMessages& messages_;

private:
    friend class TDirectSound;
    friend class TAudioStreamNotify;
    void ExactFill(int64_t size);
    int64_t PartialFill(int64_t size);
    void Silence(int64_t size);
    WaveFormatFields WaveFields();
    // Ring bytes between the last refill's end and the play cursor.
    int64_t PlayedSinceRefill();
    void DeviceGone();

    bool AutoUpdate_ = true;
    std::unique_ptr<TDirectSoundBuffer> Buffer;
    int32_t BufferLength_ = 2000;
    uint32_t WriteOffset = 0;
    uint32_t BufferSize = 0;
    TDirectSound* DSound;
    bool Looped_ = false;
    bool Playing_ = false;
    int64_t Position_ = 0;
    TCustomWaveStream* WaveStream_ = nullptr;
    int64_t ReadPosition = 0;
    std::unique_ptr<TAudioStreamNotify> Notify;
    bool Updating = false;
};

// A player over a wave file that it opens and owns.
class TAudioFileStream final : public TAudioStream {
public:
    explicit TAudioFileStream(TDirectSound& dsound) : TAudioStream(dsound) {}
    ~TAudioFileStream() override;

    // Opens the file (UTF-8, through ResolvePath) for reading and plays from it; an empty name
    // closes it. A failure leaves no wave stream and an empty FileName, and is raised.
    void SetFileName(const std::string& value);
    const std::string& FileName() const { return FileName_; }

private:
    std::string SoundFile() const override { return FileName_; }

    std::string FileName_;
    // The reports of the file's wave stream, naming the file; they outlive the stream.
    std::unique_ptr<FileSoundMessages> fileMessages_;
    std::unique_ptr<TWaveFileStream> WaveFile;
};

// Stop when assigned and playing.
void StopIfPlaying(TAudioStream* stream);

}  // namespace quarn
