/*
 * Opens the mixer's output device. Headless or muted runs get the headless device, and failing to
 * open it throws. Otherwise SDL is tried, with a nothing-writing headless device as the fallback.
 * AdvanceRecorded turns a failed advance into a fatal exit.
 */
#include "sound/SoundSystem.h"

#include <stdexcept>

#include "platform/Dialogs.h"
#include "platform/ProcessExit.h"
#include "platform/ResolvePath.h"

namespace quarn {

TSoundSystem::TSoundSystem(const TSoundOptions& options) {
    std::string error;
    if (options.Headless || options.Mute) {
        device_ = AudioDevice::OpenHeadless(mixer_, ResolvePath(options.AudioOutPath), error, options.Export);
        if (!device_) throw SoundOutputError(error);
        return;
    }
    device_ = AudioDevice::OpenSdl(mixer_, error);
    if (device_) return;
    // No sound card: sounds still advance and end on a silent clock, but waves get no player.
    deviceError_ = error.empty() ? "no audio device" : error;
    hasPlayer_ = false;
    device_ = AudioDevice::OpenHeadless(mixer_, "", error);
}

TSoundSystem::~TSoundSystem() = default;

void TSoundSystem::AdvanceRecorded(uint32_t frames) {
    try {
        Advance(frames);
    } catch (const std::runtime_error& e) {
        FatalMessageBox("", e.what());
        throw ProcessExit(1, e.what());
    }
}

}  // namespace quarn
