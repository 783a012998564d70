/*
 * Feeds recorded replay input to the window one frame at a time, and builds the BMP file name of a
 * recorded frame from the caption and the frame number.
 */
#include "platform/RunControl.h"

#include <cstdio>

#include "platform/Text.h"
#include "platform/Window.h"

namespace quarn {

void RunControl::DeliverInput(Window& wnd) {
    if (!options_.Input) return;
    const uint32_t next = processFrames_ + 1;
    // Events for the coming frame are pushed only once, however often this is called before that
    // frame is processed.
    if (inputDeliveredFor_ >= next) return;
    inputDeliveredFor_ = next;
    for (const Event& event : options_.Input->TakeEventsFor(next)) wnd.PushEvent(event);
}

std::string RunControl::FrameFileName(const std::string& caption, int32_t n) {
    std::string name = Cp1250ToUtf8(caption);
    if (name == "." || name == "..") name.assign(name.size(), '_');
    for (char& c : name)
        if (c == '/' || c == '\0') c = '_';
    char number[16];
    std::snprintf(number, sizeof number, "%06d", n);
    return name + number + ".bmp";
}

}  // namespace quarn
