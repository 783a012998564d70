#pragma once
// The render device without any display: the frame is an ARGB8888 buffer in memory, drawn by our
// own loops in exact integer arithmetic, so a headless frame is the same on every machine.
//
//  - Clear fills the frame with the colour's red, green and blue; the frame stays opaque.
//  - Draw blends each texel with a = floor(texel alpha * Alpha / 255), per channel
//      out = floor(s * a / 255) + floor(d * (255 - a) / 255)
//    so white over (50, 100, 150) at alpha 128 gives (152, 177, 202), a = 255 copies and a = 0
//    keeps the frame.
//  - Scaling is nearest, sampled at each destination pixel's centre: destination column i of a
//    width-dw rectangle shows source column floor((2i + 1) * sw / (2 * dw)), the texel a GL
//    backend's nearest filter picks too. Clipping at the frame's edges keeps that mapping.
//  - Present shows nothing and is never Lost.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/RenderDevice.h"

namespace quarn {

// Null with error set when the size is not 1..kSoftwareSizeLimit on both sides or the frame cannot
// be allocated.
std::unique_ptr<RenderDevice> OpenSoftwareRenderDevice(int width, int height, std::string& error);

// The draw's blend of count texels over count frame pixels at the draw's alpha, as stated above,
// one set per instruction set; every set gives the same pixels and the devices draw with the one of
// the chosen instruction set (graphics/blend/KernelChoice.h).
struct SoftwareBlendKernels {
    const char* Name;
    void (*Row)(uint32_t* dst, const uint32_t* src, int count, uint32_t alpha);
};
const SoftwareBlendKernels& PortableSoftwareBlendKernels();
// Null when this build lacks it.
const SoftwareBlendKernels* Sse2SoftwareBlendKernels();
// Every set this CPU can run, the portable one first.
std::vector<const SoftwareBlendKernels*> UsableSoftwareBlendKernels();
const SoftwareBlendKernels& ChosenSoftwareBlendKernels();

}  // namespace quarn
