/*
 * Reads a regular file by position with pread. Small reads come from a 64 KiB buffer that holds
 * one stretch of the file, and reads of at least that size go straight to the caller's memory. The
 * position lives in pos_ and not in the descriptor, so Seek makes no system call.
 */
#include "platform/ReadOnlyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/FileErrors.h"

namespace quarn {
namespace {

// pread that retries interrupted calls; returns 0 at the end of file and on errors.
size_t ReadAt(int fd, void* dst, size_t n, int64_t offset) {
    for (;;) {
        const ssize_t got = ::pread(fd, dst, n, static_cast<off_t>(offset));
        if (got >= 0) return static_cast<size_t>(got);
        if (errno != EINTR) return 0;
    }
}

}  // namespace

ReadOnlyFile::ReadOnlyFile(const std::string& path, const std::string& displayName) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    // The descriptor is closed here, since the destructor does not run when the constructor
    // throws.
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd_ >= 0) ::close(fd_);
        throw FileOpenError(displayName);
    }
    // The size is taken once at opening; later growth of the file is not seen by Size.
    size_ = st.st_size;
    buffer_ = std::make_unique<uint8_t[]>(kBufferSize);
}

ReadOnlyFile::~ReadOnlyFile() { ::close(fd_); }

size_t ReadOnlyFile::Read(void* dst, size_t n) {
    auto* out = static_cast<uint8_t*>(dst);
    size_t done = 0;
    while (done < n) {
        // With the buffer at 65536 and 65536 bytes long, position 70000 copies from index 4464.
        if (pos_ >= bufferStart_ && pos_ < bufferStart_ + static_cast<int64_t>(bufferLength_)) {
            const size_t at = static_cast<size_t>(pos_ - bufferStart_);
            const size_t take = std::min(n - done, bufferLength_ - at);
            std::memcpy(out + done, buffer_.get() + at, take);
            done += take;
            pos_ += static_cast<int64_t>(take);
            continue;
        }
        // The buffer is left as it is, so its stretch can still serve later reads.
        if (n - done >= kBufferSize) {  // large blocks go straight to the caller's memory
            const size_t got = ReadAt(fd_, out + done, n - done, pos_);
            if (got == 0) break;
            done += got;
            pos_ += static_cast<int64_t>(got);
            continue;
        }
        bufferStart_ = pos_;
        // A refill at the position; 0 means end of file or an error, and the read returns short.
        bufferLength_ = ReadAt(fd_, buffer_.get(), kBufferSize, pos_);
        if (bufferLength_ == 0) break;
    }
    return done;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path, const std::string& displayName) {
    ReadOnlyFile file(path, displayName);
    std::vector<uint8_t> bytes(static_cast<size_t>(file.Size()));
    // Trimmed to what was read, in case the file shrank after opening.
    bytes.resize(file.Read(bytes.data(), bytes.size()));
    return bytes;
}

}  // namespace quarn
