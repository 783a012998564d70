/*
 * Drives one loop pass's sound work: without a sound system each call returns at once; otherwise
 * the output advances, the wave streams refill if a device is set, and the musics' ends raised by
 * those mixes are dispatched.
 */
#include "media/players/EngineAudio.h"

#include "sound/DirectSound.h"
#include "sound/SoundSystem.h"

namespace quarn {

void EngineAudio::Pump(uint32_t nowMs) {
    if (!system_) return;
    system_->Pump(nowMs);
    if (waves_) waves_->ServeStreams(nowMs);
    MusicPlayers.Dispatch();
}

void EngineAudio::StepRecorded(uint32_t sampleFrames) {
    if (!system_) return;
    system_->AdvanceRecorded(sampleFrames);
    if (waves_) waves_->ServeStreamsNow();
    MusicPlayers.Dispatch();
}

std::unique_ptr<TVTMP3> EngineAudio::CreateMusic(const std::string& fileName, bool loop) {
    if (!system_) return nullptr;
    auto player = std::make_unique<TVTMP3>(system_->Mixer(), MusicPlayers.NextIndex(), fileName, loop);
    MusicPlayers.Add(*player);
    return player;
}

}  // namespace quarn
