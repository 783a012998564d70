#include "script/controls/Sound.h"

#include "ddraw/Engine.h"
#include "media/players/Music.h"
#include "platform/ProcessExit.h"
#include "platform/ResolvePath.h"
#include "platform/Cp1250.h"
#include "script/EngineLink.h"
#include "sound/AudioStream.h"
#include "sound/DirectSound.h"

namespace quarn {

TZQSound::TZQSound(TQuarn& owner, EngineLink& engine, const SoundSpec& spec)
    : FreeOnStop(spec.ReleaseOnStop), Owner(owner) {
    const std::string path = ResolveScriptPath(spec.File);
    if (!FileExists(path)) return;
    // ".WAV" anywhere in the name takes the wave path, whatever the file really holds.
    IsWave = AsciiUpper(spec.File).find(".WAV") != std::string::npos;
    if (!IsWave) {
        try {
            Music = engine.CreateMusic(spec.File, spec.Looped);
        } catch (const MusicError& e) {
            throw ProcessExit(1, e.what());  // shown and logged by the player already
        }
        return;
    }
    // Waves play under the 2D engine only, on its sound device.
    TVTEngine* engine2D = engine.As2D();
    if (!engine2D || !engine2D->Sound) return;
    Wave = engine2D->Sound->CreateAudioFileStream(path);
    // A player whose ring could not be made (the format was refused) would never play.
    if (Wave && !Wave->HasRing()) Wave.reset();
    if (Wave) Wave->SetLooped(spec.Looped);
}

TZQSound::~TZQSound() = default;

bool TZQSound::Busy() const { return (Music && Music->Playing()) || (Wave && Wave->Playing()); }

void TZQSound::Play() {
    if (Wave) Wave->Play();
    if (Music) Music->Play();
}

void TZQSound::Stop() {
    if (Wave && Wave->Playing())
        Wave->Stop();
    else if (Music && Music->Playing())
        Music->Stop();
    if (!FreeOnStop) return;
    Wave.reset();
    Music.reset();
}

bool TZQSound::BeforePosition(int32_t position) const {
    if (Music) return Music->GetPosition() < position;
    return Wave && Wave->Position() < position;
}

std::string TZQSound::PositionText() const {
    if (Music) return std::to_string(Music->GetPosition());
    return Wave ? std::to_string(Wave->Position()) : std::string();
}

}  // namespace quarn
