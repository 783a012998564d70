#pragma once
// The sound chores of an engine's loop, the same for both engines: the process's sound output,
// the refills of the wave players on the 2D engine's sound device, and the music list through which
// the musics' ends are routed. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

#include "media/players/Music.h"

namespace quarn {

class TDirectSound;
class TSoundSystem;

class EngineAudio {
public:
    // system: the process's sound output, which outlives the engine (null: no sound at all).
    explicit EngineAudio(TSoundSystem* system) : system_(system) {}

    // The sound device whose wave players refill from the loop (null: none, or no longer).
    void SetWaveDevice(TDirectSound* device) { waves_ = device; }

    // Once per loop pass in real time: the headless device takes what is due, the wave players
    // refill at their period, the musics' ends are routed.
    void Pump(uint32_t nowMs);
    // A recorded frame's share of sound, mixed right after the clock's step and before the
    // script's hooks; then each wave player refills once and the musics' ends are routed, so a
    // sound whose last sample was mixed now ends in this frame.
    void StepRecorded(uint32_t sampleFrames);

    // A music player for a file (script text), listed in MusicPlayers; null without a sound
    // output. A file that cannot be played raises MusicError after its message.
    std::unique_ptr<TVTMP3> CreateMusic(const std::string& fileName, bool loop);

    TSoundSystem* System() const { return system_; }

    // The players CreateMusic made, through which their end notifications are routed.
    TMusicPlayers MusicPlayers;

private:
    TSoundSystem* system_;
    TDirectSound* waves_ = nullptr;
};

}  // namespace quarn
