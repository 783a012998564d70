/*
 * Finds the per-user state folder from XDG_STATE_HOME or HOME, and creates a folder path one level
 * at a time with owner-only permissions.
 */
#include "platform/StateFolder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace quarn {
namespace {

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

}  // namespace

std::string StateFolder(const char* xdgStateHome, const char* home) {
    if (IsAbsolute(xdgStateHome)) return (std::filesystem::path(xdgStateHome) / "quarn").string();
    if (IsAbsolute(home)) return (std::filesystem::path(home) / ".local" / "state" / "quarn").string();
    return {};
}

std::string StateFolder() { return StateFolder(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")); }

bool MakePrivateFolders(const std::string& path) {
    if (path.empty()) return false;
    std::string partial;
    const std::filesystem::path folder(path);
    for (const auto& part : folder) {
        partial = (std::filesystem::path(partial) / part).string();
        // Each prefix is made in turn, from the top down; an existing one is passed over, so only
        // new folders get mode 0700 (less the umask). For /a/b the steps are /, /a, /a/b.
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    std::error_code ec;
    // EEXIST also comes for a file that is not a folder, so the result checks that the path is a
    // directory.
    return std::filesystem::is_directory(folder, ec);
}

}  // namespace quarn
