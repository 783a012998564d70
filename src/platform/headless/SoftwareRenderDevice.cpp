/*
 * Keeps the frame as one ARGB word per pixel in memory, and textures as copied pixel arrays. Draw
 * clips the destination rectangle to the frame and picks each row's and column's texel by
 * centre-sampled nearest mapping. It then copies each row or blends it through the kernel set
 * chosen once per process, portable or SSE2, which give the same pixels. Sizes are checked against
 * kSoftwareSizeLimit before anything is allocated.
 */
#include "platform/headless/SoftwareRenderDevice.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <new>
#include <vector>

#include "graphics/blend/KernelChoice.h"
#include "platform/RenderDraw.h"

namespace quarn {
namespace {

// floor(x / 255), exact for every x below 65536 (every product of two bytes).
constexpr uint32_t Div255(uint32_t x) { return (x * 0x8081u) >> 23; }

// a = 0 leaves d and a = 255 gives s by the formula itself, so no pixel needs a branch.
void BlendRowPortable(uint32_t* dst, const uint32_t* src, int count, uint32_t alpha) {
    for (int i = 0; i < count; ++i) {
        const uint32_t s = src[i], d = dst[i];
        // Example: texel alpha 255 at draw alpha 128 gives a = 32640 / 255 = 128. White over red
        // 50 then gives 128 + floor(50 * 127 / 255) = 128 + 24 = 152.
        const uint32_t a = Div255((s >> 24) * alpha), ia = 255 - a;
        const uint32_t r = Div255(((s >> 16) & 0xFF) * a) + Div255(((d >> 16) & 0xFF) * ia);
        const uint32_t g = Div255(((s >> 8) & 0xFF) * a) + Div255(((d >> 8) & 0xFF) * ia);
        const uint32_t b = Div255((s & 0xFF) * a) + Div255((d & 0xFF) * ia);
        // Each channel sums to at most 255, so nothing spills into the next byte; the output alpha
        // is forced to 255.
        dst[i] = 0xFF000000u | r << 16 | g << 8 | b;
    }
}

#if defined(__SSE2__)
// The same floor(x / 255) in 16-bit lanes, exact for x up to 255 * 255: with t = x + 1,
// (t + (t >> 8)) >> 8.
inline __m128i Div255(__m128i x) {
    // Check at the top: x = 65025 gives t = 65026, t >> 8 = 254, and (65026 + 254) >> 8 = 255; the
    // sum stays within an unsigned 16-bit lane.
    const __m128i t = _mm_add_epi16(x, _mm_set1_epi16(1));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Two pixels widened to 16-bit lanes (b, g, r, a, b, g, r, a) blended; the alpha lanes are
// left over and replaced by the caller.
inline __m128i BlendPair(__m128i s, __m128i d, __m128i alpha) {
    // Shuffle selector 0xFF copies lane 3, the texel's alpha, into all four lanes of each pixel,
    // so every channel is scaled by its own pixel's alpha.
    const __m128i texelAlpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF);
    const __m128i a = Div255(_mm_mullo_epi16(texelAlpha, alpha));
    const __m128i ia = _mm_sub_epi16(_mm_set1_epi16(255), a);
    return _mm_add_epi16(Div255(_mm_mullo_epi16(s, a)), Div255(_mm_mullo_epi16(d, ia)));
}

// Four pixels at a time in 16-bit lanes, the rest one by one.
void BlendRowSse2(uint32_t* dst, const uint32_t* src, int count, uint32_t alpha) {
    const __m128i zero = _mm_setzero_si128(), alphas = _mm_set1_epi16(static_cast<short>(alpha));
    const __m128i opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    // The low unpack widens pixels 0 and 1, the high one pixels 2 and 3. Every lane result is at
    // most 255, so the saturating pack returns them unchanged and in order.
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = BlendPair(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero), alphas);
        const __m128i hi = BlendPair(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero), alphas);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_packus_epi16(lo, hi), opaque));
    }
    // The 0 to 3 pixels left over take the portable path, which gives the same values.
    BlendRowPortable(dst + i, src + i, count - i, alpha);
}
#endif

// The SSE2 entry is null in builds without SSE2.
KernelTable<SoftwareBlendKernels> Table() {
    return {{&PortableSoftwareBlendKernels(), Sse2SoftwareBlendKernels(), nullptr, nullptr}};
}

// Nearest source index for destination index i of n, for a source span of m, sampled at the centre.
inline int NearestIndex(int i, int n, int m) {
    return static_cast<int>((2 * static_cast<int64_t>(i) + 1) * m / (2 * static_cast<int64_t>(n)));
}

// An empty result means the size is accepted; callers test error.empty().
std::string SizeError(int width, int height) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width <= 0 || height <= 0) return "invalid size " + size;
    if (width > kSoftwareSizeLimit || height > kSoftwareSizeLimit)
        return "size " + size + " is beyond the largest, " + std::to_string(kSoftwareSizeLimit) + " x " +
               std::to_string(kSoftwareSizeLimit);
    return {};
}

class SoftwareTexture final : public RenderTexture {
public:
    // Opaque is decided once here, from every texel having alpha 255, so Draw can copy rows
    // instead of blending them.
    SoftwareTexture(const void* device, int width, int height, std::vector<uint32_t> pixels)
        : device_(device), width_(width), height_(height), pixels_(std::move(pixels)),
          opaque_(std::all_of(pixels_.begin(), pixels_.end(), [](uint32_t p) { return (p >> 24) == 0xFF; })) {}

    int Width() const override { return width_; }
    int Height() const override { return height_; }

    const void* Device() const { return device_; }
    const uint32_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
    bool Opaque() const { return opaque_; }

private:
    const void* device_;
    int width_, height_;
    std::vector<uint32_t> pixels_;
    bool opaque_;
};

class SoftwareRenderDevice final : public RenderDevice {
public:
    SoftwareRenderDevice(int width, int height, std::vector<uint32_t> frame)
        : width_(width), height_(height), frame_(std::move(frame)) {}

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    std::string BackendName() const override { return "software"; }

    std::unique_ptr<RenderTexture> CreateTexture(int width, int height, const uint32_t* pixels,
                                                 std::string& error) override {
        error = SizeError(width, height);
        if (!error.empty()) return nullptr;
        if (!pixels) {
            error = "no pixels";
            return nullptr;
        }
        try {
            // pixels must point to width * height words; they are copied, so the caller keeps its
            // buffer.
            std::vector<uint32_t> copy(pixels, pixels + static_cast<size_t>(width) * height);
            return std::make_unique<SoftwareTexture>(this, width, height, std::move(copy));
        } catch (const std::bad_alloc&) {
            error = "out of memory";
            return nullptr;
        }
    }

    // The colour's alpha is ignored, which keeps the frame opaque.
    void Clear(uint32_t argb) override { std::fill(frame_.begin(), frame_.end(), 0xFF000000u | (argb & 0xFFFFFFu)); }

    void Draw(const RenderTexture& texture, const RenderRect& source, const RenderRect& destination,
              uint8_t alpha) override {
        const auto* t = dynamic_cast<const SoftwareTexture*>(&texture);
        // Textures of another kind or of another device are skipped, as are draws that
        // DrawsSomething rejects.
        if (!t || t->Device() != this || !DrawsSomething(texture, source, destination, alpha)) return;
        // The sums are taken in 64 bits so that a large X + W cannot overflow before clipping.
        const int x0 = std::max(destination.X, 0), x1 = std::min<int64_t>(int64_t(destination.X) + destination.W, width_);
        const int y0 = std::max(destination.Y, 0), y1 = std::min<int64_t>(int64_t(destination.Y) + destination.H, height_);
        if (x0 >= x1 || y0 >= y1) return;
        const int count = x1 - x0;
        const bool scaledX = destination.W != source.W;
        // Columns are mapped from the unclipped rectangle (x0 - destination.X + i), so clipping
        // keeps the same texels. They are computed once per draw and reused on every row.
        if (scaledX) {
            columns_.resize(count);
            for (int i = 0; i < count; ++i)
                columns_[i] = source.X + NearestIndex(x0 - destination.X + i, destination.W, source.W);
            row_.resize(count);
        }
        // With alpha 255 over opaque texels, the blend gives a = 255 and reproduces the source
        // exactly, so a copy gives the same pixels.
        const bool copy = alpha == 255 && t->Opaque();
        for (int y = y0; y < y1; ++y) {
            // Rows always go through NearestIndex; with equal heights it returns the row itself,
            // since (2i + 1) * h / (2h) = i.
            const uint32_t* texels = t->Row(source.Y + NearestIndex(y - destination.Y, destination.H, source.H));
            // Unscaled, source and destination columns match one to one from the clipped start.
            const uint32_t* src = texels + source.X + (x0 - destination.X);
            if (scaledX) {
                for (int i = 0; i < count; ++i) row_[i] = texels[columns_[i]];
                src = row_.data();
            }
            uint32_t* dst = frame_.data() + static_cast<size_t>(y) * width_ + x0;
            if (copy)
                std::memcpy(dst, src, static_cast<size_t>(count) * sizeof(uint32_t));
            else
                blend_->Row(dst, src, count, alpha);
        }
    }

    // Copies the whole frame and cannot fail.
    bool ReadFrame(std::vector<uint32_t>& pixels, std::string&) override {
        pixels = frame_;
        return true;
    }
    PresentResult Present() override { return PresentResult::Ok; }
    bool Recover() override { return true; }
    void SetVsync(bool) override {}

private:
    int width_, height_;
    std::vector<uint32_t> frame_;
    std::vector<int> columns_;    // source column of each visible destination column (scaled draws)
    std::vector<uint32_t> row_;   // the texels of one scaled row, gathered
    // Fixed for the process by the static choice below.
    const SoftwareBlendKernels* blend_ = &ChosenSoftwareBlendKernels();
};

}  // namespace

const SoftwareBlendKernels& PortableSoftwareBlendKernels() {
    static constexpr SoftwareBlendKernels kernels = {"portable", &BlendRowPortable};
    return kernels;
}

const SoftwareBlendKernels* Sse2SoftwareBlendKernels() {
#if defined(__SSE2__)
    // SSE2 is in every x86-64 CPU, so this file needs no flag of its own.
    static constexpr SoftwareBlendKernels kernels = {"sse2", &BlendRowSse2};
    return &kernels;
#else
    return nullptr;
#endif
}

std::vector<const SoftwareBlendKernels*> UsableSoftwareBlendKernels() { return UsableKernelsOf(Table()); }

const SoftwareBlendKernels& ChosenSoftwareBlendKernels() {
    // Chosen on the first call only; C++ initialises the static once, even when first calls run at
    // the same time.
    static const SoftwareBlendKernels& chosen = ChosenKernelsOf(Table());
    return chosen;
}

std::unique_ptr<RenderDevice> OpenSoftwareRenderDevice(int width, int height, std::string& error) {
    error = SizeError(width, height);
    if (!error.empty()) return nullptr;
    try {
        // The frame starts opaque black; SizeError has already bounded both sides.
        std::vector<uint32_t> frame(static_cast<size_t>(width) * height, 0xFF000000u);
        return std::make_unique<SoftwareRenderDevice>(width, height, std::move(frame));
    } catch (const std::bad_alloc&) {
        error = "out of memory for a " + std::to_string(width) + " x " + std::to_string(height) + " frame";
        return nullptr;
    }
}

}  // namespace quarn
