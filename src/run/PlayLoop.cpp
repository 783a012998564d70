/*
 * Paces frames on a steady schedule and turns the engine's loop. The pace lambda works out the
 * rate from the fixed step, the window's refresh and the run's options. It writes a debug line
 * only when the pacer's interval actually changes.
 */
#include "run/PlayLoop.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Window.h"
#include "run/RunControl.h"

namespace quarn {

bool FramePacer::SetRate(double framesPerSecond) {
    // 60 frames a second gives round(16666.7) = 16667 µs; zero or a negative rate gives 0, meaning
    // no cap.
    const uint64_t interval = framesPerSecond > 0 ? uint64_t(std::llround(1e6 / framesPerSecond)) : 0;
    if (interval == intervalUs_) return false;
    intervalUs_ = interval;
    dueUs_ = 0;
    return true;
}

int FramePacer::MsUntilDue(uint64_t nowUs) const {
    if (!Capped() || dueUs_ <= nowUs) return 0;
    // Rounded up so the wait never ends before the frame is due: 1500 µs left waits 2 ms.
    return int((dueUs_ - nowUs + 999) / 1000);
}

void FramePacer::FrameStarted(uint64_t nowUs) {
    if (!Capped()) return;
    // The next due time normally steps one interval past the last, so late wake-ups are made up.
    // The first frame, or one more than a whole interval late, restarts from now. With interval
    // 16667 and due 100000, a start at 105000 gives 116667, and one at 120000 gives 136667.
    const bool fellBehind = dueUs_ == 0 || nowUs >= dueUs_ + intervalUs_;
    dueUs_ = (fellBehind ? nowUs : dueUs_) + intervalUs_;
}

void RunPlayLoop(LoopTurn& turn, Window& window, RunControl& run) {
    FramePacer pacer;
    bool fixedStep = turn.FixedStep();
    auto pace = [&] {
        fixedStep = turn.FixedStep();
        const int refresh = window.RefreshRate();
        const double rate = fixedStep ? 0 : run.PacedFrameRate(refresh);
        if (pacer.SetRate(rate))
            DebugOutput(rate > 0 ? "[Frames] at most " + std::to_string(int(rate)) + " a second (the display's refresh: " +
                                       (refresh > 0 ? std::to_string(refresh) : std::string("unknown")) + ")"
                                 : std::string("[Frames] as fast as they come"));
    };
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
        if (turn.FixedStep() != fixedStep) pace();  // recording switched on or off
        Event event;
        // The rest asked for by the last frame, or the time until the next one is due, is spent in
        // the window's event wait so input still wakes the loop. The pass then starts over, so
        // chores and input come first.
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
