// One 640 x 480 picture presented through the real window: with the renderer the window chooses
// (SDL's software one where GL is a software rasteriser, as under Xvfb) and with GL forced through
// SDL_RENDER_DRIVER, as a user may. Needs a display; without one, run it under Xvfb:
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bench/bench/window_present_bench
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Window.h"

namespace quarn {
namespace {

constexpr int kW = 640, kH = 480;

void Presents(benchmark::State& state, const char* renderDriver) {
    if (!std::getenv("DISPLAY")) return state.SkipWithError("no display (run under xvfb-run)");
    if (renderDriver) SDL_SetHint(SDL_HINT_RENDER_DRIVER, renderDriver);
    std::string error;
    auto window = OpenSdlWindow({kW, kH, "Quarn present bench", false, ""}, error);
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    if (!window) return state.SkipWithError(error.c_str());
    window->SetVsync(false);
    if (auto device = window->OpenRenderDevice(error)) state.SetLabel(device->BackendName());

    std::vector<uint16_t> pixels(size_t(kW) * kH);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint16_t(i * 2654435761u >> 16);
    const SurfaceView picture{kW, kH, kW * 2, reinterpret_cast<uint8_t*>(pixels.data()), PixelFormat::Rgb565()};
    uint16_t frame = 0;
    for (auto _ : state) {
        pixels[frame % pixels.size()] = frame;  // a picture that changes, as a playing show's does
        ++frame;
        window->Present(picture);
        Event e;
        while (window->PollEvent(e)) {
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PresentAsChosen(benchmark::State& state) { Presents(state, nullptr); }
BENCHMARK(BM_PresentAsChosen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PresentForcedGl(benchmark::State& state) { Presents(state, "opengl"); }
BENCHMARK(BM_PresentForcedGl)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace quarn
