#pragma once
// A fresh temporary folder that a test works in; the previous working folder is restored and the
// folder removed when the test ends.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace quarn::test {

class TempDir {
public:
    explicit TempDir(bool enter = true) : old_(std::filesystem::current_path()) {
        std::string templ = (std::filesystem::temp_directory_path() / "quarn-test-XXXXXX").string();
        if (!::mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
        path = templ;
        if (enter) std::filesystem::current_path(path);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::filesystem::path path;

private:
    std::filesystem::path old_;
};

}  // namespace quarn::test
