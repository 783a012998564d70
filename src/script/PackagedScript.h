#pragma once
// The script stored in a package that carries the player's own name.
#include <string>
#include <vector>

namespace quarn {

class MessageSink;

// The package and entry names for a player started as programName (argv[0]): the file name
// without directory and extension, with ".vtr" and ".qrn". The entry name is Windows-1250.
struct PackagedNames {
    std::string Package;
    std::string Entry;
};
PackagedNames PackagedScriptNames(const std::string& programName);

// Reads the entry's lines. An unopenable package or a missing entry shows "Resource open error."
// or "Resource read error." (caption "Quarn") and ends the process with exit code 1.
std::vector<std::string> ReadPackagedScript(const std::string& package, const std::string& entry,
                                            MessageSink& messages);

}  // namespace quarn
