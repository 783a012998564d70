#pragma once
// One picture of the accelerated engine, drawn as a screen-aligned quad at an integer position
// with a global alpha, at its own size or stretched to another.
#include <cstdint>
#include <memory>
#include <string>

#include "d3d/D3D.h"
#include "d3d/ZRObject.h"

namespace quarn {

// The colour key that makes pure opaque black transparent.
inline constexpr uint32_t kOpaqueBlackKey = 0xFF000000u;

class TZRSprite final : public TZRobject {
public:
    explicit TZRSprite(TZRD3D& d3d) : d3d_(d3d) {}

    // Loads the picture file (script data) into a texture of exactly its size; pixels equal to
    // colorKey become transparent (0: no key). A file that cannot be loaded is reported ("Sprite
    // load texture from file error. (reason)") and leaves the sprite without a texture.
    void LoadFromFile(const std::string& fileName, uint32_t colorKey);
    bool HasTexture() const { return texture_ != nullptr; }

    // Each applies only when the value changes. Alpha is held to 0..255.
    void SetAlpha(int32_t value);
    void SetX(int32_t value);
    void SetY(int32_t value);

    // Inside the frame, while Visible and loaded: the picture at its own size, or stretched to
    // width x height. An alpha of 0 or a size of no pixels draws nothing.
    void Draw() const;
    void DrawScaled(int32_t width, int32_t height) const;

    int32_t ImageWidth = 0;
    int32_t ImageHeight = 0;
    RenderRect SrcRect;
    int32_t X = 0;
    int32_t Y = 0;
    uint8_t Alpha = 255;
    // Alpha in the top byte over white: the colour every draw is modulated with.
    uint32_t Color = 0xFFFFFFFFu;
    bool Visible = true;

private:
    void DrawTo(int32_t width, int32_t height) const;

    TZRD3D& d3d_;
    std::unique_ptr<TZRTexture> texture_;
};

}  // namespace quarn
