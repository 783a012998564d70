#pragma once
// The per-user folder where the player keeps what it writes for itself (its log) when the folder
// beside the program is not its to write, as on an installed system.
#include <string>

namespace quarn {

// $XDG_STATE_HOME/quarn, or HOME/.local/state/quarn when XDG_STATE_HOME is unset, empty or not
// an absolute path (relative ones are to be ignored). Empty when neither can be told.
std::string StateFolder(const char* xdgStateHome, const char* home);
// The same from the environment.
std::string StateFolder();

// Makes the folder and the missing folders above it, new ones readable by the user only. True
// when the folder exists afterwards.
bool MakePrivateFolders(const std::string& path);

}  // namespace quarn
