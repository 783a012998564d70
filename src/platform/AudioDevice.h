#pragma once
// The sound output: the replacement for the DirectSound device. One format only: interleaved
// stereo, signed 16-bit, 44100 frames per second. What is played comes from an AudioSource (the
// mixer of src/sound), pulled by the device.
//
// Contract of an implementation:
//  1. The SDL device pulls on SDL's audio thread, 1024 frames at a time, from the moment it is
//     opened until it is destroyed; Pump and Advance do nothing there. The destructor returns only
//     after the last Render call has returned.
//  2. The headless device pulls on the main thread only, inside Pump and Advance, and never on its
//     own: Pump(now) pulls the frames that real time has made due since the previous Pump,
//     Advance(n) pulls exactly n frames (recorded runs). No SDL call at all.
//  3. A headless device given a file writes every pulled frame into it as a canonical WAV file
//     (44-byte header, PCM, 2 channels, 44100 Hz, 16 bits). The header's sizes are rewritten after
//     every Pump or Advance that wrote samples, so the file is complete whenever the process ends.
//     A failed write throws std::runtime_error naming the file.
//  4. A headless device given a SampleSink hands it every pulled frame too, after the file, in
//     pieces of at most 1024 frames; what the sink throws passes through Pump and Advance.
#include <cstdint>
#include <memory>
#include <string>

namespace quarn {

class SampleSink;

inline constexpr uint32_t kAudioRate = 44100;
// Sample frames in one engine step of numerator / denominator milliseconds (1470 for 100/3 ms,
// 1764 for 40 ms); exact when the step is a whole number of frames.
constexpr uint32_t SampleFramesPerStep(uint32_t numeratorMs, uint32_t denominator = 1) {
    return uint32_t(uint64_t(kAudioRate) * numeratorMs / (1000ull * denominator));
}
inline constexpr uint32_t kAudioChannels = 2;

class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Fills frames interleaved stereo frames (2 * frames values). Called on the device's thread.
    virtual void Render(int16_t* out, uint32_t frames) = 0;
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // A real sound card through SDL (the audio subsystem is started when needed). Null with SDL's
    // text in error when no device opens (no sound card, or SDL_AUDIODRIVER naming no driver).
    static std::unique_ptr<AudioDevice> OpenSdl(AudioSource& source, std::string& error);

    // The headless device. An empty wavPath writes nothing: that device is also the silent clock
    // that keeps sounds moving when no real device opens. Null with error naming the file when the
    // file cannot be created. sink (not owned, may be null) takes what was played as well.
    static std::unique_ptr<AudioDevice> OpenHeadless(AudioSource& source, const std::string& wavPath,
                                                     std::string& error, SampleSink* sink = nullptr);

    // Real time, main thread: pulls the frames due since the previous call, reckoned from the
    // millisecond clock without drift (the first call only starts the reckoning). A gap longer than
    // kMaxPumpMs counts as kMaxPumpMs, so a stall is not followed by a burst.
    virtual void Pump(uint32_t nowMs) = 0;
    // Recorded runs, main thread: pulls exactly frames frames now.
    virtual void Advance(uint32_t frames) = 0;

    // True for the SDL device (which is pulled by its own thread).
    virtual bool Real() const = 0;
    // Frames pulled so far by Pump and Advance (0 for the SDL device).
    virtual uint64_t FramesPulled() const = 0;

    static constexpr uint32_t kMaxPumpMs = 250;
};

}  // namespace quarn
