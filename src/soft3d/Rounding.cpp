/*
 * Gives 1.0 / n, from a table filled once on first use for n of 1 to 2048.
 */
#include "soft3d/Rounding.h"

#include <array>
#include <cstddef>

namespace quarn::soft3d {

double Reciprocal(int64_t n) {
    constexpr int64_t kTableSize = 2049;
    static const std::array<double, kTableSize> table = [] {
        std::array<double, kTableSize> t{};
        for (int64_t i = 1; i < kTableSize; ++i) t[std::size_t(i)] = 1.0 / double(i);
        return t;
    }();
    // Zero, negative and larger n are divided directly.
    return n > 0 && n < kTableSize ? table[std::size_t(n)] : 1.0 / double(n);
}

}  // namespace quarn::soft3d
