#pragma once
// The --input replay file: lines "FRAME EVENT ARGS" (move X Y, down left, up left, down right,
// up right, key escape, close); '#' starts a comment. Events are delivered before frame FRAME.
#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "platform/Events.h"

namespace quarn {

struct InputEvent {
    uint32_t Frame = 0;
    Event Ev;
};

class InputScript {
public:
    // Reads the file; nullopt with error "FILE:LINE: reason" on a bad line or a missing file.
    static std::optional<InputScript> Load(const std::string& path, std::string& error);
    static std::optional<InputScript> Parse(std::istream& in, const std::string& name, std::string& error);

    // Events for frame (in file order); each is handed out once. Mouse events carry the full
    // mouse state that results from all earlier events.
    std::vector<Event> TakeEventsFor(uint32_t frame);
    const std::vector<InputEvent>& Events() const { return events_; }

private:
    std::vector<InputEvent> events_;
    size_t next_ = 0;
};

}  // namespace quarn
