#pragma once
// What the tests of the installed player share: the files an installation holds, and a
// temporary installation of the build.
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace quarn::test {

// Every file an installation holds, relative to its prefix.
const std::vector<std::string>& InstalledFiles();

// The build installed with `cmake --install` into a temporary prefix, removed with the object.
class TemporaryInstall {
public:
    TemporaryInstall();
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    std::filesystem::path Prefix() const { return dir_.Path / "prefix"; }

private:
    TempDir dir_{TempDir::Stay};
    std::string error_;
};

// Option names (--name) at the start of the lines of a --help text.
std::vector<std::string> HelpOptions(const std::string& help);

}  // namespace quarn::test
