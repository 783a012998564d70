// The players' costs, on files the build makes with the ffmpeg command line:
//  - UpdateFrame in steady state on a 640 x 480 MPEG-2 clip (one new frame per engine frame),
//    beside a bare decode loop of the same file: "x_bare" is the ratio of the two, measured in
//    this run;
//  - music decoding and resampling (MP3 and Ogg at 48 kHz to 44.1 kHz): "core_percent" is the
//    share of one core that playing in real time takes;
//  - opening a music and a video (with its sound track);
//  - a rewind (what a loop or a Stop does): the seek and the first samples or frame after it;
//  - allocations per frame in steady state: ours (operator new) and FFmpeg's (malloc and friends).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ddraw/DDraw.h"
#include "media/players/AnimPlay.h"
#include "media/players/DecodedSound.h"
#include "media/players/Music.h"
#include "platform/Dialogs.h"
#include "platform/MediaDecoder.h"
#include "sound/SoundSystem.h"

// ---- allocation counting: every allocation of the process goes through here

namespace {
std::atomic<uint64_t> gNews{0};
std::atomic<uint64_t> gMallocs{0};
}  // namespace

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
int posix_memalign(void** out, size_t alignment, size_t n) {
    gMallocs.fetch_add(1, std::memory_order_relaxed);
    void* p = __libc_memalign(alignment, n);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}

void* operator new(size_t n) {
    gNews.fetch_add(1, std::memory_order_relaxed);
    if (void* p = __libc_malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { __libc_free(p); }
void operator delete(void* p, size_t) noexcept { __libc_free(p); }

namespace quarn {
namespace {

const std::string kData = QUARN_BENCH_DATA;
const std::string kClip = kData + "/clip640.mpg";  // 640 x 480 MPEG-2, 25 fps, 20 s, with MP2 sound
constexpr int kWidth = 640, kHeight = 480;

double gBareNsPerFrame = 0;

using Clock = std::chrono::steady_clock;
double NsSince(Clock::time_point t) { return double(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - t).count()); }

std::unique_ptr<VideoDecoder> OpenVideo(const std::string& path) {
    int code = 0;
    auto input = MediaInput::Open(path, code);
    if (!input) return nullptr;
    const int stream = input->BestVideoStream();
    return stream >= 0 ? VideoDecoder::Open(std::move(input), stream, 1 << 26, code) : nullptr;
}

std::unique_ptr<AudioDecoder> OpenAudio(const std::string& path) {
    int code = 0;
    auto input = MediaInput::Open(path, code);
    if (!input) return nullptr;
    const int stream = input->BestAudioStream();
    return stream >= 0 ? AudioDecoder::Open(std::move(input), stream, code) : nullptr;
}

// The floor: decoding the clip's frames and nothing else.
void BM_BareDecodeLoop(benchmark::State& state) {
    auto video = OpenVideo(kClip);
    if (!video) return state.SkipWithError("cannot open the clip");
    double ns = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        const auto t = Clock::now();
        if (!video->DecodeNext()) {
            video->Rewind();
            video->DecodeNext();
        }
        video->TakeNext();
        ns += NsSince(t);
        ++frames;
    }
    gBareNsPerFrame = ns / double(frames);
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_BareDecodeLoop)->Unit(benchmark::kMillisecond);

// The player as the engine drives it: each engine frame 40 ms later, so each UpdateFrame brings
// one new frame, converts it and stretches it into a 640 x 480 work buffer.
void BM_UpdateFrameSteadyState(benchmark::State& state) {
    TVTDDraw draw(nullptr, false, true);
    draw.InitDisplay(kWidth, kHeight, false, 16);
    int32_t time = 0;
    TVTAnimPlay player(draw.WorkDesc, nullptr, [&] { return time; });
    player.Load(kClip, 0, 0, false, true, 0, 0, 0, false);
    if (!player.Opened()) return state.SkipWithError("cannot open the clip");
    player.Run();
    for (int i = 0; i < 30; ++i) time += 40, player.UpdateFrame(draw.WorkDesc);  // past the start
    double ns = 0;
    int64_t frames = 0;
    const uint64_t news = gNews, mallocs = gMallocs;
    for (auto _ : state) {
        time += 40;
        const auto t = Clock::now();
        player.UpdateFrame(draw.WorkDesc);
        ns += NsSince(t);
        ++frames;
    }
    state.counters["x_bare"] = gBareNsPerFrame > 0 ? ns / double(frames) / gBareNsPerFrame : 0;
    state.counters["news_per_frame"] = double(gNews - news) / double(frames);
    state.counters["mallocs_per_frame"] = double(gMallocs - mallocs) / double(frames);
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_UpdateFrameSteadyState)->Unit(benchmark::kMillisecond);

// Decoding and resampling one second of music; core_percent = that time per second played.
void BM_MusicDecodeOneSecond(benchmark::State& state, const std::string& file) {
    auto audio = OpenAudio(kData + "/" + file);
    if (!audio) return state.SkipWithError("cannot open the music");
    std::vector<int16_t> buffer(2 * 44100);
    double ns = 0;
    int64_t seconds = 0;
    const uint64_t news = gNews;
    for (auto _ : state) {
        const auto t = Clock::now();
        if (audio->Read(buffer.data(), 44100) < 44100) audio->Seek(0);
        ns += NsSince(t);
        ++seconds;
    }
    state.counters["core_percent"] = ns / double(seconds) / 1e9 * 100;
    state.counters["news_per_second"] = double(gNews - news) / double(seconds);
}
BENCHMARK_CAPTURE(BM_MusicDecodeOneSecond, mp3_48k, std::string("music48k.mp3"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MusicDecodeOneSecond, ogg_48k, std::string("music48k.ogg"))->Unit(benchmark::kMillisecond);

// Opening: a music (file, stream, decoder, the first samples) and a video with its sound track.
void BM_OpenMusic(benchmark::State& state) {
    TSoundSystem sound(TSoundOptions{true, false, ""});
    for (auto _ : state) {
        TVTMP3 music(sound.Mixer(), 0, kData + "/music48k.mp3", false);
        benchmark::DoNotOptimize(music.Opened);
    }
}
BENCHMARK(BM_OpenMusic)->Unit(benchmark::kMillisecond);

void BM_OpenVideoWithSound(benchmark::State& state) {
    TSoundSystem sound(TSoundOptions{true, false, ""});
    TVTDDraw draw(nullptr, false, true);
    draw.InitDisplay(kWidth, kHeight, false, 16);
    for (auto _ : state) {
        TVTAnimPlay player(draw.WorkDesc, &sound.Mixer(), [] { return 0; });
        player.Load(kClip, 0, 0, false, false, 0, 0, 0, false);
        benchmark::DoNotOptimize(player.Opened());
    }
}
BENCHMARK(BM_OpenVideoWithSound)->Unit(benchmark::kMillisecond);

// A rewind: the seek and what the first mix or frame after it needs.
void BM_RewindMusic(benchmark::State& state) {
    auto audio = OpenAudio(kData + "/music48k.mp3");
    std::vector<int16_t> buffer(2 * 1470);
    for (auto _ : state) {
        audio->Seek(0);
        audio->Read(buffer.data(), 1470);
    }
}
BENCHMARK(BM_RewindMusic)->Unit(benchmark::kMillisecond);

void BM_RewindVideo(benchmark::State& state) {
    auto video = OpenVideo(kClip);
    for (int i = 0; i < 100; ++i) video->DecodeNext();
    for (auto _ : state) {
        video->Rewind();
        video->DecodeNext();
    }
}
BENCHMARK(BM_RewindVideo)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
