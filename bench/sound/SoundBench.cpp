// The mixer's cost per second of output for 1, 8 and 32 looping streams, at the output rate and
// resampled, beside a plain memcpy of the same output bytes; one device callback of 1024 frames
// with 32 streams; and one streamed wave's refill as the engine serves it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "sound/AudioStream.h"
#include "sound/Mixer.h"
#include "sound/SoundSystem.h"

namespace quarn {
namespace {

constexpr uint32_t kCallbackFrames = 1024;  // what the SDL device asks for at a time
constexpr uint32_t kSecond = kAudioRate;

std::vector<uint8_t> NoiseBytes(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    std::vector<uint8_t> b(n);
    for (uint8_t& v : b) v = uint8_t(gen());
    return b;
}

// Looping one-second 16-bit stereo voices playing at rate, volume and pan set off 0 so the gain
// multiplications are real.
struct Voices {
    Voices(int count, uint32_t rate) {
        const std::vector<uint8_t> fmt = MakePcmFormat(2, rate, 16);
        for (int i = 0; i < count; ++i) {
            const std::vector<uint8_t> data = NoiseBytes(4 * size_t(rate), uint32_t(i));
            VoiceDesc desc;
            desc.Flags = 0xE0;
            desc.BufferBytes = uint32_t(data.size());
            desc.Format = fmt.data();
            desc.FormatSize = fmt.size();
            std::unique_ptr<MixerVoice> voice;
            mixer.CreateVoice(desc, voice);
            uint8_t *p1, *p2;
            uint32_t l1, l2;
            voice->Lock(0, desc.BufferBytes, &p1, &l1, &p2, &l2);
            std::memcpy(p1, data.data(), l1);
            voice->Unlock(p1, l1, p2, l2);
            voice->SetVolume(-300 - 10 * i);
            voice->SetPan(i % 2 ? 1000 : -1000);
            voice->Play(true);
            voices.push_back(std::move(voice));
        }
    }
    TMixer mixer;
    std::vector<std::unique_ptr<MixerVoice>> voices;
};

// CPU seconds per stream-second of output (shown as e.g. "80u": 80 microseconds).
void SetPerStreamSecond(benchmark::State& state, int streams) {
    state.counters["per_stream_second"] = benchmark::Counter(
        double(streams), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One second of output in callback-sized pieces per iteration: the time per iteration is the cost
// of one second; divided by the streams it is the cost of one stream-second.
void BM_MixSecond(benchmark::State& state, uint32_t rate) {
    const int streams = int(state.range(0));
    Voices v(streams, rate);
    std::vector<int16_t> out(2 * kCallbackFrames);
    for (auto _ : state) {
        for (uint32_t done = 0; done < kSecond; done += kCallbackFrames) {
            v.mixer.Render(out.data(), std::min(kCallbackFrames, kSecond - done));
            benchmark::DoNotOptimize(out.data());
        }
    }
    SetPerStreamSecond(state, streams);
    state.SetBytesProcessed(int64_t(state.iterations()) * kSecond * 4);
}
BENCHMARK_CAPTURE(BM_MixSecond, same_rate, 44100u)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MixSecond, resampled_22050, 22050u)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_MixSecond, resampled_48000, 48000u)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

// The floor: copying one second of output bytes, in the same pieces.
void BM_MemcpySecond(benchmark::State& state) {
    const std::vector<uint8_t> source = NoiseBytes(kSecond * 4, 99);
    std::vector<uint8_t> out(kCallbackFrames * 4);
    for (auto _ : state) {
        for (uint32_t done = 0; done < kSecond; done += kCallbackFrames) {
            const uint32_t n = std::min(kCallbackFrames, kSecond - done);
            std::memcpy(out.data(), source.data() + size_t(done) * 4, size_t(n) * 4);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSecond * 4);
}
BENCHMARK(BM_MemcpySecond)->Unit(benchmark::kMicrosecond);

// One device callback of 1024 frames with 32 streams in one mixer.
void BM_Callback(benchmark::State& state, uint32_t rate) {
    Voices v(32, rate);
    std::vector<int16_t> out(2 * kCallbackFrames);
    for (auto _ : state) {
        v.mixer.Render(out.data(), kCallbackFrames);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK_CAPTURE(BM_Callback, 32_streams_same_rate, 44100u)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Callback, 32_streams_resampled, 48000u)->Unit(benchmark::kMicrosecond);

// A temporary folder with a five-second 16-bit stereo wave file.
class WaveFileOnDisk {
public:
    WaveFileOnDisk() {
        std::string templ = (std::filesystem::temp_directory_path() / "quarn-bench-XXXXXX").string();
        if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        dir_ = templ;
        path = (dir_ / "a.wav").string();
        const std::vector<uint8_t> fmt = MakePcmFormat(2, 44100, 16);
        const std::vector<uint8_t> data = NoiseBytes(4 * 5 * kSecond, 7);
        std::ofstream out(path, std::ios::binary);
        auto put32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        out.write("RIFF", 4), put32(uint32_t(4 + 8 + fmt.size() + 8 + data.size())), out.write("WAVEfmt ", 8);
        put32(uint32_t(fmt.size())), out.write(reinterpret_cast<const char*>(fmt.data()), std::streamsize(fmt.size()));
        out.write("data", 4), put32(uint32_t(data.size()));
        out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
    }
    ~WaveFileOnDisk() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string path;

private:
    std::filesystem::path dir_;
};

// One refill of a looping streamed wave after a recorded frame's worth of play (1470 frames read
// from the file into the ring); the mixing of that frame is not timed.
void BM_Refill(benchmark::State& state) {
    WaveFileOnDisk file;
    TSoundSystem system(TSoundOptions{true, false, ""});
    TDirectSound device(system);
    auto player = device.CreateAudioFileStream(file.path);
    player->SetLooped(true);
    player->Play();
    const uint32_t step = SampleFramesPerStep(100, 3);
    for (auto _ : state) {
        state.PauseTiming();
        system.Advance(step);
        state.ResumeTiming();
        device.ServeStreamsNow();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * step * 4);
}
BENCHMARK(BM_Refill)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarn
