#pragma once
// Mouse presses kept until a frame has seen them. A tap on a touchpad (or a synthetic click)
// delivers its press and its release together, both handled before the next frame: a frame that
// copied only the latest state would never see the button down, and the click would be lost.
#include "platform/Events.h"

namespace quarn {

class PressLatch {
public:
    // A mouse event moved the state from before to after.
    void Note(const MouseState& before, const MouseState& after) {
        left_ |= !before.Left && after.Left;
        right_ |= !before.Right && after.Right;
        middle_ |= !before.Middle && after.Middle;
    }

    // The copy of the latest state a frame takes: the latest state, with the buttons pressed since
    // the last frame shown down even when they were released since. The next frame sees the release.
    MouseState FrameCopy(const MouseState& latest) {
        MouseState copy = latest;
        copy.Left |= left_;
        copy.Right |= right_;
        copy.Middle |= middle_;
        left_ = right_ = middle_ = 0;
        return copy;
    }

private:
    uint8_t left_ = 0, right_ = 0, middle_ = 0;
};

}  // namespace quarn
