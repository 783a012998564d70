#pragma once
// Program-wide state of the 2D engine (one engine exists at a time). Kept below the engine so
// that the buttons can read FrameMouse without reaching up to the engine.
#include <string>

#include "platform/Events.h"

namespace quarn {

// Frames are drawn only while true (focus and minimise rules).
inline bool Active = true;
// The window hides the mouse cursor.
inline bool CursorHidden = false;
// The latest mouse state, in picture pixels, updated from the window's events.
inline MouseState Mouse;
// The copy of Mouse taken at the start of each frame, with a button pressed since the last frame
// shown down even when released again (the frame after shows the release); the buttons read this one.
inline MouseState FrameMouse;
// Appended to the frames-per-second line; the script engine writes its diagnostics into it.
inline std::string StatusText;

}  // namespace quarn
