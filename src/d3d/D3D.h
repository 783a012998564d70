#pragma once
// The accelerated engine's device object: the drawing device with its present parameters and
// fixed state, the camera, and the engine's two drawing services, clearing the frame and writing
// a line of text. Textures are made through it, so that it can make every one of them again
// when the device comes back after a loss.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "d3d/Camera.h"
#include "d3d/DeviceState.h"
#include "d3d/DrawListDevice.h"
#include "d3d/ZRObject.h"
#include "platform/RenderDevice.h"
#include "platform/Tracked.h"

namespace quarn {

// A texture with the pixels it was made from, so that it can be made again on a recovered device.
class TZRTexture final : public Tracked {
public:
    TZRTexture(int width, int height, std::vector<uint32_t> pixels)
        : Width(width), Height(height), Pixels(std::move(pixels)) {}

    const int Width;
    const int Height;
    const std::vector<uint32_t> Pixels;  // ARGB, straight alpha, rows top first
    std::unique_ptr<RenderTexture> Texture;
};

class TZRD3D final : public TZRobject {
public:
    // Opens the drawing device of the engine's window; null with error set when it cannot be made.
    using DeviceOpener = std::function<std::unique_ptr<RenderDevice>(int width, int height, std::string& error)>;

    // Builds everything; Ok false with ErrorText "D3D device create error. (reason)" when the size
    // is not drawable or the device cannot be made.
    TZRD3D(const DeviceOpener& open, int32_t width, int32_t height, bool color32, bool fullScreen,
           bool hardwareVertexProcessing, bool depthBuffer);
    ~TZRD3D() override;
    TZRD3D(const TZRD3D&) = delete;
    TZRD3D& operator=(const TZRD3D&) = delete;

    // Empty when a presentation of width x height can be drawn, else why not.
    static std::string SizeProblem(int32_t width, int32_t height);

    // Fills the frame with the colour's red, green and blue.
    void Clear(uint32_t color);
    // Writes text (script data, Windows-1250) from (x, y) in the colour's red, green and blue,
    // with the engine's font; nothing when no font could be found.
    void DrawText(int32_t x, int32_t y, const std::string& text, uint32_t color);

    // A texture of width x height ARGB pixels, kept for recovery; null with error set when the
    // device refuses it.
    std::unique_ptr<TZRTexture> CreateTexture(int width, int height, std::vector<uint32_t> pixels,
                                              std::string& error);
    // After the device has recovered from a loss: every live texture is made again and the fixed
    // state applied again. False with error set when a texture cannot be made.
    bool RestoreDevice(std::string& error);

    // The device, through the list of what each frame drew (so unchanged frames can be skipped).
    DrawListDevice& Device() const { return *device_; }
    const TZRDeviceState& State() const { return state_; }

    bool FullScreen;
    bool HardwareVertexProcessing;
    bool DepthBuffer;
    int32_t Width;
    int32_t Height;
    float Aspect;
    float FieldOfView;
    std::unique_ptr<TZR3DCamera> Camera;

private:
    void SetPresentParameters(bool color32);
    void SetRenderStates();
    void SetLight();
    void SetTransforms();
    void ApplyFixedState();

    std::unique_ptr<DrawListDevice> device_;
    TZRDeviceState state_;
    std::vector<Ref<TZRTexture>> textures_;
    bool fontMissing_ = false;
};

}  // namespace quarn
