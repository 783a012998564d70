#pragma once
// Timed effects: commands that change a control gradually over engine time, one step per frame.
#include "script/Records.h"

namespace quarn {

class TQuarn;

// The effect dispatcher: one step of the command's effect (its start on the first call).
// Keywords that are not effects, and effects on a control of another kind, do nothing.
void StepEffect(TQuarn& quarn, TZQEffect& command);

}  // namespace quarn
