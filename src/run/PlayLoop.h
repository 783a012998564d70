#pragma once
// How an engine's loop turns. One turn is the engine's: its chores, one window event or one frame
// (clock, logic, draw, present). When turns happen is a policy around it: on the desktop, frames
// of a played run come at most once per display refresh (or per --max-fps) and the loop sleeps in
// the window's event wait between them; recorded runs (fixed step) and --max-fps 0 turn as fast as
// they can. A browser build drives the same turn from the page's animation frames instead.
#include <cstdint>

#include "platform/Events.h"

namespace quarn {

class RunControl;
class Window;

// The engine's side of the loop.
class LoopTurn {
public:
    virtual ~LoopTurn() = default;
    // Play has ended (the window closed, QUIT, a limit reached).
    virtual bool Over() const = 0;
    // Work that every pass does whether or not a frame is built: cross-thread calls, the sound's
    // real-time chores.
    virtual void Chores() = 0;
    virtual void Handle(const Event& event) = 0;
    // Frames are built (false while paused).
    virtual bool Playing() const = 0;
    // The clock runs on the fixed recording step: frames are not paced.
    virtual bool FixedStep() const = 0;
    // Builds one frame and presents it if its picture changed. Answers the milliseconds the loop
    // should rest before the next turn (0: none), such as while a lost device comes back.
    virtual int Frame() = 0;
};

// When the next paced frame is due: one every 1/rate seconds on a steady schedule, so that late
// wake-ups do not slow the average rate; a loop that fell more than a frame behind starts afresh.
class FramePacer {
public:
    // framesPerSecond 0 (or less): no cap, every turn may build a frame. True when the rate changed.
    bool SetRate(double framesPerSecond);
    bool Capped() const { return intervalUs_ != 0; }
    // Whole milliseconds until the next frame is due at nowUs, rounded up (0: due now).
    int MsUntilDue(uint64_t nowUs) const;
    // A frame is being built at nowUs.
    void FrameStarted(uint64_t nowUs);

private:
    uint64_t intervalUs_ = 0;
    uint64_t dueUs_ = 0;  // 0: the next frame is due at once
};

// Turns the loop until the turn says play is over or the run's limit is reached. Each pass: the
// turn's chores, the --input events due, then one window event or, when active and due, one frame;
// between paced frames it waits for an event until the frame is due.
void RunPlayLoop(LoopTurn& turn, Window& window, RunControl& run);

}  // namespace quarn
