#pragma once
// The one choice of instruction set that every family of pixel kernels follows (the sprite
// blends, the 3D spans, the row converters, the headless render device's blend): the set the
// environment variable QUARN_KERNELS names, else the best this CPU runs. Every set of a family
// gives the same pixels; forcing one serves bug reports and benchmarks.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quarn {

// Each set's CPUs run every set before it.
enum class KernelSet : uint8_t { Portable, Sse2, Avx2, Avx512 };
inline constexpr size_t kKernelSetCount = 4;

// "portable", "sse2", "avx2" or "avx512": what QUARN_KERNELS takes.
const char* KernelSetName(KernelSet set);
// Every set this CPU runs, the portable one first and the best last.
std::vector<KernelSet> UsableKernelSets();
// The usable set called name, or the best one when name is null or empty or calls none of them.
KernelSet ChooseKernelSet(const std::vector<KernelSet>& usable, const char* name);
// The set of this process, chosen once from QUARN_KERNELS; a named set that is not usable is
// reported on stderr.
KernelSet ChosenKernelSet();

// A family's kernels per set, indexed by KernelSet: null where the family has no kernels of that
// set or this build lacks them. The portable entry is never null.
template <class K>
using KernelTable = std::array<const K*, kKernelSetCount>;

// The family's kernels of the best set at or below set.
template <class K>
const K& PickKernels(const KernelTable<K>& table, KernelSet set) {
    for (size_t i = size_t(set); i > 0; --i)
        if (table[i] != nullptr) return *table[i];
    return *table[0];
}

// The family's kernels of every usable set, the portable ones first.
template <class K>
std::vector<const K*> UsableKernelsOf(const KernelTable<K>& table) {
    std::vector<const K*> usable;
    for (KernelSet set : UsableKernelSets())
        if (table[size_t(set)] != nullptr) usable.push_back(table[size_t(set)]);
    return usable;
}

// The family's kernels for this process's set.
template <class K>
const K& ChosenKernelsOf(const KernelTable<K>& table) {
    return PickKernels(table, ChosenKernelSet());
}

}  // namespace quarn
