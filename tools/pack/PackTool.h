#pragma once
// The commands of quarn-pack, runnable in-process: create, list and extract.
#include <iosfwd>
#include <string>
#include <vector>

namespace quarn {

// Runs quarn-pack with the arguments after the program name. Output goes to out (the listing, or
// an extracted entry without OUT), messages to err. Returns the exit code: 0 on success, 1 on a
// failure, 2 on a usage error.
int RunPackTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace quarn
