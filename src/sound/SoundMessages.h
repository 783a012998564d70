#pragma once
// Where the sound classes report their faults. Reporting never raises: the operation carries on.
#include <string>

namespace quarn {

class SoundMessages {
public:
    virtual ~SoundMessages() = default;
    virtual void Report(const std::string& text) = 0;
};

// The player's reports: the text goes to the debugger output, then into a message box with an
// empty caption (one line on standard error when no box can be shown).
SoundMessages& PlatformSoundMessages();

}  // namespace quarn
