#pragma once
// The music player: one compressed sound file (MP3, Ogg, FLAC, ... anything but a wave file) played
// on the mixer, with play, stop (which rewinds), position, seek, looping and the end notification,
// and the engine's list of music players through which the notifications are routed.
//
// The end of a non-looping music is raised in the mix that takes its last sample (on the sound
// device's thread, without allocating: a flag the player keeps) and reaches the main thread when the
// engine's loop polls the list (TMusicPlayers::Dispatch). A looping music starts again inside its
// source, with no gap and no main-thread step.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/players/MediaMessages.h"
#include "platform/Tracked.h"

namespace quarn {

class TMixer;
class TDecodedSound;

// The end of a music as the engine routes it: the player's event id, and the run generation it
// was raised in (a notification of an earlier run is taken without effect).
struct TMusicNotification {
    int32_t EventId = 0;
    uint32_t Generation = 0;
};

// A music file that cannot be played: its message has been logged and shown already.
class MusicError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TVTMP3 : public Tracked {
public:
    // Index as the engine gives it; fileName is the script's text (Windows-1250), found through
    // ResolveScriptPath. A file that does not exist makes a silent player (no message). A file
    // that cannot be opened or decoded is reported ("VT DShow" box, "[TVTMP3] " log line) and
    // raises MusicError: "(DirectShow) Error during GraphBuilder.RenderFile." when it cannot be
    // opened or has no audio that decodes, "(DirectShow) Error during init the play." when not
    // one sample decodes. The mixer must outlive the player.
    TVTMP3(TMixer& mixer, int32_t index, const std::string& fileName, bool loop,
           MediaMessages& messages = PlatformMediaMessages());
    ~TVTMP3() override;
    TVTMP3(const TVTMP3&) = delete;
    TVTMP3& operator=(const TVTMP3&) = delete;

    // Starts or resumes (from the next mix); nothing when playing. A silent player stays stopped.
    void Play();
    // Stops and rewinds to 0.
    void Stop();
    // 100-ns units: the last seek's target + floor(sample frames mixed since x 10^7 / 44100).
    int64_t GetPosition() const;
    // Seeks to position, clamped to 0 .. the length the file states.
    void SetPosition(int64_t position);
    // The player's own end notification, once per end (main thread).
    bool TakeNotification(TMusicNotification& notification);
    // Takes a notification carrying this player's EventId (true): of the current run it stops and
    // rewinds the player, of an earlier run it does nothing. Others are not taken (false).
    bool HandleEvent(const TMusicNotification& notification);
    bool Playing() const { return Playing_; }

    static constexpr int32_t kEventIdBase = 82070;

    const int32_t Index;
    const int32_t EventId;  // 82070 + Index, wrapping
    const std::string FileName;
    const bool Loop;
    bool Opened = false;
    std::string ErrorText;

private:
    [[noreturn]] void Fail(const std::string& text);

    MediaMessages& messages_;
    std::unique_ptr<TDecodedSound> Sound;
    bool Playing_ = false;
};

// The engine's MusicPlayers: the players made by its CreateMusic, in creation order (not owned: a
// destroyed player leaves the list by itself). Main thread.
class TMusicPlayers {
public:
    // The Index for the next player: the last player's Index + 1 (wrapping), 0 for an empty list.
    int32_t NextIndex();
    void Add(TVTMP3& player);
    size_t Count();
    // Once per loop pass, after the mix (in a recorded run right after the frame's sound step and
    // before the script's frame hook): every end raised since is offered to the players in list
    // order, the first that takes it handling it. Returns the number of notifications routed.
    int Dispatch();

private:
    void Prune();
    std::vector<Ref<TVTMP3>> players_;
};

}  // namespace quarn
