#pragma once
// Whole files read and written by tests. Failures throw std::runtime_error naming the file, so a
// fixture that could not be made ends the test instead of testing an empty file.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace quarn::test {

using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const Bytes& bytes);
void WriteText(const std::filesystem::path& path, std::string_view text);

// Waits for a file that a detached program makes; false when it has not appeared in time.
bool WaitForFile(const std::filesystem::path& path, std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace quarn::test
