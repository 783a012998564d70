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

// Every existing path that a name (UTF-8) can stand for when each component may match exactly or
// ignoring letter case. More than one means the name is ambiguous on this file system, where
// ResolvePath has to choose; none means it names no file.
std::vector<std::string> MatchingPaths(std::string_view name);

// Names in a script are relative to the current folder, and scripts rely on that; a relative name
// found nowhere from there is then looked up in the script's own folder, so that a show started
// from elsewhere finds its files. While a ScriptFolderLookup lives, that folder is the one of
// scriptFile (UTF-8: the script file, or the package a packaged script is read from); without one,
// or for a script in the current folder, names are found from the current folder only. The entry
// makes one for the run: a process plays one script, and every loader of every layer finds its
// files through the functions below, as it finds them from the current folder.
class ScriptFolderLookup {
public:
    explicit ScriptFolderLookup(std::string_view scriptFile);
    ~ScriptFolderLookup();  // the folder before it comes back
    ScriptFolderLookup(const ScriptFolderLookup&) = delete;
    ScriptFolderLookup& operator=(const ScriptFolderLookup&) = delete;

private:
    std::string previous_;
};

// ResolvePath for a name that a script gives (UTF-8): from the current folder, or from the
// script's folder when it is found only there. A name found in neither resolves as ResolvePath
// does, so that it names the file an open fails on.
std::string ResolveScriptName(std::string_view name);
// The same for a name taken from script data (Windows-1250 bytes).
std::string ResolveScriptPath(std::string_view cp1250Name);
// MatchingPaths for a name from script data, from the folder ResolveScriptPath finds it from.
std::vector<std::string> MatchingScriptPaths(std::string_view cp1250Name);

// The running program's own file (from /proc/self/exe); empty when it cannot be told.
std::string ExecutablePath();

// True when the (resolved) name is an existing regular file.
bool FileExists(const std::string& path);

}  // namespace quarn
