#include "platform/StopSignal.h"

#include <csignal>
#include <mutex>

namespace quarn {
namespace {

// Written by the handler, read by the loop: the one kind of object a handler may set.
volatile std::sig_atomic_t gStopSignalled = 0;

void OnStopSignal(int) { gStopSignalled = 1; }

}  // namespace

void CatchStopSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        // The handler is used once: the next signal of the kind takes its usual effect.
        action.sa_flags = SA_RESETHAND | SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
    });
}

bool StopSignalled() { return gStopSignalled != 0; }

}  // namespace quarn
