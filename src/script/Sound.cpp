#include "script/Sound.h"

#include "platform/ResolvePath.h"
#include "platform/Text.h"
#include "script/Params.h"
#include "sound/AudioStream.h"
#include "sound/DirectSound.h"

namespace quarn {

TZQSound::TZQSound(TQuarn& owner, TDirectSound* device, const SoundSpec& spec)
    : FreeOnStop(spec.ReleaseOnStop), Owner(owner) {
    const std::string name = Cp1250ToUtf8(spec.File);
    if (!FileExists(ResolvePath(name))) return;
    // ".WAV" anywhere in the name takes the wave path, whatever the file really holds.
    IsWave = AsciiUpper(spec.File).find(".WAV") != std::string::npos;
    if (!IsWave) throw LineError("Control kind not available yet: CREATESOUND (music)");
    if (!device) return;
    Wave = device->CreateAudioFileStream(name);
    // A player whose ring could not be made (the format was refused) would never play.
    if (Wave && !Wave->HasRing()) Wave.reset();
    if (Wave) Wave->SetLooped(spec.Looped);
}

TZQSound::~TZQSound() = default;

bool TZQSound::Busy() const { return Wave && Wave->Playing(); }

void TZQSound::Play() {
    if (Wave) Wave->Play();
}

void TZQSound::Stop() {
    if (Wave && Wave->Playing()) Wave->Stop();
    if (FreeOnStop) Wave.reset();
}

bool TZQSound::BeforePosition(int32_t position) const { return Wave && Wave->Position() < position; }

std::string TZQSound::PositionText() const { return Wave ? std::to_string(Wave->Position()) : std::string(); }

}  // namespace quarn
