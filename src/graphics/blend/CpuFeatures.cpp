/*
 * Probes the processor once, on the first call to Cpu, with the GCC/Clang builtin CPU queries, and
 * keeps the flags in a function-local static whose initialization C++ makes thread-safe.
 */
#include "graphics/blend/CpuFeatures.h"

namespace quarn {

const CpuFeatures& Cpu() {
    static const CpuFeatures features = [] {
        CpuFeatures f;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_cpu_init();
        f.SSE2 = __builtin_cpu_supports("sse2");
        f.AVX2 = __builtin_cpu_supports("avx2");
        // Set only when F, BW and VL are all reported.
        f.AVX512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                   __builtin_cpu_supports("avx512vl");
#elif defined(__aarch64__)
        f.NEON = true;  // every ARM64 CPU has it
#endif
        return f;
    }();
    return features;
}

}  // namespace quarn
