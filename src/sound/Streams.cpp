/*
 * Implements the byte streams. The base class builds its size query and exact-count helpers on the
 * virtual Read, Write and Seek. The file stream does positioned I/O on a descriptor while keeping
 * its own position, and the memory stream grows as it is written. Seeks clamp at 0 but may pass
 * the end.
 */
#include "sound/Streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/ResolvePath.h"

namespace quarn {
namespace {

// The position a seek asks for, never below 0.
int64_t SeekTarget(int64_t offset, TSeekOrigin origin, int64_t pos, int64_t size) {
    // Example: Current with pos 10 and offset -25 gives max(0, -15) = 0; End with size 100 and
    // offset 5 gives 105, past the end.
    int64_t base = 0;
    switch (origin) {
        case TSeekOrigin::Begin: base = 0; break;
        case TSeekOrigin::Current: base = pos; break;
        case TSeekOrigin::End: base = size; break;
    }
    return std::max<int64_t>(0, base + offset);
}

}  // namespace

int64_t TStream::Size() {
    const int64_t pos = Seek(0, TSeekOrigin::Current);
    const int64_t size = Seek(0, TSeekOrigin::End);
    Seek(pos, TSeekOrigin::Begin);
    return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
    // A count of 0 or less never calls Read and never throws.
    if (count > 0 && Read(buffer, count) != count) throw StreamReadError();
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count > 0 && Write(buffer, count) != count) throw StreamWriteError();
}

TFileStream::TFileStream(const std::string& name, TFileMode mode) : name_(name) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case TFileMode::OpenRead: flags |= O_RDONLY; break;
        case TFileMode::OpenReadWrite: flags |= O_RDWR; break;
        case TFileMode::Create: flags |= O_RDWR | O_CREAT | O_TRUNC; break;
    }
    fd_ = ::open(ResolvePath(name).c_str(), flags, 0644);
    struct stat st;
    // open accepts directories and devices too, so fstat rejects anything but a regular file,
    // closing the descriptor before the throw.
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0) throw FileOpenError(name);
}

TFileStream::~TFileStream() { ::close(fd_); }

int64_t TFileStream::Read(void* buffer, int64_t count) {
    auto* p = static_cast<uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        // pread at pos_ + done leaves the descriptor's own offset untouched, so pos_ is the only
        // position; EINTR is retried.
        const ssize_t n = ::pread(fd_, p + done, size_t(count - done), off_t(pos_ + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // end of file, or an error: a short read either way
        done += n;
    }
    // pos_ moves by what was actually read, so after a short read it stands just past the last
    // byte got.
    pos_ += done;
    return done;
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    const auto* p = static_cast<const uint8_t*>(buffer);
    int64_t done = 0;
    while (done < count) {
        const ssize_t n = ::pwrite(fd_, p + done, size_t(count - done), off_t(pos_ + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    pos_ += done;
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
    int64_t size = 0;
    if (origin == TSeekOrigin::End) {
        struct stat st;
        // If fstat fails, End seeks treat the file as empty.
        size = ::fstat(fd_, &st) == 0 ? int64_t(st.st_size) : 0;
    }
    pos_ = SeekTarget(offset, origin, pos_, size);
    return pos_;
}

void TFileStream::SetSize(int64_t newSize) {
    if (::ftruncate(fd_, off_t(std::max<int64_t>(0, newSize))) != 0) throw StreamWriteError();
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    const int64_t size = int64_t(bytes_.size());
    // n is 0 when pos_ is at or past the end or count is negative; for example, size 10, pos 8 and
    // count 5 read 2 bytes.
    const int64_t n = std::clamp<int64_t>(std::min(count, size - pos_), 0, size);
    if (n > 0) std::memcpy(buffer, bytes_.data() + pos_, size_t(n));
    pos_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0) return 0;
    if (pos_ + count > int64_t(bytes_.size())) bytes_.resize(size_t(pos_ + count));
    std::memcpy(bytes_.data() + pos_, buffer, size_t(count));
    pos_ += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
    pos_ = SeekTarget(offset, origin, pos_, int64_t(bytes_.size()));
    return pos_;
}

void TMemoryStream::SetSize(int64_t newSize) {
    bytes_.resize(size_t(std::max<int64_t>(0, newSize)));
    pos_ = std::min(pos_, int64_t(bytes_.size()));
}

}  // namespace quarn
