#pragma once
// Where the music and video players report their failures.
#include <string>

namespace quarn {

class MediaMessages {
public:
    virtual ~MediaMessages() = default;
    // One failure on the media file `file` (UTF-8): the log line logTag + text, then a box with the
    // text under caption, placed with the file's name.
    virtual void Report(const std::string& caption, const std::string& logTag, const std::string& text,
                        const std::string& file) = 0;
};

// The player's reports: a line in the program's log file, then a message box (one line on standard
// error when no box can be shown).
MediaMessages& PlatformMediaMessages();

}  // namespace quarn
