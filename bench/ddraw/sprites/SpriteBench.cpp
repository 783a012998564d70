// Sprite drawing on a 640 x 480 buffer in 5-6-5 and 5-5-5, beside the same work through SDL2's
// surface blitter and a per-row memcpy. Items are destination pixels; each iteration draws the
// sprite at four positions wholly inside the buffer.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/blend/Blend.h"
#include "ddraw/DDraw.h"
#include "ddraw/DrawTarget.h"
#include "ddraw/Sprite.h"

namespace quarn {
namespace {

// Draws a 16-bit sprite at fixed positions on a 640 x 480 work buffer and counts destination
// pixels per second, comparing the engine's sprite calls, single blend kernels, SDL2 blits and row
// memcpy. Scene builds the shared state: it initialises the display, writes a raw sprite file,
// loads it and then fills the work and background buffers with a pattern. Run repeats a draw
// callback at the four positions in kPositions and reports size x size items per draw. Each
// position keeps a 256 x 256 sprite inside: the third is (340, 190), whose far corner is (595,
// 445).
constexpr int kW = 640, kH = 480;
constexpr int kPositions[4][2] = {{0, 0}, {101, 37}, {kW - 300, kH - 290}, {17, 150}};

// Pixel value 0 is the transparent key; for example x = 3, y = 5 gives (3 + 5) % 8 == 0 and so 0.
uint16_t PatternPixel(int x, int y, bool is555) {
    // every eighth pixel transparent, the rest a colour pattern
    if ((x + y) % 8 == 0) return 0;
    const uint32_t v = uint32_t(x * 2654435761u ^ y * 40503u);
    // Masking to 15 bits keeps 5-5-5 values in range, and OR-ing in 1 keeps every other pixel
    // nonzero so no pattern pixel matches the key by chance.
    return uint16_t(is555 ? (v & 0x7FFF) | 1 : (v & 0xFFFF) | 1);
}

// A work buffer of the given format and a sprite of size x size pattern pixels.
struct Scene {
    TVTDDraw Draw{nullptr, false, true};
    TVTSprite Sprite;
    DrawTargetScope Target;

    // Member order matters: Draw is built first, InitDraw runs InitDisplay before Sprite gets the
    // pointer, and Target is built last, from a WorkDesc that is already set up.
    Scene(int bits, int size) : Sprite(InitDraw(bits)), Target(Draw.WorkDesc) {
        const bool is555 = bits == 15;
        // Raw sprite header of little-endian 16-bit width and height; size 256 gives {0, 1, 0, 1}.
        // The pixels follow as little-endian 16-bit values.
        std::vector<uint8_t> raw{uint8_t(size), uint8_t(size >> 8), uint8_t(size), uint8_t(size >> 8)};
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const uint16_t p = PatternPixel(x, y, is555);
                raw.push_back(uint8_t(p));
                raw.push_back(uint8_t(p >> 8));
            }
        char path[] = "/tmp/quarn-bench-XXXXXX.spr";
        // A suffix length of 4 keeps ".spr" after the six random characters.
        const int fd = mkstemps(path, 4);
        if (fd >= 0) {
            benchmark::DoNotOptimize(write(fd, raw.data(), raw.size()));
            close(fd);
            Sprite.LoadFromFile(path);
            // The file is removed as soon as it is loaded.
            unlink(path);
        }
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) Draw.WorkDesc.Set(x, y, PatternPixel(y, x, is555));
        // The background starts as a copy of the work buffer, at 2 bytes per pixel, for
        // RestoreBackground to copy from.
        std::memcpy(Draw.BackgroundDesc.Pixels, Draw.WorkDesc.Pixels, size_t(kW) * kH * 2);
    }
    TVTDDraw* InitDraw(int bits) {
        Draw.InitDisplay(kW, kH, false, bits);
        return &Draw;
    }
};

template <class F>
void Run(benchmark::State& state, int size, F draw) {
    for (auto _ : state) {
        for (const auto& p : kPositions) draw(p[0], p[1]);
        // Keeps the compiler from discarding the buffer writes.
        benchmark::ClobberMemory();
    }
    // Four draws of size x size pixels per iteration; size 64 gives 16384 items.
    state.SetItemsProcessed(state.iterations() * 4 * int64_t(size) * size);
}

enum class Op { Put, Keyed, BlendWide, BlendPairs, BlendPerPixel, ScaleKeyed, ScaleOpaque, Restore };

void BM_Sprite(benchmark::State& state, Op op, int bits, int size, int alpha) {
    Scene s(bits, size);
    TVTSprite& sp = s.Sprite;
    sp.Alpha = alpha;
    // BlendPairs differs from BlendWide only in clearing HasMMX before drawing.
    s.Draw.HasMMX = op != Op::BlendPairs;
    // Only moves the sprite; each case then calls the drawing method it measures.
    auto at = [&](int x, int y) {
        sp.X = x;
        sp.Y = y;
    };
    switch (op) {
        case Op::Put: return Run(state, size, [&](int x, int y) { at(x, y), sp.PutSprite(); });
        case Op::Keyed: return Run(state, size, [&](int x, int y) { at(x, y), sp.DrawSprite(); });
        case Op::BlendWide:
        case Op::BlendPairs: return Run(state, size, [&](int x, int y) { at(x, y), sp.DrawSprite(); });
        case Op::BlendPerPixel:
            // the sprite's last column on the buffer's edge: the partly-visible way
            return Run(state, size, [&](int, int y) { at(kW - size, y), sp.DrawSprite(); });
        case Op::ScaleKeyed:
        case Op::ScaleOpaque: {
            // to the size the arguments give, at (100, 90)
            const int w = int(state.range(0)), h = int(state.range(1));
            for (auto _ : state) {
                at(100, 90);
                op == Op::ScaleKeyed ? sp.DrawScaled(w, h) : sp.PutScaled(w, h);
                benchmark::ClobberMemory();
            }
            return state.SetItemsProcessed(state.iterations() * w * h);
        }
        case Op::Restore: return Run(state, size, [&](int x, int y) { s.Draw.RestoreBackground(x, y, size, size); });
    }
}

// One kernel set's blend (alpha below 255) or keyed copy (alpha 255) over a size x size block of
// the buffer, without the sprite around it.
void BM_Kernel(benchmark::State& state, const char* name, int bits, int size, int alpha) {
    const blend::Kernels* kernels = nullptr;
    // The loop keeps the last kernel set with a matching name; if none is usable, the benchmark is
    // skipped.
    for (const blend::Kernels* k : blend::UsableKernels())
        if (std::strcmp(k->Name, name) == 0) kernels = k;
    if (!kernels) return state.SkipWithError("not on this CPU");
    Scene s(bits, size);
    const auto layout = bits == 15 ? blend::Layout::Rgb555 : blend::Layout::Rgb565;
    Run(state, size, [&](int x, int y) {
        // The source stride is size * 2 bytes because the sprite's rows are packed.
        const blend::Block block{s.Draw.WorkDesc.At(x, y), s.Draw.WorkDesc.Pitch, s.Sprite.Pixels(), size * 2, size, size};
        // Alpha 255 selects the keyed copy instead of a blend.
        if (alpha < 255)
            kernels->Blend(block, alpha, layout, true);
        else
            kernels->KeyCopy16(block);
    });
}

// The same copies through SDL2's surface blitter.
enum class SdlOp { Copy, ColorKey, AlphaMod, Scaled };

void BM_Sdl(benchmark::State& state, SdlOp op, int bits, int size, int alpha) {
    Scene s(bits, size);
    const Uint32 format = bits == 15 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
    // SDL reads the source pixels from this vector, so it must outlive src.
    std::vector<uint8_t> spritePixels(s.Sprite.Pixels(), s.Sprite.Pixels() + size_t(size) * size * 2);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(spritePixels.data(), size, size, 16, size * 2, format);
    // dst wraps the work buffer itself, with a pitch of kW * 2 bytes, so blits land where the
    // engine draws.
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormatFrom(s.Draw.WorkDesc.Pixels, kW, kH, 16, kW * 2, format);
    // Copy and ColorKey blit with no blending; AlphaMod switches the mode to BLEND below.
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    // Key 0 matches the pattern's transparent pixels.
    if (op == SdlOp::ColorKey) SDL_SetColorKey(src, SDL_TRUE, 0);
    if (op == SdlOp::AlphaMod) {
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(src, Uint8(alpha));
    }
    if (op == SdlOp::Scaled) {
        const int w = int(state.range(0)), h = int(state.range(1));
        for (auto _ : state) {
            SDL_Rect d{100, 90, w, h};
            SDL_BlitScaled(src, nullptr, dst, &d);
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * w * h);
    } else {
        Run(state, size, [&](int x, int y) {
            SDL_Rect d{x, y, size, size};
            SDL_BlitSurface(src, nullptr, dst, &d);
        });
    }
    // Both surfaces wrap memory owned elsewhere, and SDL does not free memory it did not allocate.
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

// The floor for any copy: one memcpy per sprite row into the buffer.
void BM_RowMemcpy(benchmark::State& state, int /*alpha*/, int bits, int size) {
    Scene s(bits, size);
    const uint8_t* src = s.Sprite.Pixels();
    Run(state, size, [&](int x, int y) {
        for (int row = 0; row < size; ++row)
            std::memcpy(s.Draw.WorkDesc.At(x, y + row), src + size_t(row) * size * 2, size_t(size) * 2);
    });
}

// The same per-row memcpy between two screen-sized buffers: the memory traffic of
// RestoreBackground, whose source rows lie a screen row apart instead of packed in a sprite.
void BM_ScreenRowMemcpy(benchmark::State& state, int /*alpha*/, int bits, int size) {
    Scene s(bits, size);
    Run(state, size, [&](int x, int y) {
        for (int row = 0; row < size; ++row)
            std::memcpy(s.Draw.WorkDesc.At(x, y + row), s.Draw.BackgroundDesc.At(x, y + row), size_t(size) * 2);
    });
}

// Registers four cases per name: 5-6-5 (16) and 5-5-5 (15), each at 256 and 64 pixels, with bits
// and size appended after the given arguments.
#define SIZES(name, fn, ...)                                              \
    BENCHMARK_CAPTURE(fn, name##_565_256, __VA_ARGS__, 16, 256);          \
    BENCHMARK_CAPTURE(fn, name##_555_256, __VA_ARGS__, 15, 256);          \
    BENCHMARK_CAPTURE(fn, name##_565_64, __VA_ARGS__, 16, 64);            \
    BENCHMARK_CAPTURE(fn, name##_555_64, __VA_ARGS__, 15, 64)

// These adapters take alpha before bits and size to match the order in which SIZES appends its
// arguments, then pass them on in the order the benchmark functions take.
void BM_SpriteA(benchmark::State& st, Op op, int alpha, int bits, int size) { BM_Sprite(st, op, bits, size, alpha); }
void BM_KernelA(benchmark::State& st, const char* k, int alpha, int bits, int size) { BM_Kernel(st, k, bits, size, alpha); }
void BM_SdlA(benchmark::State& st, SdlOp op, int alpha, int bits, int size) { BM_Sdl(st, op, bits, size, alpha); }

SIZES(memcpy_rows, BM_RowMemcpy, 255);
SIZES(put, BM_SpriteA, Op::Put, 255);
SIZES(memcpy_screen_rows, BM_ScreenRowMemcpy, 255);
SIZES(restore_background, BM_SpriteA, Op::Restore, 255);
SIZES(sdl_copy, BM_SdlA, SdlOp::Copy, 255);
SIZES(keyed, BM_SpriteA, Op::Keyed, 255);
SIZES(sdl_colorkey, BM_SdlA, SdlOp::ColorKey, 255);
SIZES(blend_wide_a128, BM_SpriteA, Op::BlendWide, 128);
SIZES(blend_wide_a200, BM_SpriteA, Op::BlendWide, 200);
SIZES(blend_pairs_a128, BM_SpriteA, Op::BlendPairs, 128);
SIZES(blend_pairs_a200, BM_SpriteA, Op::BlendPairs, 200);
SIZES(blend_per_pixel_a128, BM_SpriteA, Op::BlendPerPixel, 128);
SIZES(kernel_keyed_portable, BM_KernelA, "portable", 255);
SIZES(kernel_keyed_sse2, BM_KernelA, "sse2", 255);
SIZES(kernel_keyed_avx2, BM_KernelA, "avx2", 255);
SIZES(kernel_keyed_avx512, BM_KernelA, "avx512", 255);
SIZES(kernel_portable_a128, BM_KernelA, "portable", 128);
SIZES(kernel_sse2_a128, BM_KernelA, "sse2", 128);
SIZES(kernel_avx2_a128, BM_KernelA, "avx2", 128);
SIZES(kernel_avx512_a128, BM_KernelA, "avx512", 128);
SIZES(sdl_alphamod_a128, BM_SdlA, SdlOp::AlphaMod, 128);
SIZES(sdl_alphamod_a200, BM_SdlA, SdlOp::AlphaMod, 200);
// Scaled 256 x 256 sprites: enlarged to 400 x 300, reduced to 160 x 120 and to 96 x 72.
#define SCALED_SIZES ->Args({400, 300})->Args({160, 120})->Args({96, 72})
// Each Args pair becomes state.range(0) and state.range(1), the target width and height of the
// scaled draw.
BENCHMARK_CAPTURE(BM_SpriteA, scale_keyed_565_256, Op::ScaleKeyed, 255, 16, 256) SCALED_SIZES;
BENCHMARK_CAPTURE(BM_SpriteA, scale_opaque_565_256, Op::ScaleOpaque, 255, 16, 256) SCALED_SIZES;
BENCHMARK_CAPTURE(BM_SdlA, sdl_scaled_565_256, SdlOp::Scaled, 255, 16, 256) SCALED_SIZES;
BENCHMARK_CAPTURE(BM_SpriteA, scale_keyed_555_256, Op::ScaleKeyed, 255, 15, 256) SCALED_SIZES;
BENCHMARK_CAPTURE(BM_SdlA, sdl_scaled_555_256, SdlOp::Scaled, 255, 15, 256) SCALED_SIZES;

}  // namespace
}  // namespace quarn
