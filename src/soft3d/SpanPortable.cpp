// The portable span loops and the table of every set.
#include "graphics/blend/KernelChoice.h"
#include "soft3d/Span.h"

namespace quarn::soft3d {
namespace {

// Builds the texel index (row >> 16 & 255) * 256 + (column >> 16 & 255) in one step, because
// shifting row right by 8 and masking with 0xFF00 lands its integer byte in the high byte: row
// 0x00030000 and column 0x00050000 give 0x0300 | 0x05 = 773.
inline uint32_t TextureIndex(uint32_t row, uint32_t column) { return ((row >> 8) & 0xFF00) | ((column >> 16) & 0xFF); }

enum class Kind { Texture, Sprite, Blend };

template <Kind K, bool ZBuffered>
void SpanLoop(const Span& s) {
    uint16_t* dst = s.Dst;
    int16_t* z = s.Z;
    uint32_t u = s.U, v = s.V, eu = s.EU, ev = s.EV, depth = s.Depth;
    const uint16_t* t1 = s.Texture1;
    const uint16_t* t2 = s.Texture2;
    for (int32_t i = 0; i < s.Count; ++i) {
        bool draw = true;
        if constexpr (ZBuffered) {
            const int16_t d = int16_t(uint16_t(depth >> 16));
            // A depth equal to the stored entry still draws. Only a greater d is skipped, and the
            // entry takes d before the sprite's zero-texel check, so a transparent sprite texel
            // still writes its depth.
            draw = d <= z[i];
            if (draw) z[i] = d;
            depth += s.DDepth;
        }
        if (draw) {
            if constexpr (K == Kind::Blend) {
                dst[i] = BlendTexels(t1[TextureIndex(v, u)], t2[TextureIndex(ev, eu)]);
            } else {
                const uint16_t texel = t1[TextureIndex(u, v)];
                if (K == Kind::Texture || texel != 0) dst[i] = texel;
            }
        }
        u += s.DU;
        v += s.DV;
        if constexpr (K == Kind::Blend) {
            eu += s.DEU;
            ev += s.DEV;
        }
    }
}

}  // namespace

const SpanKernels& PortableSpanKernels() {
    static constexpr SpanKernels kernels = {
        "portable",
        &SpanLoop<Kind::Texture, false>,
        &SpanLoop<Kind::Sprite, false>,
        &SpanLoop<Kind::Blend, false>,
        &SpanLoop<Kind::Texture, true>,
        &SpanLoop<Kind::Sprite, true>,
        &SpanLoop<Kind::Blend, true>,
    };
    return kernels;
}

namespace {

// Built afresh on each call, with the slots in this order: the portable set, null, the AVX2 set
// (itself null when this build lacks it), null.
KernelTable<SpanKernels> Table() { return {{&PortableSpanKernels(), nullptr, Avx2SpanKernels(), nullptr}}; }

}  // namespace

std::vector<const SpanKernels*> UsableSpanKernels() { return UsableKernelsOf(Table()); }

const SpanKernels& ChosenSpanKernels() {
    // Chosen once, on the first call; every later call returns that same set.
    static const SpanKernels& chosen = ChosenKernelsOf(Table());
    return chosen;
}

}  // namespace quarn::soft3d
