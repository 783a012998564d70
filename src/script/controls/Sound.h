#pragma once
// The sound control: a wave file played by a streamed player of the 2D engine's sound device, or
// any other sound file played by a music player of the engine in use.
#include <cstdint>
#include <memory>
#include <string>

#include "script/ControlSpecs.h"
#include "script/Records.h"

namespace quarn {

class TQuarn;
class EngineLink;
class TAudioFileStream;
class TVTMP3;

class TZQSound final : public TZQControlObject {
public:
    // A file that does not exist gives a control without a player, silently; so does a wave under
    // an engine without a sound device. A music file that cannot be played ends loading (its
    // message has been shown).
    TZQSound(TQuarn& owner, EngineLink& engine, const SoundSpec& spec);
    ~TZQSound() override;

    // WAITFOR: the player plays.
    bool Busy() const override;
    // PLAYSOUND: resumes where the player stands. Nothing without a player.
    void Play();
    // STOPSOUND: a playing wave stops where it is, a playing music stops and rewinds; with
    // FreeOnStop the players are freed and the control is silent from then on.
    void Stop();
    // WAITFORPOS: the player has not reached position yet (a wave's bytes of sample data, a
    // music's 100-ns units). A control without a player never waits.
    bool BeforePosition(int32_t position) const;
    // SHOWMUSICPOS: the player's position, or empty without a player.
    std::string PositionText() const;

    bool IsWave = false;
    bool FreeOnStop;
    TQuarn& Owner;
    std::unique_ptr<TVTMP3> Music;
    std::unique_ptr<TAudioFileStream> Wave;
};

}  // namespace quarn
