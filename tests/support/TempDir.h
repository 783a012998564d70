#pragma once
// A fresh temporary folder for one test. By default the test works inside it; the previous working
// folder comes back and the folder is removed with everything in it when the test ends.
#include <filesystem>
#include <string>
#include <string_view>

namespace quarn::test {

class TempDir {
public:
    enum Mode { Enter, Stay };

    explicit TempDir(Mode mode = Enter);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Writes a file of these bytes into the folder and returns its path.
    std::string Write(const std::string& name, std::string_view bytes) const;

    std::filesystem::path Path;

private:
    std::filesystem::path previous_;
};

}  // namespace quarn::test
