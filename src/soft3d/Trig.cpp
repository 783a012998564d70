/*
 * Holds the scene's 36000-entry sine and cosine tables in one static pair, built on the first
 * lookup. Every lookup first reduces its angle into 0 to 35999.
 */
#include "soft3d/Trig.h"

#include <array>
#include <cmath>
#include <numbers>

#include "soft3d/Rounding.h"

namespace quarn::soft3d {
namespace {

constexpr int32_t kFullTurn = 36000;

struct Tables {
    std::array<int32_t, kFullTurn> Sin;
    std::array<int32_t, kFullTurn> Cos;
};

const Tables& Trig() {
    // Filled on the first call to Trig; later calls share the finished tables.
    static const Tables tables = [] {
        Tables t;
        for (int32_t i = 0; i < kFullTurn; ++i) {
            const double radians = double(i) * std::numbers::pi / 18000.0;
            t.Sin[size_t(i)] = RoundToInt32(std::sin(radians) * 1024.0);
            t.Cos[size_t(i)] = RoundToInt32(std::cos(radians) * 1024.0);
        }
        return t;
    }();
    return tables;
}

}  // namespace

int32_t ReduceAngle(int32_t angle) {
    // C++ % truncates toward zero, so a negative angle leaves a negative remainder that is moved
    // up by one turn: -9000 % 36000 is -9000, which becomes 27000.
    const int32_t r = angle % kFullTurn;
    return r < 0 ? r + kFullTurn : r;
}

int32_t Sin1024(int32_t angle) { return Trig().Sin[size_t(ReduceAngle(angle))]; }
int32_t Cos1024(int32_t angle) { return Trig().Cos[size_t(ReduceAngle(angle))]; }

}  // namespace quarn::soft3d
