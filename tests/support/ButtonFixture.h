#pragma once
// The window tests' presentation: one 80 x 40 button at (40, 60), in a solid colour for each of its
// three states, that calls a section of its own.
#include <cstdint>
#include <string>

#include "support/Rgb.h"

namespace quarn::test {

inline constexpr Rgb kButtonNormal{200, 0, 0}, kButtonHover{248, 200, 0}, kButtonPressed{120, 0, 120};

// Writes the button's pictures (go.bmp, gohover.bmp, godown.bmp) and the script file script: a
// width x height picture captioned caption and cleared with mainClear, the cursor on, and the
// section the button calls cleared with calledClear (CLEAR's value as a script writes it).
void WriteButtonFixture(const std::string& script, int width, int height, const std::string& caption,
                        uint32_t mainClear, uint32_t calledClear);

}  // namespace quarn::test
