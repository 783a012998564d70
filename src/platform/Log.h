#pragma once
// The program's log file, where media failures are written.
#include <string>

namespace quarn {

// Appends "date time text" to the program's log file (next to the program when that folder is
// writable, else in the user's state folder, else in the current directory). A line that cannot
// be written is dropped.
void Log(const std::string& text);
// The log file Log writes to (for tests and diagnostics).
std::string LogFileName();
// The same for a program at programPath.
std::string LogFileName(const std::string& programPath);

}  // namespace quarn
