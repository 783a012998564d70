#pragma once
// What every harness shares: the input as a file that exists only inside the process, and the
// rule that the project's own error exceptions are normal ends of an input.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace quarn::fuzz {

// The input bytes as a file of this process alone (an anonymous memory file), for the readers that
// take a file name. Nothing is written to any folder, so runs in parallel cannot meet, and nothing
// is left behind when a run ends, whatever way it ends.
class MemoryFile {
public:
    MemoryFile(const uint8_t* data, size_t size);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    // A name every open(2) in this process resolves to the file.
    const std::string& Path() const { return path_; }

private:
    int fd_ = -1;
    std::string path_;
};

// True for the exceptions by which the project reports a bad input or ends the process: file,
// stream, picture and decompression errors, the script's line and conversion errors, the music
// player's and the sound output's errors, the failure report and ProcessExit.
bool IsProjectError(const std::exception& e);

// Keeps a handle on the standard error that the process had at start, so that a finding can be
// described even when the fuzzer has closed standard error to silence the players' messages.
// Call from LLVMFuzzerInitialize.
void KeepReportChannel();

// Describes a finding on that channel and aborts, so that the fuzzer keeps the input.
[[noreturn]] void Finding(const std::string& text);

// Reports an exception that no reader of the project should let out, and aborts (a finding).
[[noreturn]] void ForeignException(const std::exception* e);

// Runs body; the project's own errors end it normally, anything else is a finding.
template <class Body>
void Run(Body&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        if (!IsProjectError(e)) ForeignException(&e);
    } catch (...) {
        ForeignException(nullptr);
    }
}

// Reads little-endian integers from the front of the input, for the harnesses that take a few
// settings before the file's bytes. Missing bytes read as 0.
class Settings {
public:
    Settings(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint32_t Take(int bytes);
    const uint8_t* Rest() const { return data_ + used_; }
    size_t RestSize() const { return size_ - used_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t used_ = 0;
};

}  // namespace quarn::fuzz
