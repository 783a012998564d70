#pragma once
// Where the sound classes report their faults. Reporting never raises: the operation carries on.
#include <string>
#include <utility>

namespace quarn {

class SoundMessages {
public:
    virtual ~SoundMessages() = default;
    // file: the sound file the fault is about (UTF-8); empty: none.
    virtual void Report(const std::string& text, const std::string& file) = 0;
    void Report(const std::string& text) { Report(text, {}); }
};

// Another's reports, naming one file when they name none.
class FileSoundMessages final : public SoundMessages {
public:
    FileSoundMessages(SoundMessages& to, std::string file) : to_(to), file_(std::move(file)) {}
    void Report(const std::string& text, const std::string& file) override {
        to_.Report(text, file.empty() ? file_ : file);
    }
    using SoundMessages::Report;

private:
    SoundMessages& to_;
    std::string file_;
};

// The player's reports: the text goes to the debugger output, then into a message box with an
// empty caption that names the file (one line on standard error when no box can be shown).
SoundMessages& PlatformSoundMessages();

}  // namespace quarn
