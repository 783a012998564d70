#pragma once
// --cd: names in scripts are relative to the current folder, so a presentation opened from
// elsewhere (a file manager, a desktop entry) plays from its own folder.
#include <string>

#include "run/CommandLine.h"

namespace quarn {

// Changes the current folder to the script's and leaves the script as a bare file name there.
// The files that options name keep meaning what they meant where the player was started. A
// command line without a script, or a script without a folder, changes nothing; so does a folder
// that cannot be entered, and the script is then reported missing as any other would be.
void EnterScriptFolder(CommandLine& cl);

}  // namespace quarn
