/*
 * Supplies the default reporter: one function-local static PlatformReports, built on the first
 * call and shared afterwards, that logs logTag + text and then shows a box.
 */
#include "media/players/MediaMessages.h"

#include "platform/Log.h"
#include "platform/Dialogs.h"

namespace quarn {
namespace {

class PlatformReports final : public MediaMessages {
public:
    void Report(const std::string& caption, const std::string& logTag, const std::string& text,
                const std::string& file) override {
        Log(logTag + text);
        MessageBox(caption, text, file);
    }
};

}  // namespace

MediaMessages& PlatformMediaMessages() {
    static PlatformReports reports;
    return reports;
}

}  // namespace quarn
