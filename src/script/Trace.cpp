/*
 * Turns interpreter events into lines of the form file:line: message and hands each to the sink.
 * Each public report returns first when no sink is set, so Windows-1250 names and line texts are
 * converted to UTF-8 only while tracing.
 */
#include "script/Trace.h"

#include "platform/Cp1250.h"

namespace quarn {

// Reached only after On() has been checked, since calling an empty std::function throws
// std::bad_function_call.
void TZQTrace::Write(const TZQSourceLine& at, const std::string& what) const {
    sink_(at.File + ":" + std::to_string(at.Line) + ": " + what);
}

void TZQTrace::SectionEntered(const TZQSection& section, bool jump) const {
    if (!On()) return;
    Write(section.Source, "section " + Cp1250ToUtf8(section.Name) + (jump ? " entered by a jump" : " entered by a call"));
}

void TZQTrace::CommandPlayed(const TZQEffect& command) const {
    if (!On()) return;
    Write(command.Source, "play " + Cp1250ToUtf8(command.Source.Text));
}

void TZQTrace::WaitEnded(const TZQEffect& command, uint32_t time) const {
    if (!On()) return;
    Write(command.Source, "wait ended at " + std::to_string(time) + " ms: " + Cp1250ToUtf8(command.Source.Text));
}

}  // namespace quarn
