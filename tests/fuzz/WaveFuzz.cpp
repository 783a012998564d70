// The WAV reader: the file loaded whole into a wave, and played as the script plays a wave file
// (a streamed player on the headless device, refilled frame by frame, looped, moved and resampled).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "sound/AudioStream.h"
#include "sound/DirectSound.h"
#include "sound/SoundSystem.h"
#include "sound/Wave.h"

namespace quarn::fuzz {
namespace {

class QuietMessages final : public SoundMessages {
public:
    void Report(const std::string&, const std::string&) override {}
};

constexpr uint32_t kFrameStep = SampleFramesPerStep(100, 3);

void LoadWhole(const uint8_t* data, size_t size, QuietMessages& messages) {
    TMemoryStream stream(std::vector<uint8_t>(data, data + size));
    TWave wave;
    Run([&] { wave.LoadFromStream(stream, messages); });
}

void Play(const std::string& path, QuietMessages& messages) {
    TSoundSystem system(TSoundOptions{true, false, ""});
    TDirectSound device(system, messages);
    Run([&] {
        auto player = device.CreateAudioFileStream(path);
        if (!player) return;
        player->SetBufferLength(50);
        player->Play();
        for (int frame = 0; frame < 8; ++frame) {
            if (frame == 3) {
                player->SetLooped(true);
                player->SetFrequency(11025);
            }
            if (frame == 5) player->SetPosition(player->GetWaveSize() / 2);
            system.Advance(kFrameStep);
            device.ServeStreamsNow();
        }
        player->Stop();
    });
}

}  // namespace
}  // namespace quarn::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quarn::fuzz::KeepReportChannel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarn::fuzz;
    QuietMessages messages;
    LoadWhole(data, size, messages);
    const MemoryFile file(data, size);
    Play(file.Path(), messages);
    return 0;
}
