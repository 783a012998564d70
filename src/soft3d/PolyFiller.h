#pragma once
// The polygon filler: draws one screen triangle at a time into a 16-bit frame buffer, as three
// clipped lines, as an affinely texture-mapped triangle (opaque, or with texels of 0 left out), or
// as a 50 % blend of two textures; each textured kind with or without a 16-bit depth buffer.
// All interpolation is 16.16 fixed point in 32-bit wrap-around arithmetic, stepped per row along
// the two edges and per pixel along the row.
#include <cstdint>

#include "soft3d/Span.h"

namespace quarn {

// One corner of the face slot: screen position, depth, texture and environment coordinates.
struct TVNCorner {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Depth = 0;
    int32_t U = 0;
    int32_t V = 0;
    int32_t Spare = 0;
    int32_t EU = 0;
    int32_t EV = 0;
};

enum class TFillEntry : uint8_t {
    None,
    Wire,
    Texture,
    SpriteTexture,
    MultiTexture,
    TextureZ,
    SpriteTextureZ,
    MultiTextureZ,
};

// The depth-buffered form of an entry (wire and none have none and stay).
TFillEntry ZBufferedEntry(TFillEntry entry);

struct TVNFace {
    TVNCorner Corners[3];
    const uint16_t* Texture1 = nullptr;  // blocks of soft3d::kTextureTexels (+ padding) texels
    const uint16_t* Texture2 = nullptr;
    TFillEntry FillRoutine = TFillEntry::None;
};

class TVNPolyFiller {
public:
    static constexpr uint16_t WireColor = 0x0BE3;
    // An empty depth entry.
    static constexpr int16_t ZEmpty = 0x7FFF;

    // The frame buffer: Width x Height 16-bit pixels (24 and 32 bits are not drawn into), rows
    // RowStride bytes apart. The clip window is cut to the screen, so that no entry ever writes
    // outside it.
    void SetScreen(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t rowStride);
    void SetFrameBuffer(uint8_t* address);
    // Width x Height depth entries, rows Width entries apart (whatever the frame's row stride).
    void SetZBuffer(int16_t* address);
    // Inclusive rows and columns.
    void SetClipWindow(int32_t top, int32_t bottom, int32_t left, int32_t right);
    // The span loops to use (the chosen set unless a test or benchmark picks another).
    void SetSpanKernels(const soft3d::SpanKernels& kernels) { kernels_ = &kernels; }

    // The face slot that the entries draw.
    TVNFace Face;

    void FillNone() {}
    void FillWire();
    void FillTexture();
    void FillSpriteTexture();
    void FillMultiTexture();
    void FillTextureZ();
    void FillSpriteTextureZ();
    void FillMultiTextureZ();
    // Calls the entry named.
    void Fill(TFillEntry entry);

    // One line in WireColor, clipped to the window.
    void DrawLine(int32_t xa, int32_t ya, int32_t xb, int32_t yb);

private:
    enum class Kind { Texture, Sprite, Blend };
    template <Kind K, bool ZBuffered>
    void FillTriangle();
    bool Drawable() const;
    void UpdateClip();

    uint8_t* frameBase_ = nullptr;
    int16_t* zBase_ = nullptr;
    int32_t width_ = 640;
    int32_t height_ = 480;
    int32_t bitsPerPixel_ = 16;
    int32_t rowStride_ = 1280;
    // As set, and as cut to the screen.
    int32_t setTop_ = 0, setBottom_ = 479, setLeft_ = 0, setRight_ = 639;
    int32_t clipTop_ = 0, clipBottom_ = 479, clipLeft_ = 0, clipRight_ = 639;
    const soft3d::SpanKernels* kernels_ = &soft3d::ChosenSpanKernels();
};

}  // namespace quarn
