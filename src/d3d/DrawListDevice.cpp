#include "d3d/DrawListDevice.h"

namespace quarn {
namespace {

class ListedTexture final : public RenderTexture {
public:
    ListedTexture(std::unique_ptr<RenderTexture> inner, uint64_t serial) : Inner(std::move(inner)), Serial(serial) {}
    int Width() const override { return Inner->Width(); }
    int Height() const override { return Inner->Height(); }

    const std::unique_ptr<RenderTexture> Inner;
    const uint64_t Serial;
};

}  // namespace

std::unique_ptr<RenderTexture> DrawListDevice::CreateTexture(int width, int height, const uint32_t* pixels,
                                                             std::string& error) {
    auto inner = inner_->CreateTexture(width, height, pixels, error);
    if (!inner) return nullptr;
    return std::make_unique<ListedTexture>(std::move(inner), nextSerial_++);
}

const RenderTexture& DrawListDevice::Inner(const RenderTexture& texture) {
    const auto* listed = dynamic_cast<const ListedTexture*>(&texture);
    return listed ? *listed->Inner : texture;
}

void DrawListDevice::Clear(uint32_t argb) {
    // What was drawn before a clear is gone from the picture.
    drawn_.clear();
    drawn_.push_back({0, argb & 0xFFFFFFu, {}, {}, 0});
    inner_->Clear(argb);
}

void DrawListDevice::Draw(const RenderTexture& texture, const RenderRect& source, const RenderRect& destination,
                          uint8_t alpha) {
    // A texture of another device draws nothing, as the contract has it.
    const auto* listed = dynamic_cast<const ListedTexture*>(&texture);
    if (!listed) return;
    drawn_.push_back({listed->Serial, 0, source, destination, alpha});
    inner_->Draw(*listed->Inner, source, destination, alpha);
}

PresentResult DrawListDevice::Present() {
    // Only a frame that starts with a clear is wholly told by its list: without one it draws over
    // the last picture, and blending onto it again may change it.
    const bool wholeFrame = !drawn_.empty() && drawn_.front().Texture == 0;
    const bool unchanged = skipUnchanged_ && shownKnown_ && wholeFrame && drawn_ == shown_;
    shown_.swap(drawn_);
    drawn_.clear();
    if (unchanged) return PresentResult::Ok;
    const PresentResult result = inner_->Present();
    shownKnown_ = skipUnchanged_ && result == PresentResult::Ok;
    if (result == PresentResult::Ok) ++presents_;
    return result;
}

bool DrawListDevice::Recover() {
    shownKnown_ = false;
    return inner_->Recover();
}

void DrawListDevice::SetSkipUnchanged(bool skip) {
    skipUnchanged_ = skip;
    if (!skip) shownKnown_ = false;
}

}  // namespace quarn
