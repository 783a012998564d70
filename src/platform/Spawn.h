#pragma once
// Starting other programs and documents, never through a shell.
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

// Splits at blanks; double quotes group words (and are removed); a backslash is an ordinary
// character. Nothing else is special: ';', '|', '$(...)' and backquotes stay literal.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// Finds a program: a name with a directory part through ResolvePath; a bare name through
// ResolvePath in the current directory, then case-insensitively in each directory of PATH.
// Empty when not found.
std::string FindProgram(const std::string& name);

// Splits commandLine, finds the program and starts it with posix_spawn, detached; the child is
// reaped when it ends. False with error set when it could not be started.
bool SpawnDetached(std::string_view commandLine, std::string* error = nullptr);

// Opens a document, folder or address with the desktop's handler (xdg-open TARGET).
bool OpenWithDesktop(const std::string& target, std::string* error = nullptr);

}  // namespace quarn
