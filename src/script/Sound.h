#pragma once
// The sound control: a wave file played by a streamed player of the 2D engine's sound device.
// (Music files arrive with the music player.)
#include <cstdint>
#include <memory>
#include <string>

#include "script/ControlSpecs.h"
#include "script/Records.h"

namespace quarn {

class TQuarn;
class TDirectSound;
class TAudioFileStream;

class TZQSound final : public TZQControlObject {
public:
    // device: the engine's sound device, or null under an engine without one. A file that does
    // not exist gives a control without a player, silently.
    TZQSound(TQuarn& owner, TDirectSound* device, const SoundSpec& spec);
    ~TZQSound() override;

    // WAITFOR: the player plays.
    bool Busy() const override;
    // PLAYSOUND: resumes where the player stands. Nothing without a player.
    void Play();
    // STOPSOUND: stops a playing player where it is; with FreeOnStop the player is freed and the
    // control is silent from then on.
    void Stop();
    // WAITFORPOS: the player has not reached position (bytes of sample data) yet. A control
    // without a player never waits.
    bool BeforePosition(int32_t position) const;
    // SHOWMUSICPOS: the player's position, or empty without a player.
    std::string PositionText() const;
    bool HasPlayer() const { return Wave != nullptr; }

    bool IsWave = false;
    bool FreeOnStop;
    TQuarn& Owner;
    std::unique_ptr<TAudioFileStream> Wave;
};

}  // namespace quarn
