#pragma once
// For the real-window tests: lets a window handle its events for a while (mapping, exposure,
// focus), as an engine's loop would.
#include <chrono>
#include <thread>

#include "platform/Window.h"

namespace quarn::test {

inline void PumpEvents(Window& w, int ms) {
    for (int i = 0; i < ms / 10; ++i) {
        Event e;
        while (w.PollEvent(e)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace quarn::test
