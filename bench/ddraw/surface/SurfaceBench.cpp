// A whole 640 x 480 16-bit frame (erase from the background, copy to the target, present) and
// the scaled image copy, in pixels per second, beside a plain memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "ddraw/DDraw.h"
#include "platform/headless/HeadlessWindow.h"

namespace quarn {
namespace {

constexpr int kW = 640, kH = 480;

void Fill(const SurfaceView& view) {
    for (int y = 0; y < view.Height; ++y)
        for (int x = 0; x < view.Width; ++x) view.Set(x, y, uint32_t(x * 31 + y * 17) & 0xFFFF);
}

// Windowed: PresentWorkBuffer copies into the target, BlitToWindow hands it to the display.
void BM_Frame(benchmark::State& state, bool withDisplay) {
    HeadlessWindow window({kW, kH, "bench", false, ""});
    TVTDDraw draw(withDisplay ? &window : nullptr, false, true);
    draw.InitDisplay(kW, kH, false, 16);
    Fill(draw.BackgroundDesc);
    for (auto _ : state) {
        draw.RestoreBackground(0, 0, kW, kH);
        draw.PresentWorkBuffer();
        draw.BlitToWindow();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK_CAPTURE(BM_Frame, headless_display, true);
BENCHMARK_CAPTURE(BM_Frame, layer_only, false);

// The same bytes moved twice (background to work, work to target), as the frame moves them.
void BM_MemcpyFrame(benchmark::State& state) {
    const size_t bytes = size_t(kW) * kH * 2;
    std::vector<uint8_t> a(bytes, 1), b(bytes), c(bytes);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        std::memcpy(c.data(), b.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_MemcpyFrame);

// A 320 x 240 image scaled to the whole 640 x 480 work buffer; items are destination pixels.
void BM_StretchImageScaled(benchmark::State& state) {
    TVTDDraw draw(nullptr, false, true);
    draw.InitDisplay(kW, kH, false, 16);
    std::vector<uint8_t> image(size_t(kW / 2) * (kH / 2) * 2, 0x5A);
    DrawTargetScope work(draw.WorkDesc);
    for (auto _ : state) {
        draw.StretchImage(image.data(), 0, 0, kW / 2, kH / 2, kW, kH);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}
BENCHMARK(BM_StretchImageScaled);

// The destination bytes of the scaled copy, moved by memcpy.
void BM_MemcpyScaledTarget(benchmark::State& state) {
    const size_t bytes = size_t(kW) * kH * 2;
    std::vector<uint8_t> a(bytes, 1), b(bytes);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kW * kH);
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_MemcpyScaledTarget);

}  // namespace
}  // namespace quarn
