/*
 * Draws into an offscreen target texture on a window's SDL renderer and hands each finished frame
 * to the window through the shared SdlRenderLink. The device and every texture it makes hold the
 * same link, so they all see when the window clears Renderer on closing and when a reset sets
 * Lost. While Lost is set, Present answers Lost until Recover rebuilds the target and raises
 * Generation, after which older textures draw nothing. Drawing calls select the target lazily
 * through Target, while Present switches back to the window's own target and records the frame in
 * Frame for the window's repaints.
 */
#include "platform/sdl/SdlRenderDevice.h"

#include "platform/RenderDraw.h"

namespace quarn {
namespace {

SDL_Rect ToSdl(const RenderRect& r) { return {r.X, r.Y, r.W, r.H}; }

class SdlTexture final : public RenderTexture {
public:
    SdlTexture(std::shared_ptr<SdlRenderLink> link, SDL_Texture* texture, int width, int height)
        : link_(std::move(link)), texture_(texture), generation_(link_->Generation), width_(width), height_(height) {}
    // Skipped once the window has cleared Renderer, because destroying the renderer already freed
    // this texture along with it.
    ~SdlTexture() override {
        if (link_->Renderer) SDL_DestroyTexture(texture_);  // else the renderer took it along
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }

    const SdlRenderLink* Link() const { return link_.get(); }
    // Null once the device was reset after this texture was made.
    SDL_Texture* Live() const { return link_->Renderer && generation_ == link_->Generation ? texture_ : nullptr; }

private:
    std::shared_ptr<SdlRenderLink> link_;
    SDL_Texture* texture_;
    // The link's Generation when this texture was made; Recover raises the link's value, and the
    // mismatch makes Live return null.
    int generation_;
    int width_, height_;
};

class SdlRenderDevice final : public RenderDevice {
public:
    SdlRenderDevice(std::shared_ptr<SdlRenderLink> link, int width, int height)
        : link_(std::move(link)), width_(width), height_(height) {}

    // Frame is cleared first so the window never repaints from the target destroyed here, and the
    // target is deselected before it goes so the renderer is left drawing to the window.
    ~SdlRenderDevice() override {
        link_->Frame = nullptr;
        if (!link_->Renderer) return;
        if (SDL_GetRenderTarget(link_->Renderer) == target_) SDL_SetRenderTarget(link_->Renderer, nullptr);
        if (target_) SDL_DestroyTexture(target_);
    }

    // Also used by Recover to rebuild after a reset; Frame is cleared before the old target is
    // destroyed because Frame may point at it.
    bool MakeTarget(std::string& error) {
        link_->Frame = nullptr;
        if (target_) SDL_DestroyTexture(target_);
        target_ = SDL_CreateTexture(link_->Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_);
        if (!target_) {
            error = SDL_GetError();
            return false;
        }
        // Copied to the window as it is: no blending, and no smoothing when the window is larger.
        SDL_SetTextureBlendMode(target_, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(target_, SDL_ScaleModeNearest);
        return true;
    }

    int Width() const override { return width_; }
    int Height() const override { return height_; }
    std::string BackendName() const override {
        SDL_RendererInfo info;
        if (!link_->Renderer || SDL_GetRendererInfo(link_->Renderer, &info) != 0) return "none";
        return info.name;
    }

    std::unique_ptr<RenderTexture> CreateTexture(int width, int height, const uint32_t* pixels,
                                                 std::string& error) override {
        if (!link_->Renderer) {
            error = "the window is closed";
            return nullptr;
        }
        if (!pixels) {
            error = "no pixels";
            return nullptr;
        }
        SDL_Texture* t = SDL_CreateTexture(link_->Renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
        if (!t) {
            error = SDL_GetError();
            return nullptr;
        }
        // The pitch is width * 4 because ARGB8888 packs a pixel into four bytes, so pixels must
        // hold width * height of them; for example, 640 wide gives 2560 bytes a row.
        if (SDL_UpdateTexture(t, nullptr, pixels, width * 4) != 0) {
            error = SDL_GetError();
            SDL_DestroyTexture(t);
            return nullptr;
        }
        // Blended by the pixels' own alpha, and never smoothed when scaled.
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
        return std::make_unique<SdlTexture>(link_, t, width, height);
    }

    // Overwrites the target outright: the alpha byte of argb is ignored and 255 is used instead,
    // so 0x80FF0000 clears to opaque red.
    void Clear(uint32_t argb) override {
        if (!Target()) return;
        SDL_SetRenderDrawBlendMode(link_->Renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(link_->Renderer, uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), 255);
        SDL_RenderClear(link_->Renderer);
    }

    void Draw(const RenderTexture& texture, const RenderRect& source, const RenderRect& destination,
              uint8_t alpha) override {
        // Textures of another device's link are skipped silently, as are draws that DrawsSomething
        // rules out; a texture made before the last Recover has no live SDL texture and draws
        // nothing.
        const auto* t = dynamic_cast<const SdlTexture*>(&texture);
        if (!t || t->Link() != link_.get() || !DrawsSomething(texture, source, destination, alpha)) return;
        SDL_Texture* live = t->Live();
        if (!live || !Target()) return;
        const SDL_Rect src = ToSdl(source), dst = ToSdl(destination);
        // The alpha modulation stays set on the texture, so it is set again on every draw.
        SDL_SetTextureAlphaMod(live, alpha);
        SDL_RenderCopy(link_->Renderer, live, &src, &dst);
    }

    bool ReadFrame(std::vector<uint32_t>& pixels, std::string& error) override {
        if (!Target()) {
            error = link_->Renderer ? SDL_GetError() : "the window is closed";
            return false;
        }
        // Reads the target that Target just selected, with a row pitch of width * 4; for example,
        // 320 x 200 gives 64000 words.
        pixels.resize(static_cast<size_t>(width_) * height_);
        if (SDL_RenderReadPixels(link_->Renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width_ * 4) != 0) {
            error = SDL_GetError();
            return false;
        }
        for (uint32_t& p : pixels) p |= 0xFF000000u;  // the frame is opaque whatever a backend keeps in alpha
        return true;
    }

    PresentResult Present() override {
        // Lost is answered until Recover succeeds. Frame lets the window show this frame again on
        // exposure or resize without a new one being drawn.
        if (!link_->Renderer || link_->Lost) return PresentResult::Lost;
        // The window's own target again, so that its events (resizes, mouse positions) are
        // handled against the window and not against this texture between frames.
        SDL_SetRenderTarget(link_->Renderer, nullptr);
        link_->Frame = target_;
        link_->Show(target_);
        return PresentResult::Ok;
    }

    bool Recover() override {
        if (!link_->Renderer) return false;
        // There is nothing to rebuild unless a reset was reported.
        if (!link_->Lost) return true;
        SDL_SetRenderTarget(link_->Renderer, nullptr);
        std::string error;
        if (!MakeTarget(error)) return false;
        link_->Lost = false;
        // Every texture made before this point now returns null from Live, so its owner must
        // create it again.
        ++link_->Generation;
        return true;
    }

    void SetVsync(bool on) override {
        if (link_->Renderer) SDL_RenderSetVSync(link_->Renderer, on ? 1 : 0);
    }

private:
    // Selects the target texture for drawing; false when there is nothing to draw on.
    bool Target() {
        // The call to SDL_SetRenderTarget is skipped when the target is already selected; a failed
        // selection turns the drawing call into a no-op.
        if (!link_->Renderer || !target_) return false;
        if (SDL_GetRenderTarget(link_->Renderer) == target_) return true;
        return SDL_SetRenderTarget(link_->Renderer, target_) == 0;
    }

    std::shared_ptr<SdlRenderLink> link_;
    int width_, height_;
    SDL_Texture* target_ = nullptr;
};

}  // namespace

std::unique_ptr<RenderDevice> OpenSdlRenderDevice(std::shared_ptr<SdlRenderLink> link, int width, int height,
                                                  std::string& error) {
    // Checked before the device exists; if MakeTarget then fails, the half-made device is
    // destroyed on return.
    if (!SDL_RenderTargetSupported(link->Renderer)) {
        error = "the renderer cannot draw into textures";
        return nullptr;
    }
    auto device = std::make_unique<SdlRenderDevice>(std::move(link), width, height);
    if (!device->MakeTarget(error)) return nullptr;
    return device;
}

}  // namespace quarn
