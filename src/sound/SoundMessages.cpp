/*
 * Gives the process a single SoundMessages whose reports go first to the debugger output, then to
 * a message box with an empty caption that names the file.
 */
#include "sound/SoundMessages.h"

#include "platform/Dialogs.h"

namespace quarn {
namespace {

class PlatformReports final : public SoundMessages {
public:
    void Report(const std::string& text, const std::string& file) override {
        DebugOutput(text);
        MessageBox("", text, file);
    }
};

}  // namespace

SoundMessages& PlatformSoundMessages() {
    static PlatformReports reports;  // holds no state
    return reports;
}

}  // namespace quarn
