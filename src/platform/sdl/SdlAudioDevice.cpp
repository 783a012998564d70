// The real sound device: one SDL audio device pulling from the source on SDL's audio thread.
#include <SDL.h>

#include "platform/AudioDevice.h"

namespace quarn {
namespace {

constexpr Uint16 kBufferFrames = 1024;

class SdlAudioDevice final : public AudioDevice {
public:
    SdlAudioDevice(AudioSource& source, std::string& error) : source_(source) {
        // Like the video subsystem, audio stays up for the rest of the process once started, so
        // that the sound server's libraries are not unloaded under the leak checker.
        if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error = SDL_GetError();
            return;
        }
        SDL_AudioSpec want{};
        want.freq = int(kAudioRate);
        want.format = AUDIO_S16SYS;
        want.channels = Uint8(kAudioChannels);
        want.samples = kBufferFrames;
        want.callback = &SdlAudioDevice::Callback;
        want.userdata = this;
        SDL_AudioSpec have{};
        // No change allowed: SDL converts to whatever the card wants, the mixer always sees this format.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device_ == 0) {
            error = SDL_GetError();
            return;
        }
        SDL_PauseAudioDevice(device_, 0);
    }

    ~SdlAudioDevice() override {
        if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback
    }

    bool ok() const { return device_ != 0; }

    void Pump(uint32_t) override {}
    void Advance(uint32_t) override {}
    bool Real() const override { return true; }
    uint64_t FramesPulled() const override { return 0; }

private:
    static void Callback(void* userdata, Uint8* stream, int len) {
        auto* self = static_cast<SdlAudioDevice*>(userdata);
        self->source_.Render(reinterpret_cast<int16_t*>(stream), uint32_t(len) / (kAudioChannels * 2));
    }

    AudioSource& source_;
    SDL_AudioDeviceID device_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::OpenSdl(AudioSource& source, std::string& error) {
    auto device = std::make_unique<SdlAudioDevice>(source, error);
    if (!device->ok()) return nullptr;
    return device;
}

}  // namespace quarn
