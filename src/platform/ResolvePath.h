#pragma once
// Windows file names on a case-sensitive file system.
#include <string>
#include <string_view>
#include <vector>

namespace quarn {

// Turns '\' into '/' and finds each component case-insensitively (an exact match first, then a
// match that differs only in letter case, accented letters included), so "RES\FONTS16BIT.VTR"
// finds "Res/Fonts16bit.vtr". The name is UTF-8. Components that exist nowhere are kept as
// written, so the result names the file an open would fail on. An empty name gives "".
std::string ResolvePath(std::string_view name);

// The same for a name taken from script data (Windows-1250 bytes).
std::string ResolveScriptPath(std::string_view cp1250Name);

// Every existing path that a name (UTF-8) can stand for when each component may match exactly or
// ignoring letter case. More than one means the name is ambiguous on this file system, where
// ResolvePath has to choose; none means it names no file.
std::vector<std::string> MatchingPaths(std::string_view name);

// The running program's own file (from /proc/self/exe); empty when it cannot be told.
std::string ExecutablePath();

// True when the (resolved) name is an existing regular file.
bool FileExists(const std::string& path);

}  // namespace quarn
