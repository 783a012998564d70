#pragma once
// The work values that timed effects keep in the controls they change.
#include <cmath>
#include <cstdint>

namespace quarn {

// One property an effect changes: where it goes, how far it moves per millisecond and where it
// is now, in extended precision.
struct TZQEffectValue {
    int32_t Target = 0;
    long double Step = 0;
    long double Cur = 0;

    // Moves by elapsed milliseconds without passing the target.
    void Advance(uint32_t elapsed) {
        Cur += static_cast<long double>(elapsed) * Step;
        if ((Step > 0 && Cur > Target) || (Step < 0 && Cur < Target)) Cur = Target;
    }
    // The value applied to the control: nearest integer, halves to even.
    int32_t Rounded() const { return static_cast<int32_t>(std::nearbyint(Cur)); }
    bool AtTarget() const { return Rounded() == Target; }
};

// All effects of one control share these values; Busy makes them take turns.
struct TZQEffectWork {
    TZQEffectValue X, Y, Alpha, Width, Height;
    uint32_t Duration = 0;
    bool Busy = false;
};

}  // namespace quarn
