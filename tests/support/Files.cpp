/*
 * Reads and writes whole files as bytes or text through binary streams, each failure throwing
 * std::runtime_error with the path. Both writers share one helper, and WaitForFile polls for a
 * file that another process makes.
 */
#include "support/Files.h"

#include <fstream>
#include <stdexcept>
#include <thread>

namespace quarn::test {
namespace {

void Write(const std::filesystem::path& path, const char* data, size_t size) {
    // Opening truncates an existing file, and binary mode writes the bytes untranslated.
    std::ofstream out(path, std::ios::binary);
    out.write(data, std::streamsize(size));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

Bytes ReadBytes(const std::filesystem::path& path) {
    // Opening at the end makes tellg report the file size, then seekg rewinds for the read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    // In one read: byte by byte, a screenshot takes a second in the sanitizer build.
    Bytes bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!in) throw std::runtime_error("cannot read " + path.string());
    return bytes;
}

void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    Write(path, reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void WriteText(const std::filesystem::path& path, std::string_view text) { Write(path, text.data(), text.size()); }

bool WaitForFile(const std::filesystem::path& path, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Checks every 10 ms until the file exists or the deadline passes. The final exists call still
    // reports a file that appeared at the last moment.
    while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return std::filesystem::exists(path);
}

}  // namespace quarn::test
