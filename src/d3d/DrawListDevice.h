#pragma once
// A render device that remembers what each frame drew — the clear colour, and each quad's texture,
// rectangles and alpha — and, while unchanged frames are skipped, does not present a frame that
// starts with a clear and whose list equals the one presented last. Textures never change once made, so a texture's serial
// number stands for its pixels; the picture is never read back to tell.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/RenderDevice.h"

namespace quarn {

class DrawListDevice final : public RenderDevice {
public:
    explicit DrawListDevice(std::unique_ptr<RenderDevice> inner) : inner_(std::move(inner)) {}

    int Width() const override { return inner_->Width(); }
    int Height() const override { return inner_->Height(); }
    std::string BackendName() const override { return inner_->BackendName(); }
    std::unique_ptr<RenderTexture> CreateTexture(int width, int height, const uint32_t* pixels,
                                                 std::string& error) override;
    void Clear(uint32_t argb) override;
    void Draw(const RenderTexture& texture, const RenderRect& source, const RenderRect& destination,
              uint8_t alpha) override;
    bool ReadFrame(std::vector<uint32_t>& pixels, std::string& error) override { return inner_->ReadFrame(pixels, error); }
    // Presents the frame unless skipping is on and it draws what the last presented one drew.
    PresentResult Present() override;
    bool Recover() override;
    void SetVsync(bool on) override { inner_->SetVsync(on); }

    // The inner device's texture behind one of this device's textures.
    static const RenderTexture& Inner(const RenderTexture& texture);

    void SetSkipUnchanged(bool skip);
    // The next frame is presented whatever it draws (the device was reset and lost its picture, or
    // the window was shown another: a message box).
    void ForgetShown() { shownKnown_ = false; }
    // Frames the inner device presented so far.
    uint32_t Presents() const { return presents_; }

private:
    struct Step {
        uint64_t Texture = 0;  // 0: a clear
        uint32_t Colour = 0;
        RenderRect Source, Destination;
        uint8_t Alpha = 0;
        bool operator==(const Step&) const = default;
    };

    std::unique_ptr<RenderDevice> inner_;
    uint64_t nextSerial_ = 1;
    std::vector<Step> drawn_;  // this frame's list so far
    std::vector<Step> shown_;  // the list of the frame presented last
    bool shownKnown_ = false;
    bool skipUnchanged_ = false;
    uint32_t presents_ = 0;
};

}  // namespace quarn
