#pragma once
// Wave data: a sound held in memory (TWave) and the stream family that reads and writes RIFF/WAVE
// files, presenting the sample bytes as a stream whose position 0 is the first sample byte.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sound/SoundMessages.h"
#include "sound/Streams.h"

namespace quarn {

// A sound in memory: the format record as the file stores it, and the sample bytes.
class TWave {
public:
    TWave() = default;
    TWave(const TWave&) = delete;
    TWave& operator=(const TWave&) = delete;

    void Clear();
    // A negative value counts as 0; the record storage is exactly that many bytes.
    void SetFormatSize(int64_t value);
    // A negative value counts as 0; the sample storage is kept in whole blocks of kBlockSize bytes
    // and only reallocated when the number of blocks changes; bytes survive up to the smaller size.
    void SetSize(int64_t value);
    // Copies another wave (null clears; the wave itself is left alone).
    void Assign(const TWave* source);

    // Reads a RIFF/WAVE file from the stream's position: its format and all its sample bytes.
    // A cut header or format chunk throws StreamReadError.
    void LoadFromStream(TStream& stream, SoundMessages& messages = PlatformSoundMessages());
    // Writes a complete RIFF/WAVE file at the stream's position; nothing without a format or data.
    void SaveToStream(TStream& stream, SoundMessages& messages = PlatformSoundMessages());

    const uint8_t* Data() const { return data_.data(); }
    uint8_t* Data() { return data_.data(); }
    const uint8_t* Format() const { return format_.data(); }
    uint8_t* Format() { return format_.data(); }
    int64_t Size() const { return size_; }
    int64_t FormatSize() const { return int64_t(format_.size()); }
    // Bytes of sample storage held (whole blocks).
    size_t StorageSize() const { return data_.size(); }

    static constexpr int64_t kBlockSize = 8096;

private:
    std::vector<uint8_t> data_;
    std::vector<uint8_t> format_;
    int64_t size_ = 0;
};

// The sample bytes of a source as a stream, with the format record beside them.
class TCustomWaveStream : public TStream {
public:
    // Reads at the position, never past GetDataSize (unless the size is -1, endless).
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    // The position is kept within 0..GetDataSize (an endless source has no upper limit).
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t) override {}

    // Bytes the source can deliver now; -1 is no limit.
    virtual int64_t GetAvailableSize() { return -1; }
    virtual const uint8_t* GetFormat() = 0;
    virtual int64_t GetFormatSize() { return 0; }
    // Bytes of sample data; -1 is an endless source.
    virtual int64_t GetDataSize() { return -1; }
    virtual int64_t ReadData(void*, int64_t) { return 0; }
    virtual void SetFormatSize(int64_t size) = 0;
    virtual int64_t WriteData(const void*, int64_t) { return 0; }

protected:
    int64_t Pos = 0;  // in sample bytes from the first sample byte
};

// A wave stream that keeps its own format record.
class TCustomWaveStream2 : public TCustomWaveStream {
public:
    const uint8_t* GetFormat() override { return Format.empty() ? nullptr : Format.data(); }
    int64_t GetFormatSize() override { return int64_t(Format.size()); }
    void SetFormatSize(int64_t size) override { Format.assign(size_t(size > 0 ? size : 0), 0); }
    uint8_t* FormatData() { return Format.data(); }

protected:
    std::vector<uint8_t> Format;
};

// A RIFF/WAVE file inside another stream (not owned), starting at that stream's position when the
// wave stream is made. Opened once, for reading or for writing.
class TWaveStream : public TCustomWaveStream2 {
public:
    explicit TWaveStream(TStream& stream, SoundMessages& messages = PlatformSoundMessages());
    // A stream opened for writing is completed here; a failure then is only sent to the debugger
    // output (call Close to see it raised).
    ~TWaveStream() override;

    // Reading walks the chunks: the format and the place and size of the sample data. Chunk sizes
    // are unsigned and never trusted: a "fmt " chunk cut short throws StreamReadError before
    // anything is allocated, a chunk reaching past the end ends the walk, the data size is clipped
    // to the bytes present and rounded down to whole frames, a zero byte after an odd-sized chunk
    // is its pad. A file of 1 to 11 bytes throws StreamReadError; an empty one opens with no
    // format and no data. Writing needs the format set first; the samples follow through Write.
    void Open(bool writeMode);
    // Completes a file opened for writing (the pad byte and both sizes). Throws StreamWriteError.
    void Close();

    int64_t GetDataSize() override;
    int64_t ReadData(void* buffer, int64_t count) override;
    int64_t WriteData(const void* buffer, int64_t count) override;

    bool Opened() const { return opened_; }
    int64_t DataOffset() const { return dataOffset_; }

private:
    void OpenRead();
    void OpenWrite();
    void Walk(int64_t end);

    int64_t dataOffset_ = 0;
    int64_t dataHeaderPosition_ = 0;
    bool opened_ = false;
    bool closed_ = false;
    int64_t firstPosition_;
    bool readMode_ = false;
    int64_t dataSize_ = 0;
    TStream& stream_;
    SoundMessages& messages_;
};

namespace detail {
// Lets TWaveFileStream make its file before the wave stream that reads it.
struct OwnedFile {
    std::unique_ptr<TFileStream> File;
};
}  // namespace detail

// A wave stream over a file that it opens and owns (closed after the wave stream is completed).
class TWaveFileStream final : private detail::OwnedFile, public TWaveStream {
public:
    // name is UTF-8, found through ResolvePath; a file that cannot be opened throws FileOpenError.
    TWaveFileStream(const std::string& name, TFileMode mode, SoundMessages& messages = PlatformSoundMessages());
    ~TWaveFileStream() override;
};

}  // namespace quarn
