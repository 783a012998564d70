// The media opener and decoders: the file opened as the players open it, its video decoded frame
// by frame and converted (scaled to a small picture), rewound and decoded again, and its sound
// decoded, moved to the middle and decoded again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "media/picture/PictureLimits.h"
#include "platform/MediaDecoder.h"

namespace quarn::fuzz {
namespace {

constexpr int kFrames = 6;

void DecodeVideo(const std::string& path) {
    int code = 0;
    auto input = MediaInput::Open(path, code);
    if (!input) return;
    const int stream = input->BestVideoStream();
    if (stream < 0) return;
    auto video = VideoDecoder::Open(std::move(input), stream, kMaxPicturePixels, code);
    if (!video) return;
    constexpr int kWidth = 32, kHeight = 24;
    std::vector<uint8_t> rows(size_t(kWidth) * kHeight * 3);
    std::unique_ptr<BgrConverter> converter;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < kFrames && video->DecodeNext(); ++i) {
            video->TakeNext();
            if (!converter) converter = BgrConverter::Create(*video, kWidth, kHeight);
            if (converter) converter->Convert(*video, rows.data(), kWidth * 3);
        }
        video->Rewind();
    }
}

void DecodeSound(const std::string& path) {
    int code = 0;
    auto input = MediaInput::Open(path, code);
    if (!input) return;
    const int stream = input->BestAudioStream();
    if (stream < 0) return;
    auto sound = AudioDecoder::Open(std::move(input), stream, code);
    if (!sound) return;
    std::vector<int16_t> samples(2 * 4096);
    for (int i = 0; i < kFrames && !sound->Ended(); ++i) sound->Read(samples.data(), 4096);
    sound->Seek(sound->StatedDuration() / 2);
    for (int i = 0; i < 2 && !sound->Ended(); ++i) sound->Read(samples.data(), 4096);
}

}  // namespace
}  // namespace quarn::fuzz

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    quarn::fuzz::KeepReportChannel();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarn::fuzz;
    const MemoryFile file(data, size);
    Run([&] {
        DecodeVideo(file.Path());
        DecodeSound(file.Path());
    });
    return 0;
}
