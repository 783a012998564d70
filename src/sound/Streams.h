#pragma once
// Byte streams of our own: a file, a block of memory, and the base the wave streams build on.
// Positions and sizes are 64-bit byte counts.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/FileErrors.h"

namespace quarn {

// ReadBuffer got fewer bytes than it asked for.
class StreamReadError : public std::runtime_error {
public:
    StreamReadError() : std::runtime_error("Stream read error") {}
};

// WriteBuffer wrote fewer bytes than it was given.
class StreamWriteError : public std::runtime_error {
public:
    StreamWriteError() : std::runtime_error("Stream write error") {}
};

enum class TSeekOrigin { Begin, Current, End };

class TStream {
public:
    virtual ~TStream() = default;
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    // Reads up to count bytes at the position and moves past them; returns the count read.
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    // Writes count bytes at the position and moves past them; returns the count written.
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // Moves the position and returns it.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual void SetSize(int64_t newSize) = 0;

    int64_t Position() { return Seek(0, TSeekOrigin::Current); }
    void SetPosition(int64_t position) { Seek(position, TSeekOrigin::Begin); }
    // The end's position; the position is kept.
    int64_t Size();

    // Read and Write that must move exactly count bytes, or throw StreamReadError / StreamWriteError.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
};

enum class TFileMode {
    OpenRead,       // read only; others may read but not write (the wave players' mode)
    OpenReadWrite,  // an existing file, read and written
    Create,         // created or emptied, read and written
};

class TFileStream final : public TStream {
public:
    // name is UTF-8 and goes through ResolvePath. A file that cannot be opened, or is not a
    // regular file, throws FileOpenError naming name as given.
    TFileStream(const std::string& name, TFileMode mode);
    ~TFileStream() override;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t newSize) override;

    const std::string& FileName() const { return name_; }

private:
    std::string name_;
    int fd_ = -1;
    int64_t pos_ = 0;
};

class TMemoryStream final : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t newSize) override;

    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int64_t pos_ = 0;
};

}  // namespace quarn
