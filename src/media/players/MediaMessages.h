#pragma once
// Where the music and video players report their failures.
#include <string>

namespace quarn {

class MediaMessages {
public:
    virtual ~MediaMessages() = default;
    // One failure: the log line logTag + text, then a box with the text under caption.
    virtual void Report(const std::string& caption, const std::string& logTag, const std::string& text) = 0;
};

// The player's reports: a line in the program's log file, then a message box (one line on standard
// error when no box can be shown).
MediaMessages& PlatformMediaMessages();

}  // namespace quarn
