#include "run/PlayLoop.h"

#include <cmath>

#include "platform/Clock.h"
#include "platform/Window.h"
#include "run/RunControl.h"

namespace quarn {

void FramePacer::SetRate(double framesPerSecond) {
    const uint64_t interval = framesPerSecond > 0 ? uint64_t(std::llround(1e6 / framesPerSecond)) : 0;
    if (interval == intervalUs_) return;
    intervalUs_ = interval;
    dueUs_ = 0;
}

int FramePacer::MsUntilDue(uint64_t nowUs) const {
    if (!Capped() || dueUs_ <= nowUs) return 0;
    return int((dueUs_ - nowUs + 999) / 1000);
}

void FramePacer::FrameStarted(uint64_t nowUs) {
    if (!Capped()) return;
    const bool fellBehind = dueUs_ == 0 || nowUs >= dueUs_ + intervalUs_;
    dueUs_ = (fellBehind ? nowUs : dueUs_) + intervalUs_;
}

void RunPlayLoop(LoopTurn& turn, Window& window, RunControl& run) {
    FramePacer pacer;
    auto pace = [&] { pacer.SetRate(turn.FixedStep() ? 0 : run.PacedFrameRate(window.RefreshRate())); };
    pace();
    auto handle = [&](const Event& event) {
        // The window may have moved to another display, or switched to fullscreen.
        if (event.Type == EventType::Exposed) pace();
        turn.Handle(event);
    };
    int restMs = 0;
    while (!turn.Over()) {
        turn.Chores();
        if (!run.EventsBeforeFrame(window, turn.Playing(), handle)) continue;
        if (turn.FixedStep() == pacer.Capped()) pace();  // recording switched on or off
        Event event;
        if (const int waitMs = std::max(restMs, pacer.MsUntilDue(MonotonicUs())); waitMs > 0) {
            restMs = 0;
            if (window.WaitEvent(event, waitMs)) handle(event);
            continue;
        }
        pacer.FrameStarted(MonotonicUs());
        restMs = turn.Frame();
        if (run.LimitReached()) {
            run.ReportTimeCap();
            break;
        }
    }
}

}  // namespace quarn
