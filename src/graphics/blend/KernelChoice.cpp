/*
 * Picks the kernel set once per process: UsableKernelSets lists the sets the CPU reports in
 * ascending order, ChooseKernelSet matches a name against that list or else takes its last entry,
 * and ChosenKernelSet feeds it QUARN_KERNELS and caches the result in a static.
 */
#include "graphics/blend/KernelChoice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/blend/CpuFeatures.h"

namespace quarn {

const char* KernelSetName(KernelSet set) {
    switch (set) {
        // Portable falls through to the closing return, which also answers any value outside the
        // enum.
        case KernelSet::Portable: break;
        case KernelSet::Sse2: return "sse2";
        case KernelSet::Avx2: return "avx2";
        case KernelSet::Avx512: return "avx512";
    }
    return "portable";
}

std::vector<KernelSet> UsableKernelSets() {
    std::vector<KernelSet> usable{KernelSet::Portable};
    if (Cpu().SSE2) usable.push_back(KernelSet::Sse2);
    if (Cpu().AVX2) usable.push_back(KernelSet::Avx2);
    if (Cpu().AVX512) usable.push_back(KernelSet::Avx512);
    return usable;
}

KernelSet ChooseKernelSet(const std::vector<KernelSet>& usable, const char* name) {
    if (name != nullptr)
        for (KernelSet set : usable)
            if (std::strcmp(KernelSetName(set), name) == 0) return set;
    // usable is never empty when it comes from UsableKernelSets, which starts with Portable;
    // "avx2" on a CPU with only SSE2 matches nothing and gives Sse2.
    return usable.back();
}

KernelSet ChosenKernelSet() {
    static const KernelSet chosen = [] {
        const char* name = std::getenv("QUARN_KERNELS");
        const KernelSet set = ChooseKernelSet(UsableKernelSets(), name);
        // A developer who forces a set must learn when it is not the one drawing.
        if (name != nullptr && *name != '\0' && std::strcmp(name, KernelSetName(set)) != 0)
            std::fprintf(stderr, "QUARN_KERNELS=%s: no such kernel set on this processor; drawing with %s\n", name,
                         KernelSetName(set));
        return set;
    }();
    return chosen;
}

}  // namespace quarn
