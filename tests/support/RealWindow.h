#pragma once
// The set-up of the tests that open the platform's real window in their own process: a private X
// server, a fresh folder to work in, SDL on X11, and SDL's dummy sound driver, so that no window
// test depends on whether the machine has a sound card.
#include <cstdlib>

#include <chrono>
#include <string>
#include <thread>

#include "platform/Window.h"
#include "support/TempDir.h"
#include "support/XvfbSession.h"

namespace quarn::test {

class RealWindowSetUp {
public:
    RealWindowSetUp() {
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    bool Ok() const { return x_.Ok(); }
    const std::string& Error() const { return x_.Error(); }
    bool StartWindowManager() { return x_.StartWindowManager(); }

private:
    XvfbSession x_;
    TempDir dir_;
};

// Lets a window handle its events for a while (mapping, exposure, focus), as an engine's loop would.
inline void PumpEvents(Window& w, int ms) {
    for (int i = 0; i < ms / 10; ++i) {
        Event e;
        while (w.PollEvent(e)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace quarn::test
