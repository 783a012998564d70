#pragma once
#include <cstdint>

namespace quarn {

// The mouse record: position in picture pixels, then one byte each for Left, Right, Middle,
// Shift and Control (1 = down).
struct MouseState {
    int32_t X = 0;
    int32_t Y = 0;
    uint8_t Left = 0;
    uint8_t Right = 0;
    uint8_t Middle = 0;
    uint8_t Shift = 0;
    uint8_t Control = 0;
    bool operator==(const MouseState&) const = default;
};

enum class EventType {
    MouseMove,
    MouseDown,
    MouseUp,
    KeyEscape,
    KeyEnter,     // Return or the keypad's Enter, without Alt (Alt+Enter is the window's own)
    Close,        // the user asked to close the window
    FocusGained,
    FocusLost,
    Minimized,
    Restored,
    User,         // posted by another thread or component (UserCode tells what)
    DeviceReset,  // the render device lost its contents; its next Present answers Lost
    Exposed,      // the window was uncovered, resized or switched, and has shown its last picture again
};

enum class MouseButton : uint8_t { None, Left, Right, Middle };

struct Event {
    EventType Type = EventType::MouseMove;
    // For mouse events: the whole mouse state after the event (position in picture pixels).
    MouseState Mouse;
    MouseButton Button = MouseButton::None;
    int32_t UserCode = 0;
    intptr_t UserData = 0;
};

// How a window event steers a player's loop, the same under every engine. Returns true for the
// events that end play (closing the window, Escape); minimising pauses and restoring resumes, and
// a fullscreen picture also pauses while another program has the focus (the present mode is asked
// per event, since Alt+Enter and F11 switch it during play). Other events leave `active` alone.
inline bool SteerPlay(const Event& event, bool fullscreen, bool& active) {
    switch (event.Type) {
        case EventType::Close:
        case EventType::KeyEscape:
            return true;
        case EventType::FocusGained:
        case EventType::FocusLost:
            if (fullscreen) active = event.Type == EventType::FocusGained;
            return false;
        case EventType::Minimized:
            active = false;
            return false;
        case EventType::Restored:
            active = true;
            return false;
        default:
            return false;
    }
}

}  // namespace quarn
