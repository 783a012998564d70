#pragma once

namespace quarn {

struct CpuFeatures {
    bool SSE2 = false;
    bool AVX2 = false;
    bool NEON = false;
    // A vector unit that the wide pixel paths can use.
    bool HasVectorUnit() const { return SSE2 || NEON; }
};

// Detected once, on first use.
const CpuFeatures& Cpu();

}  // namespace quarn
