/*
 * The accelerated engine's device object. The constructor checks the size, opens the device
 * through the given opener and refuses a device whose target has another size. It then records the
 * present parameters, the behaviour flags, the vsync choice, the camera and the fixed state. When
 * any of this fails, device_ stays null with the error set; the other methods use device_ without
 * a check, so they need a construction that succeeded. CreateTexture keeps a non-owning reference
 * to each texture, so that RestoreDevice can make every live one again from its stored pixels
 * after a device loss.
 */
#include "d3d/D3D.h"

#include <algorithm>
#include <cstring>

#include "d3d/TextTexture.h"
#include "media/picture/PictureLimits.h"
#include "run/CommandLine.h"
#include "platform/Dialogs.h"
#include "platform/Cp1250.h"

namespace quarn {
namespace {

constexpr float kPi = 3.1415927f;
constexpr char kDeviceCreateError[] = "D3D device create error.";

// Float render states such as the fog values are kept as the float's bit pattern in a uint32_t
// field; memcpy copies those bits without breaking aliasing rules.
uint32_t AsFloatBits(float f) {
    uint32_t bits;
    static_assert(sizeof bits == sizeof f);
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

}  // namespace

TZRD3D::TZRD3D(const DeviceOpener& open, int32_t width, int32_t height, bool color32, bool fullScreen,
               bool hardwareVertexProcessing, bool depthBuffer)
    : FullScreen(fullScreen),
      HardwareVertexProcessing(hardwareVertexProcessing),
      DepthBuffer(depthBuffer),
      Width(width),
      Height(height),
      Aspect(height != 0 ? float(width) / float(height) : 0.0f),
      FieldOfView(kPi / 4) {
    // A size that cannot be drawn is refused here rather than divided by later.
    std::string reason = SizeProblem(width, height);
    if (reason.empty()) {
        auto device = open(width, height, reason);
        // A device that opened with another target size is dropped, and its size becomes the
        // reason given.
        if (device && (device->Width() != width || device->Height() != height)) {
            reason = "the device's target is not " + std::to_string(width) + "x" + std::to_string(height);
            device.reset();
        }
        if (device) device_ = std::make_unique<DrawListDevice>(std::move(device));
    }
    // After this early return, Camera is null and state_ holds only its defaults.
    if (!device_) {
        SetError(std::string(kDeviceCreateError) + " (" + reason + ")");
        return;
    }
    SetPresentParameters(color32);
    // The device draws screen-aligned quads only; directional lights are always at hand.
    state_.BehaviorFlags = HardwareVertexProcessing ? kHardwareVertexProcessing : kSoftwareVertexProcessing;
    // Fullscreen waits for the retrace only when asked to; a window always waits.
    device_->SetVsync(!FullScreen || state_.PresentParams.PresentationInterval == kPresentIntervalDefault);
    Camera = std::make_unique<TZR3DCamera>();
    // The projection takes the presentation's shape: 640x480 gives an aspect of about 1.333.
    Camera->SetProjection(FieldOfView, Aspect, 1.0f, 100000.0f);
    ApplyFixedState();
    const TZRPresentParameters& p = state_.PresentParams;
    DebugOutput("[ZR D3D] " + std::to_string(width) + "x" + std::to_string(height) +
                (FullScreen ? " fullscreen" : " windowed") + ", refresh " +
                (p.FullScreenRefreshRateInHz != 0 ? std::to_string(p.FullScreenRefreshRateInHz) : "default") +
                ", interval " + (p.PresentationInterval == kPresentIntervalImmediate ? "immediate" : "retrace") +
                ", backend " + device_->BackendName());
}

TZRD3D::~TZRD3D() = default;

std::string TZRD3D::SizeProblem(int32_t width, int32_t height) {
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    if (width <= 0 || height <= 0) return "no pixels in a presentation of " + size;
    // The product is taken in 64 bits so that two large sides cannot overflow int32 before the
    // pixel cap is compared.
    if (width > kMaxPictureSide || height > kMaxPictureSide || int64_t(width) * height > kMaxPicturePixels)
        return "a presentation of " + size + " is larger than the renderer can draw";
    return {};
}

void TZRD3D::SetPresentParameters(bool color32) {
    TZRPresentParameters& p = state_.PresentParams;
    // Resetting first leaves a windowed device with back buffer size 0 and with zero in every
    // fullscreen field.
    p = {};
    p.SwapEffect = kSwapEffectDiscard;
    p.EnableAutoDepthStencil = DepthBuffer ? kTrue : 0;
    p.AutoDepthStencilFormat = kFormatD16;
    if (FullScreen) {
        p.BackBufferWidth = Width;
        p.BackBufferHeight = Height;
        p.BackBufferFormat = color32 ? kFormatA8R8G8B8 : kFormatR5G6B5;
        p.BackBufferCount = 1;
        p.Windowed = 0;
        // 0 asks for the display's default rate; without the switch, 75 Hz is requested.
        p.FullScreenRefreshRateInHz = HasSwitch("DEFAULTREFRESHRATE") ? 0 : 75;
        p.PresentationInterval = HasSwitch("DEFAULTINTERVAL") ? kPresentIntervalDefault : kPresentIntervalImmediate;
    } else {
        // The window's client size and the desktop's format.
        p.BackBufferFormat = kFormatX8R8G8B8;
        p.Windowed = kTrue;
    }
}

void TZRD3D::SetRenderStates() {
    const uint32_t t = kTrue, f = 0;
    const TZRRenderState table[] = {
        {"D3DRS_FILLMODE", 3},
        {"D3DRS_SHADEMODE", 3},
        {"D3DRS_CLIPPING", t},
        {"D3DRS_CLIPPLANEENABLE", 0},
        {"D3DRS_LIGHTING", t},
        {"D3DRS_AMBIENT", 0x00AAAAAA},
        {"D3DRS_DITHERENABLE", t},
        {"D3DRS_SPECULARENABLE", t},
        {"D3DRS_WRAP0", 0},
        {"D3DRS_COLORVERTEX", t},
        {"D3DRS_LOCALVIEWER", t},
        {"D3DRS_NORMALIZENORMALS", f},
        {"D3DRS_DIFFUSEMATERIALSOURCE", 1},
        {"D3DRS_SPECULARMATERIALSOURCE", 2},
        {"D3DRS_AMBIENTMATERIALSOURCE", 2},
        {"D3DRS_EMISSIVEMATERIALSOURCE", 0},
        {"D3DRS_ALPHABLENDENABLE", f},
        {"D3DRS_SRCBLEND", 2},
        {"D3DRS_DESTBLEND", 1},
        {"D3DRS_BLENDOP", 1},
        {"D3DRS_ZENABLE", 1},
        {"D3DRS_ZWRITEENABLE", t},
        {"D3DRS_ZFUNC", 4},
        {"D3DRS_STENCILENABLE", f},
        {"D3DRS_STENCILFAIL", 1},
        {"D3DRS_STENCILZFAIL", 1},
        {"D3DRS_STENCILFUNC", 8},
        {"D3DRS_STENCILREF", 0},
        {"D3DRS_STENCILMASK", 0xFFFFFFFF},
        {"D3DRS_STENCILWRITEMASK", 0xFFFFFFFF},
        {"D3DRS_FOGENABLE", f},
        {"D3DRS_FOGVERTEXMODE", 0},
        {"D3DRS_FOGCOLOR", 0x00FFFFFF},
        {"D3DRS_FOGTABLEMODE", 1},
        {"D3DRS_RANGEFOGENABLE", f},
        {"D3DRS_FOGSTART", AsFloatBits(0.0f)},
        {"D3DRS_FOGEND", AsFloatBits(1.0f)},
        {"D3DRS_FOGDENSITY", AsFloatBits(1.0f)},
        {"D3DRS_VERTEXBLEND", 0},
    };
    // The table is appended, not assigned, so each recovery adds a second full copy after the
    // first.
    state_.RenderStates.insert(state_.RenderStates.end(), std::begin(table), std::end(table));
}

void TZRD3D::SetLight() {
    TZRLight light;
    light.Type = TZRLight::Directional;
    light.Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light.Specular = {0.5f, 0.5f, 0.5f, 0.0f};
    light.Range = 1000.0f;
    // The direction (1, -1, 1) is normalised, giving about 0.577 in each component.
    light.Direction = Normalize({1.0f, -1.0f, 1.0f});
    state_.Light0 = light;
    state_.Light0Enabled = true;
}

void TZRD3D::SetTransforms() {
    state_.World = IdentityMatrix();
    // The camera's matrices are copied at the moment of applying, so later camera changes reach
    // state_ only at the next ApplyFixedState.
    state_.View = Camera->View;
    state_.Projection = Camera->Projection;
}

void TZRD3D::ApplyFixedState() {
    SetRenderStates();
    SetLight();
    SetTransforms();
    ++state_.Applied;
}

void TZRD3D::Clear(uint32_t color) { device_->Clear(color); }

void TZRD3D::DrawText(int32_t x, int32_t y, const std::string& text, uint32_t color) {
    // The font is looked for once, when text is first written; without one nothing is written.
    if (fontMissing_) return;
    AlphaPicture pixels;
    std::string error;
    if (!RenderTextPixels(Cp1250ToUtf8(text), color, pixels, error)) {
        fontMissing_ = true;
        DebugOutput("[ZR D3D] " + error);
        return;
    }
    if (pixels.Width == 0 || pixels.Height == 0) return;
    // This texture is made for this call alone and is not put in textures_, so RestoreDevice does
    // not make it again.
    auto texture = device_->CreateTexture(pixels.Width, pixels.Height, pixels.Pixels.data(), error);
    if (!texture) {
        DebugOutput("[ZR D3D] " + error);
        return;
    }
    // The text's rectangle reaches from (x, y) to the frame's right and bottom edges.
    const int w = std::min(pixels.Width, Width - x);
    const int h = std::min(pixels.Height, Height - y);
    if (w <= 0 || h <= 0) return;
    device_->Draw(*texture, {0, 0, w, h}, {x, y, w, h}, 255);
}

std::unique_ptr<TZRTexture> TZRD3D::CreateTexture(int width, int height, std::vector<uint32_t> pixels,
                                                  std::string& error) {
    auto texture = std::make_unique<TZRTexture>(width, height, std::move(pixels));
    texture->Texture = device_->CreateTexture(width, height, texture->Pixels.data(), error);
    // On failure the new TZRTexture is destroyed here and never enters the list.
    if (!texture->Texture) return nullptr;
    // Textures that are gone are dropped from the list as new ones come.
    std::erase_if(textures_, [](const Ref<TZRTexture>& r) { return !r; });
    // textures_ only refers to the texture; the caller owns it, and the reference tests empty once
    // the texture is gone.
    textures_.emplace_back(texture.get());
    return texture;
}

bool TZRD3D::RestoreDevice(std::string& error) {
    std::erase_if(textures_, [](const Ref<TZRTexture>& r) { return !r; });
    // Every texture made before the loss is dead: all go first, then all are made again.
    for (const auto& r : textures_) r->Texture.reset();
    for (const auto& r : textures_) {
        TZRTexture& t = *r;
        t.Texture = device_->CreateTexture(t.Width, t.Height, t.Pixels.data(), error);
        // Recovery stops at the first texture that fails, leaving that texture and every one after
        // it without a device texture.
        if (!t.Texture) return false;
    }
    // Vsync is decided again by the same rule as in the constructor.
    device_->SetVsync(!FullScreen || state_.PresentParams.PresentationInterval == kPresentIntervalDefault);
    // The render-state table is appended once more and Applied goes up by one.
    ApplyFixedState();
    return true;
}

}  // namespace quarn
