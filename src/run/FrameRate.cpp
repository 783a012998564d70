#include "run/FrameRate.h"

#include <string>

#include "platform/Dialogs.h"

namespace quarn {
namespace {

uint32_t PerSecond(uint32_t count, uint32_t spanMs) { return uint32_t((uint64_t(count) * 1000 + spanMs / 2) / spanMs); }

}  // namespace

bool FrameRate::Count(uint32_t nowMs, bool presented) {
    // The first frame starts the clock; each span counts the frames that ended after its start.
    if (!started_) {
        started_ = true;
        since_ = nowMs;
        return false;
    }
    ++builtCount_;
    if (presented) ++presentedCount_;
    const uint32_t span = nowMs - since_;
    if (span < 1000) return false;
    built_ = PerSecond(builtCount_, span);
    presented_ = PerSecond(presentedCount_, span);
    builtCount_ = presentedCount_ = 0;
    since_ = nowMs;
    DebugOutput("[Frames] " + std::to_string(built_) + " built, " + std::to_string(presented_) +
                " presented in the last second");
    return true;
}

}  // namespace quarn
