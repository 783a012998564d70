#pragma once
// A read-only file with its own read buffer, so that walking many small headers and seeking past
// entry data costs few system calls.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarn {

class ReadOnlyFile {
public:
    // Opens path for reading (other processes may read and write it too). Throws FileOpenError
    // naming displayName when the file cannot be opened or is not a regular file.
    ReadOnlyFile(const std::string& path, const std::string& displayName);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    // Reads up to n bytes at the position and advances by what was read; fewer at the end of file.
    size_t Read(void* dst, size_t n);
    // Moves to pos (clamped at 0); a position past the end reads nothing.
    void Seek(int64_t pos) { pos_ = pos < 0 ? 0 : pos; }
    int64_t Position() const { return pos_; }
    int64_t Size() const { return size_; }
    // Bytes between the position and the end of the file.
    int64_t Remaining() const { return pos_ < size_ ? size_ - pos_ : 0; }

private:
    static constexpr size_t kBufferSize = 64 * 1024;

    int fd_ = -1;
    int64_t size_ = 0;
    int64_t pos_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
    int64_t bufferStart_ = 0;  // file offset of buffer_[0]
    size_t bufferLength_ = 0;
};

// The whole of the regular file at path. Throws FileOpenError naming displayName when it cannot
// be opened or is no regular file (a folder, which a stream would open and then fail to read).
std::vector<uint8_t> ReadWholeFile(const std::string& path, const std::string& displayName);

}  // namespace quarn
