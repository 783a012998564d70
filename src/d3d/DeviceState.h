#pragma once
// The fixed-function state of the accelerated engine's device, kept as a record: the present
// parameters, the render states in the order they were set, light 0 and the three transforms.
// No pixel depends on them (the engine draws screen-aligned quads only), but they are what the
// device was asked for, and they are set again after every recovery of a lost device.
#include <cstdint>
#include <string>
#include <vector>

#include "d3d/Camera.h"

namespace quarn {

// Numbers of the device's formats and flags as the records hold them.
inline constexpr uint32_t kFormatR8G8B8 = 20;
inline constexpr uint32_t kFormatA8R8G8B8 = 21;
inline constexpr uint32_t kFormatX8R8G8B8 = 22;
inline constexpr uint32_t kFormatR5G6B5 = 23;
inline constexpr uint32_t kFormatD16 = 80;
inline constexpr uint32_t kSwapEffectDiscard = 1;
inline constexpr uint32_t kPresentIntervalDefault = 0;
inline constexpr uint32_t kPresentIntervalImmediate = 0x80000000u;
inline constexpr uint32_t kHardwareVertexProcessing = 0x40;
inline constexpr uint32_t kSoftwareVertexProcessing = 0x20;
// Boolean fields of the records are written with all bits set for true.
inline constexpr uint32_t kTrue = 0xFFFFFFFFu;

struct TZRPresentParameters {
    int32_t BackBufferWidth = 0;
    int32_t BackBufferHeight = 0;
    uint32_t BackBufferFormat = 0;
    uint32_t BackBufferCount = 0;
    uint32_t SwapEffect = 0;
    uint32_t Windowed = 0;
    uint32_t EnableAutoDepthStencil = 0;
    uint32_t AutoDepthStencilFormat = 0;
    uint32_t FullScreenRefreshRateInHz = 0;
    uint32_t PresentationInterval = 0;
    bool operator==(const TZRPresentParameters&) const = default;
};

struct TZRRenderState {
    std::string Name;  // the state's name, D3DRS_ and all
    uint32_t Value = 0;
    bool operator==(const TZRRenderState&) const = default;
};

struct TZRColorValue {
    float R = 0, G = 0, B = 0, A = 0;
    bool operator==(const TZRColorValue&) const = default;
};

struct TZRLight {
    enum Kind : uint32_t { None = 0, Point = 1, Spot = 2, Directional = 3 };
    uint32_t Type = None;
    TZRColorValue Diffuse, Specular, Ambient;
    TZRVector3 Position, Direction;
    float Range = 0, Falloff = 0, Attenuation0 = 0, Attenuation1 = 0, Attenuation2 = 0, Theta = 0, Phi = 0;
    bool operator==(const TZRLight&) const = default;
};

struct TZRDeviceState {
    TZRPresentParameters PresentParams;
    uint32_t BehaviorFlags = 0;
    // Every render state set, in order: creation sets the whole table once, each recovery again.
    std::vector<TZRRenderState> RenderStates;
    TZRLight Light0;
    bool Light0Enabled = false;
    TZRMatrix World{}, View{}, Projection{};
    // How many times the fixed state has been applied (1 after creation, one more per recovery).
    int Applied = 0;
};

}  // namespace quarn
