#pragma once
// The process's sound output: the mixer and the device that plays it. The player keeps one for
// the whole process (music plays under either engine); the 2D engine's TDirectSound works on it.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/AudioDevice.h"
#include "sound/Mixer.h"

namespace quarn {

struct TSoundOptions {
    bool Headless = false;     // no sound card: the headless device
    bool Mute = false;         // a window without sound: the mixer runs on the headless device
    std::string AudioOutPath;  // with Headless (or Mute): the WAV file that receives the output
    SampleSink* Export = nullptr;  // with Headless (or Mute): takes the output too (not owned)
};

// The sound output file cannot be created (the player exits with code 2).
class SoundOutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Must outlive every device, buffer and player made on its mixer (their voices leave the mixer when
// they go).
class TSoundSystem {
public:
    // Headless or Mute: the headless device, writing AudioOutPath when given (a file that cannot be
    // created throws SoundOutputError naming it). Otherwise the sound card through SDL; when none
    // opens, the silent clock (a headless device writing nothing) with the reason kept in
    // DeviceError, and HasPlayer false.
    explicit TSoundSystem(const TSoundOptions& options);
    ~TSoundSystem();
    TSoundSystem(const TSoundSystem&) = delete;
    TSoundSystem& operator=(const TSoundSystem&) = delete;

    // Main thread, once per engine loop pass, real time: the headless device and the silent clock
    // pull the samples due (the sound card pulls on its own).
    void Pump(uint32_t nowMs) { device_->Pump(nowMs); }
    // Main thread, once per recorded frame, right after the engine clock's step: exactly frames
    // frames (FramesPerStep of the step), the pull sources prepared for them first. A write that
    // fails throws std::runtime_error.
    void Advance(uint32_t frames) {
        mixer_.PrepareSources(frames);
        device_->Advance(frames);
    }
    // Advance for an engine's recorded frame: a sound file that can no longer be written ends the
    // process with the failure report (exit code 1), since the recording would be incomplete.
    void AdvanceRecorded(uint32_t frames);

    TMixer& Mixer() { return mixer_; }
    AudioDevice& Device() { return *device_; }
    // True with the sound card and the headless device (waves get players); false on the silent clock.
    bool HasPlayer() const { return hasPlayer_; }
    // Why the sound card did not open (SDL's text), empty otherwise.
    const std::string& DeviceError() const { return deviceError_; }

private:
    TMixer mixer_;  // before the device, which pulls from it until it is gone
    std::unique_ptr<AudioDevice> device_;
    bool hasPlayer_ = true;
    std::string deviceError_;
};

}  // namespace quarn
