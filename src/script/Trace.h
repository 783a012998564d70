#pragma once
// --trace: what the interpreter does, one line each, for authors following their script: each
// section entered, each command played and each wait that ended, with the file and line it
// stands on ("show.qrn:12: play WAIT(500)").
#include <cstdint>
#include <functional>
#include <string>

#include "script/Records.h"

namespace quarn {

class TZQTrace {
public:
    // Takes one line in UTF-8, without its line end.
    using Sink = std::function<void(const std::string& line)>;

    // No sink: tracing is off and costs nothing beyond the test.
    void SetSink(Sink sink) { sink_ = std::move(sink); }
    bool On() const { return static_cast<bool>(sink_); }

    void SectionEntered(const TZQSection& section, bool jump) const;
    void CommandPlayed(const TZQEffect& command) const;
    // A wait that held its section has let it go on, at engine time `time`.
    void WaitEnded(const TZQEffect& command, uint32_t time) const;

private:
    void Write(const TZQSourceLine& at, const std::string& what) const;

    Sink sink_;
};

}  // namespace quarn
