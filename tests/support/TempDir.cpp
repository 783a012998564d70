/*
 * Makes a uniquely named folder under the system's temporary folder with mkdtemp and may enter it.
 * On destruction it returns to the earlier folder and deletes the new one.
 */
#include "support/TempDir.h"

#include <stdlib.h>

#include <stdexcept>

#include "support/Files.h"

namespace quarn::test {

namespace fs = std::filesystem;

TempDir::TempDir(Mode mode) : previous_(fs::current_path()) {
    std::string pattern = (fs::temp_directory_path() / "quarn-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder from " + pattern);
    Path = pattern;
    if (mode == Enter) fs::current_path(Path);
}

TempDir::~TempDir() {
    std::error_code ec;
    // Errors go into ec, so the destructor never throws. The folder is left before it is removed.
    fs::current_path(previous_, ec);
    fs::remove_all(Path, ec);
}

std::string TempDir::Write(const std::string& name, std::string_view bytes) const {
    const fs::path path = Path / name;
    WriteText(path, bytes);
    return path.string();
}

}  // namespace quarn::test
