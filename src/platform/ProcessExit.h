#pragma once
// How a fatal error ends the process: its message has been shown, then this exception unwinds to
// the program entry, so that the window, sound and threads are shut down by their owners before
// the entry returns Code. Nothing below the entry calls exit().
#include <stdexcept>
#include <string>

namespace quarn {

class ProcessExit : public std::runtime_error {
public:
    ProcessExit(int code, const std::string& text) : std::runtime_error(text), Code(code) {}
    int Code;
};

}  // namespace quarn
