#pragma once
// What a load of a script file that must read every line (the linter's) hears from the loader.
// With a listener, a fault that would stop loading is handed to it and the line is skipped, and the
// creation lines of controls and backgrounds are handed over instead of being carried out: nothing
// is built on an engine and no media file is opened. Without one, loading is what play does.
#include <cstdint>
#include <memory>
#include <string>

#include "script/ControlSpecs.h"
#include "script/Records.h"

namespace quarn {

class LoadListener {
public:
    virtual ~LoadListener() = default;

    // Each significant line, before it is read: the file as it was opened and the line's number.
    virtual void LineStarted(const std::string& file, int32_t line) = 0;
    // A fault of the line just started that stops loading in play (UTF-8, without the line number).
    virtual void LoadFault(const std::string& message) = 0;

    // The records the line made, with the section it belongs to.
    virtual void SectionAdded(const TZQSection& section) = 0;
    virtual void CommandAdded(const TZQSection& section, const TZQEffect& command) = 0;
    virtual void VariableCreated(const std::string& name) = 0;
    // A creation line read in full. Returns the object that stands for the control in its record
    // (null for a background), so that later commands find it by name.
    virtual std::unique_ptr<TZQControlObject> Create(const TZQSection& section, const ControlSpec& spec) = 0;

    // A part has been loaded (up to ENDPART or the end of the script); its records go next.
    virtual void PartLoaded() = 0;
};

}  // namespace quarn
