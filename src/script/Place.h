#pragma once
// The place of the script's work under way, which the messages that work causes are shown with:
// the line of the command being played, of the creation line being loaded or of the control being
// drawn, and its section ("show.qrn:9 in [BOUNCE]").
#include <string>

#include "platform/MessagePlace.h"
#include "script/Records.h"

namespace quarn {

class TZQPlace final : public MessagePlaces {
public:
    // The place for the work of one line, in a section; the place before comes back when it ends.
    // An exception that leaves the work keeps the place, so that the message it ends in still says
    // where it came from.
    class Scope {
    public:
        Scope(TZQPlace& place, const TZQSourceLine& line, const TZQSection& section);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        TZQPlace& place_;
        const TZQSourceLine* line_;
        const TZQSection* section_;
        int exceptions_;
    };

    std::string Where() const override;

private:
    // The line and section of the work under way; they live at least as long as the work.
    const TZQSourceLine* line_ = nullptr;
    const TZQSection* section_ = nullptr;
    // Where an exception left the work, kept as text: the records may be gone when it is shown.
    std::string left_;
};

// "show.qrn:9 in [BOUNCE]"; the main section, which no header names, is "in the main section".
std::string PlaceText(const TZQSourceLine& line, const TZQSection& section);

}  // namespace quarn
