#pragma once
// The file and stream errors that readers of every layer raise.
#include <stdexcept>
#include <string>

namespace quarn {

// A file that cannot be opened. The text is "Cannot open file " followed by the name as the
// caller gave it.
class FileOpenError : public std::runtime_error {
public:
    explicit FileOpenError(const std::string& fileName)
        : std::runtime_error("Cannot open file " + fileName), FileName(fileName) {}
    std::string FileName;
};

}  // namespace quarn
