/*
 * Tracks which script line and section the current work belongs to, for the messages that work
 * causes. Each Scope saves the place before it, sets its own line and section, and puts the
 * earlier place back when it ends, so nested scopes behave like a stack. A scope that ends while
 * an exception is unwinding first stores its place as text. Where then reports it after the
 * records themselves may be freed.
 */
#include "script/Place.h"

#include <exception>

#include "platform/Cp1250.h"

namespace quarn {

std::string PlaceText(const TZQSourceLine& line, const TZQSection& section) {
    const std::string where = line.File + ":" + std::to_string(line.Line);
    if (section.Name == kMainSectionName) return where + " in the main section";
    return where + " in [" + Cp1250ToUtf8(section.Name) + "]";
}

TZQPlace::Scope::Scope(TZQPlace& place, const TZQSourceLine& line, const TZQSection& section)
    : place_(place), line_(place.line_), section_(place.section_), exceptions_(std::uncaught_exceptions()) {
    place_.line_ = &line;
    place_.section_ = &section;
    // A new piece of work discards text left by an earlier failure.
    place_.left_.clear();
}

TZQPlace::Scope::~Scope() {
    // Only the innermost scope that unwinds writes the text; outer scopes find left_ already
    // filled and keep the more precise place.
    if (std::uncaught_exceptions() > exceptions_ && place_.left_.empty())
        place_.left_ = PlaceText(*place_.line_, *place_.section_);
    place_.line_ = line_;
    place_.section_ = section_;
}

std::string TZQPlace::Where() const { return line_ ? PlaceText(*line_, *section_) : left_; }

}  // namespace quarn
