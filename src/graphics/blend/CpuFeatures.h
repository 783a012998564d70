#pragma once

namespace quarn {

struct CpuFeatures {
    bool SSE2 = false;
    bool AVX2 = false;
    // AVX-512 with byte and word lanes (BW) and its 128- and 256-bit forms (VL): 32 16-bit lanes
    // per register and mask registers for keying and row ends.
    bool AVX512 = false;
    bool NEON = false;
    // A vector unit that the wide pixel paths can use.
    bool HasVectorUnit() const { return SSE2 || NEON; }
};

// Detected once, on first use.
const CpuFeatures& Cpu();

}  // namespace quarn
