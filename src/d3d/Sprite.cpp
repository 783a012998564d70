/*
 * Loads a picture file into a texture through TZRD3D, keeps its size and source rectangle, and
 * draws it as one quad on the device's draw list. LoadFromFile first drops any earlier texture and
 * zeroes the size and SrcRect, so a failed load leaves nothing to draw. Draw and DrawScaled both
 * end in DrawTo, which skips hidden, fully transparent, unloaded or empty cases. SetAlpha keeps
 * Color in step with Alpha.
 */
#include "d3d/Sprite.h"

#include <algorithm>

#include "d3d/TextureFile.h"
#include "platform/Cp1250.h"
#include "platform/Dialogs.h"

namespace quarn {

// Cleared first so that a failed load leaves no picture from an earlier load behind.
void TZRSprite::LoadFromFile(const std::string& fileName, uint32_t colorKey) {
    texture_.reset();
    ImageWidth = ImageHeight = 0;
    SrcRect = {};
    AlphaPicture image;
    std::string error;
    if (LoadTexturePicture(fileName, image, error)) {
        ApplyColorKey(image, colorKey);
        const int width = image.Width, height = image.Height;
        // The size is taken into locals before the pixels are moved into the texture.
        texture_ = d3d_.CreateTexture(width, height, std::move(image.Pixels), error);
        if (texture_) {
            ImageWidth = width;
            ImageHeight = height;
            SrcRect = {0, 0, width, height};
            return;
        }
    }
    // Reported as the 2D engine reports a picture it cannot load; play goes on without it.
    SetError("Sprite load texture from file error. (" + error + ")");
    // error holds the reason from whichever step failed: the file load or the texture creation.
    DebugOutput(ErrorText);
    MessageBox("", ErrorText, Cp1250ToUtf8(fileName));
}

void TZRSprite::SetAlpha(int32_t value) {
    // Out-of-range values are clamped, so 300 becomes 255 and -5 becomes 0; Color then becomes
    // alpha over white, e.g. 128 gives 0x80FFFFFF.
    const auto alpha = static_cast<uint8_t>(std::clamp(value, 0, 255));
    if (alpha == Alpha) return;
    Alpha = alpha;
    Color = uint32_t(alpha) << 24 | 0xFFFFFFu;
}

void TZRSprite::SetX(int32_t value) { X = value; }

void TZRSprite::SetY(int32_t value) { Y = value; }

void TZRSprite::Draw() const { DrawTo(ImageWidth, ImageHeight); }

void TZRSprite::DrawScaled(int32_t width, int32_t height) const { DrawTo(width, height); }

void TZRSprite::DrawTo(int32_t width, int32_t height) const {
    // A TZRTexture may hold no device texture, so both pointers are checked.
    if (!Visible || Alpha == 0 || !texture_ || !texture_->Texture || width <= 0 || height <= 0) return;
    d3d_.Device().Draw(*texture_->Texture, SrcRect, {X, Y, width, height}, Alpha);
}

}  // namespace quarn
