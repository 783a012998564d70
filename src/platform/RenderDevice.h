#pragma once
// The accelerated engine's drawing device: the replacement for the Direct3D device, its textures
// and its sprite object. Only what the engine draws is offered: a clear, screen-aligned textured
// quads with a global alpha, a read-back of the finished frame, and presenting.
//
// Contract of an implementation:
//  1. The target is exactly Width x Height ARGB8888, whatever size the window has on screen.
//  2. Textures have exactly the size they were made with (no power-of-two padding). Their
//     pixels are 0xAARRGGBB words with straight alpha, rows top first.
//  3. Draw maps the source rectangle of the texture onto the destination rectangle of the
//     target (nearest scaling), blending each texel with its own alpha times Alpha/255.
//     Alpha 0 draws nothing. Parts outside the target are clipped. A source rectangle that is
//     empty or not wholly inside the texture, an empty destination, or a texture of another
//     device draws nothing.
//  4. ReadFrame returns the target as drawn since the last Clear, before Present.
//  5. Present shows the target and answers Lost when the device has lost its contents (SDL's
//     render-device reset). Once lost, every texture made before is dead: the owner calls
//     Recover until it answers true, then makes its textures again and draws on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarn {

struct RenderRect {
    int X = 0;
    int Y = 0;
    int W = 0;
    int H = 0;
    bool operator==(const RenderRect&) const = default;
};

class RenderTexture {
public:
    virtual ~RenderTexture() = default;
    RenderTexture() = default;
    RenderTexture(const RenderTexture&) = delete;
    RenderTexture& operator=(const RenderTexture&) = delete;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
};

enum class PresentResult { Ok, Lost };

class RenderDevice {
public:
    virtual ~RenderDevice() = default;
    RenderDevice() = default;
    RenderDevice(const RenderDevice&) = delete;
    RenderDevice& operator=(const RenderDevice&) = delete;

    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The backend's name for reports ("software", "opengl", ...).
    virtual std::string BackendName() const = 0;

    // pixels holds width * height ARGB words. Null with error set when the device refuses it.
    virtual std::unique_ptr<RenderTexture> CreateTexture(int width, int height, const uint32_t* pixels,
                                                         std::string& error) = 0;
    // Fills the whole target with the colour's red, green and blue (its alpha byte is ignored);
    // the target stays opaque, so ReadFrame gives alpha 255 everywhere.
    virtual void Clear(uint32_t argb) = 0;
    virtual void Draw(const RenderTexture& texture, const RenderRect& source, const RenderRect& destination,
                      uint8_t alpha) = 0;

    // The target's pixels as ARGB words, rows top first. False with error set when they cannot
    // be read.
    virtual bool ReadFrame(std::vector<uint32_t>& pixels, std::string& error) = 0;
    virtual PresentResult Present() = 0;
    // True once the device can draw again after Present answered Lost.
    virtual bool Recover() = 0;
    virtual void SetVsync(bool on) = 0;
};

}  // namespace quarn
