// One 640 x 480 frame of the accelerated engine: a clear, a full-screen background and N blended
// 64 x 64 sprites (alpha 128 over texels of varied alpha), on the software device and, when a
// display is there (run under xvfb-run), on the window's device; texture creation at two sizes;
// and the 2D engine drawing the same scene its own way (the background restored, then the sprites
// blended at alpha 128 in 5-6-5); beside them SDL's own software renderer on the same scene, which
// the headless device does not use (it is one step off at full alpha over translucent texels).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ddraw/DDraw.h"
#include "ddraw/DrawTarget.h"
#include "ddraw/Sprite.h"
#include "platform/headless/SoftwareRenderDevice.h"
#include "platform/Window.h"

namespace quarn {
namespace {

constexpr int kW = 640, kH = 480, kSprite = 64;

std::vector<uint32_t> Pixels(int w, int h, bool opaque) {
    std::vector<uint32_t> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t a = opaque ? 255 : uint32_t(x * 4 + y) & 0xFF;
            px[size_t(y) * w + x] = a << 24 | ((uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) & 0xFFFFFF);
        }
    return px;
}

// Where sprite i of n stands: spread over the frame, some over its edges.
RenderRect SpriteAt(int i) { return {(i * 97) % (kW + 32) - 32, (i * 61) % (kH + 32) - 32, kSprite, kSprite}; }

void DrawFrame(RenderDevice& device, const RenderTexture& background, const RenderTexture& sprite, int count) {
    device.Clear(0x000000);
    device.Draw(background, {0, 0, kW, kH}, {0, 0, kW, kH}, 255);
    for (int i = 0; i < count; ++i) device.Draw(sprite, {0, 0, kSprite, kSprite}, SpriteAt(i), 128);
}

void Frames(benchmark::State& state, RenderDevice& device, bool readBack) {
    std::string error;
    const auto bgPixels = Pixels(kW, kH, true), spritePixels = Pixels(kSprite, kSprite, false);
    auto background = device.CreateTexture(kW, kH, bgPixels.data(), error);
    auto sprite = device.CreateTexture(kSprite, kSprite, spritePixels.data(), error);
    if (!background || !sprite) return state.SkipWithError(error.c_str());
    std::vector<uint32_t> frame;
    for (auto _ : state) {
        DrawFrame(device, *background, *sprite, int(state.range(0)));
        if (readBack && !device.ReadFrame(frame, error)) return state.SkipWithError(error.c_str());
        device.Present();
        benchmark::ClobberMemory();
    }
    state.SetLabel(device.BackendName());
}

void BM_SoftwareFrame(benchmark::State& state) {
    std::string error;
    auto device = OpenSoftwareRenderDevice(kW, kH, error);
    if (!device) return state.SkipWithError(error.c_str());
    Frames(state, *device, false);
}
BENCHMARK(BM_SoftwareFrame)->Arg(1)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

// The window's device with the frame read back, which waits for the GPU to finish it (what a
// recorded frame costs); vsync off.
void BM_WindowFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) return state.SkipWithError("no display (run under xvfb-run)");
    std::string error;
    auto window = OpenSdlWindow({kW, kH, "Quarn bench", false, ""}, error);
    if (!window) return state.SkipWithError(error.c_str());
    auto device = window->OpenRenderDevice(error);
    if (!device) return state.SkipWithError(error.c_str());
    device->SetVsync(false);
    Frames(state, *device, true);
}
BENCHMARK(BM_WindowFrame)->Arg(1)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

// SDL's software renderer on an offscreen ARGB8888 surface, drawing the same frame.
void BM_SdlSoftwareRendererFrame(benchmark::State& state) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) return state.SkipWithError(SDL_GetError());
    auto texture = [&](int w, int h, bool opaque) {
        const auto px = Pixels(w, h, opaque);
        SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        SDL_UpdateTexture(t, nullptr, px.data(), w * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    };
    SDL_Texture* background = texture(kW, kH, true);
    SDL_Texture* sprite = texture(kSprite, kSprite, false);
    SDL_SetTextureAlphaMod(sprite, 128);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, background, nullptr, nullptr);
        for (int i = 0; i < int(state.range(0)); ++i) {
            const RenderRect at = SpriteAt(i);
            const SDL_Rect dst{at.X, at.Y, at.W, at.H};
            SDL_RenderCopy(renderer, sprite, nullptr, &dst);
        }
        SDL_RenderFlush(renderer);
        benchmark::ClobberMemory();
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_SdlSoftwareRendererFrame)->Arg(1)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_SoftwareCreateTexture(benchmark::State& state) {
    std::string error;
    auto device = OpenSoftwareRenderDevice(kW, kH, error);
    const int w = int(state.range(0)), h = int(state.range(1));
    const auto pixels = Pixels(w, h, false);
    for (auto _ : state) {
        auto texture = device->CreateTexture(w, h, pixels.data(), error);
        benchmark::DoNotOptimize(texture.get());
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_SoftwareCreateTexture)->Args({64, 64})->Args({640, 480});

// The 2D engine: the background buffer restored over the whole work buffer, then each sprite
// blended at alpha 128 (its picture 5-6-5, loaded from a raw sprite file as the engine does).
void BM_DDrawFrame(benchmark::State& state) {
    TVTDDraw draw{nullptr, false, true};
    draw.InitDisplay(kW, kH, false, 16);
    DrawTargetScope target(draw.WorkDesc);
    TVTSprite sprite(&draw);
    std::vector<uint8_t> raw{kSprite, 0, kSprite, 0};
    for (uint32_t p : Pixels(kSprite, kSprite, true)) {
        const uint16_t v = uint16_t(PixelFormat::Rgb565().FromRgb(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)) | 1);
        raw.push_back(uint8_t(v));
        raw.push_back(uint8_t(v >> 8));
    }
    char path[] = "/tmp/quarn-bench-XXXXXX.spr";
    const int fd = mkstemps(path, 4);
    if (fd < 0 || write(fd, raw.data(), raw.size()) != ssize_t(raw.size())) return state.SkipWithError("no sprite file");
    close(fd);
    const bool loaded = sprite.LoadFromFile(path);
    unlink(path);
    if (!loaded) return state.SkipWithError("sprite not loaded");
    const auto bg = Pixels(kW, kH, true);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t p = bg[size_t(y) * kW + x];
            draw.BackgroundDesc.Set(x, y, PixelFormat::Rgb565().FromRgb(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)));
        }
    sprite.Alpha = 128;
    for (auto _ : state) {
        draw.RestoreBackground(0, 0, kW, kH);
        for (int i = 0; i < int(state.range(0)); ++i) {
            const RenderRect at = SpriteAt(i);
            sprite.X = at.X;
            sprite.Y = at.Y;
            sprite.DrawSprite();
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DDrawFrame)->Arg(1)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarn
