#pragma once
// A drawing device that records what it is asked to do, with a target of real pixels drawn by the
// device's stated arithmetic, a loss that can be provoked, and textures that die with the device
// generation they were made on.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/RenderDevice.h"

namespace quarn::test {

struct FakeDraw {
    int TextureId = 0;
    RenderRect Source, Destination;
    uint8_t Alpha = 0;
    bool DeadTexture = false;  // the texture was made before the last loss
};

class FakeTexture final : public RenderTexture {
public:
    FakeTexture(int id, int generation, int w, int h, const uint32_t* pixels)
        : Id(id), Generation(generation), W(w), H(h), Pixels(pixels, pixels + size_t(w) * h) {}
    int Width() const override { return W; }
    int Height() const override { return H; }

    const int Id;
    const int Generation;
    const int W, H;
    const std::vector<uint32_t> Pixels;
};

// What a test inspects and steers; the device itself belongs to the code under test.
struct FakeDeviceLog {
    std::vector<std::string> Calls;  // "clear", "texture WxH", "draw", "read", "present", "recover"
    std::vector<FakeDraw> Draws;
    std::vector<uint32_t> Clears;
    std::vector<std::pair<int, int>> TexturesMade;
    std::vector<bool> Vsync;
    int Generation = 0;
    // Steering: the next Present answers Lost; Recover answers false this many times first.
    bool LoseOnNextPresent = false;
    int RecoverFailures = 0;
    bool RefuseTextures = false;
    bool RefuseReadFrame = false;
    // Present discards the target, as a swap does: what is read after it is not the frame.
    bool PresentDiscards = true;
};

class FakeRenderDevice final : public RenderDevice {
public:
    FakeRenderDevice(int w, int h, FakeDeviceLog& log) : w_(w), h_(h), log_(log), target_(size_t(w) * h, 0) {}

    int Width() const override { return w_; }
    int Height() const override { return h_; }
    std::string BackendName() const override { return "fake"; }

    std::unique_ptr<RenderTexture> CreateTexture(int width, int height, const uint32_t* pixels,
                                                 std::string& error) override {
        log_.Calls.push_back("texture " + std::to_string(width) + "x" + std::to_string(height));
        if (log_.RefuseTextures) {
            error = "refused";
            return nullptr;
        }
        log_.TexturesMade.emplace_back(width, height);
        return std::make_unique<FakeTexture>(++nextId_, log_.Generation, width, height, pixels);
    }
    void Clear(uint32_t argb) override {
        log_.Calls.push_back("clear");
        log_.Clears.push_back(argb);
        std::fill(target_.begin(), target_.end(), argb | 0xFF000000u);
    }
    void Draw(const RenderTexture& texture, const RenderRect& source, const RenderRect& destination,
              uint8_t alpha) override;
    bool ReadFrame(std::vector<uint32_t>& pixels, std::string& error) override {
        log_.Calls.push_back("read");
        if (log_.RefuseReadFrame) {
            error = "refused";
            return false;
        }
        pixels = target_;
        return true;
    }
    PresentResult Present() override {
        log_.Calls.push_back("present");
        if (log_.PresentDiscards) std::fill(target_.begin(), target_.end(), 0xFF123456u);
        if (!log_.LoseOnNextPresent) return PresentResult::Ok;
        log_.LoseOnNextPresent = false;
        ++log_.Generation;
        return PresentResult::Lost;
    }
    bool Recover() override {
        log_.Calls.push_back("recover");
        if (log_.RecoverFailures > 0) {
            --log_.RecoverFailures;
            return false;
        }
        return true;
    }
    void SetVsync(bool on) override { log_.Vsync.push_back(on); }

    uint32_t Pixel(int x, int y) const { return target_[size_t(y) * w_ + x]; }

private:
    int w_, h_;
    FakeDeviceLog& log_;
    std::vector<uint32_t> target_;
    int nextId_ = 0;
};

// Nearest scaling sampled at pixel centres and straight-alpha blending, each channel
// s*A/255 + d*(255-A)/255 floored, as the software device draws.
inline void FakeRenderDevice::Draw(const RenderTexture& texture, const RenderRect& source,
                                   const RenderRect& destination, uint8_t alpha) {
    const auto& t = static_cast<const FakeTexture&>(texture);
    log_.Calls.push_back("draw");
    log_.Draws.push_back({t.Id, source, destination, alpha, t.Generation != log_.Generation});
    for (int dy = 0; dy < destination.H; ++dy) {
        const int y = destination.Y + dy;
        if (y < 0 || y >= h_) continue;
        const int sy = source.Y + (2 * dy + 1) * source.H / (2 * destination.H);
        for (int dx = 0; dx < destination.W; ++dx) {
            const int x = destination.X + dx;
            if (x < 0 || x >= w_) continue;
            const int sx = source.X + (2 * dx + 1) * source.W / (2 * destination.W);
            const uint32_t s = t.Pixels[size_t(sy) * t.W + sx];
            const uint32_t a = (s >> 24) * alpha / 255;
            uint32_t& d = target_[size_t(y) * w_ + x];
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
                out |= (sc * a / 255 + dc * (255 - a) / 255) << shift;
            }
            d = out;
        }
    }
}

}  // namespace quarn::test
