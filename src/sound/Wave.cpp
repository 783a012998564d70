/*
 * Reads and writes RIFF WAVE data over any TStream. TWave holds a format record and samples in
 * memory and moves them through a TWaveStream. TCustomWaveStream keeps a position inside the data
 * chunk and bounds reads and seeks by its size. TWaveStream supplies that chunk: OpenRead walks
 * the chunks, OpenWrite lays headers down with placeholder sizes, and Close patches the sizes in.
 * Misuse, such as opening twice, is reported and then carried on.
 */
#include "sound/Wave.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "platform/Dialogs.h"
#include "platform/LittleEndian.h"
#include "sound/WaveFormat.h"

namespace quarn {
namespace {

using le::Get32;
using le::Put32;

bool IdIs(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// A 32-bit size field for a count that may exceed it.
uint32_t SizeField(int64_t n) { return uint32_t(std::clamp<int64_t>(n, 0, 0xFFFFFFFF)); }

void WriteChunkHeader(TStream& s, const char* id, uint32_t size) {
    uint8_t h[8];
    std::memcpy(h, id, 4);
    Put32(h + 4, size);
    s.WriteBuffer(h, 8);
}

constexpr const char* kAlreadyOpened = "[DirectSound] Stream has already been opened!";
constexpr const char* kNotOpened = "[DirectSound] Stream not opened!";
constexpr const char* kWaveInvalid = "[DirectSound] Wave is invalid!";
constexpr const char* kFormatInvalid = "[DirectSound] Wave format is invalid!";

int64_t Blocks(int64_t bytes) { return (bytes + TWave::kBlockSize - 1) / TWave::kBlockSize; }

}  // namespace

// ---- TWave

void TWave::Clear() {
    data_ = {};
    format_ = {};
    size_ = 0;
}

void TWave::SetFormatSize(int64_t value) { format_.resize(size_t(std::max<int64_t>(0, value))); }

void TWave::SetSize(int64_t value) {
    value = std::max<int64_t>(0, value);
    // data_ is resized only when the block count changes, so it may hold up to one block more than
    // size_, and bytes past size_ survive a shrink within the last block.
    if (Blocks(value) != Blocks(size_)) data_.resize(size_t(Blocks(value) * kBlockSize));
    size_ = value;
}

void TWave::Assign(const TWave* source) {
    if (!source) {
        Clear();
        return;
    }
    if (source == this) return;
    SetSize(source->size_);
    SetFormatSize(source->FormatSize());
    std::copy_n(source->data_.begin(), size_, data_.begin());
    format_ = source->format_;
}

void TWave::LoadFromStream(TStream& stream, SoundMessages& messages) {
    Clear();
    TWaveStream wave(stream, messages);
    wave.Open(false);
    SetFormatSize(wave.GetFormatSize());
    if (!format_.empty()) std::memcpy(format_.data(), wave.GetFormat(), format_.size());
    SetSize(wave.GetDataSize());
    wave.ReadBuffer(data_.data(), size_);
}

void TWave::SaveToStream(TStream& stream, SoundMessages& messages) {
    // Nothing is written without a format or samples, so no header-only file is produced.
    if (format_.empty() || size_ <= 0) return;
    TWaveStream wave(stream, messages);
    wave.SetFormatSize(FormatSize());
    std::memcpy(wave.FormatData(), format_.data(), format_.size());
    // The format must be copied in before Open(true), because OpenWrite writes the fmt chunk from
    // it; Close then fills in the RIFF and data sizes.
    wave.Open(true);
    wave.WriteBuffer(data_.data(), size_);
    wave.Close();
}

// ---- TCustomWaveStream

int64_t TCustomWaveStream::Read(void* buffer, int64_t count) {
    const int64_t size = GetDataSize();
    if (size >= 0) {
        // A negative size disables the bounds; otherwise Pos is pulled back to the size and count
        // is cut to what remains, e.g. size 100, Pos 90 and count 20 read 10.
        Pos = std::min(Pos, size);
        count = std::min(count, size - Pos);
    }
    if (count <= 0) return 0;
    const int64_t n = ReadData(buffer, count);
    Pos += n;
    return n;
}

int64_t TCustomWaveStream::Write(const void* buffer, int64_t count) {
    const int64_t size = GetDataSize();
    if (size >= 0) Pos = std::min(Pos, size);
    if (count <= 0) return 0;
    const int64_t n = WriteData(buffer, count);
    Pos += n;
    return n;
}

int64_t TCustomWaveStream::Seek(int64_t offset, TSeekOrigin origin) {
    const int64_t size = GetDataSize();
    switch (origin) {
        case TSeekOrigin::Begin: Pos = offset; break;
        case TSeekOrigin::Current: Pos += offset; break;
        case TSeekOrigin::End: Pos = offset + size; break;
    }
    Pos = std::max<int64_t>(0, Pos);
    if (size >= 0) Pos = std::min(Pos, size);
    return Pos;
}

// ---- TWaveStream

TWaveStream::TWaveStream(TStream& stream, SoundMessages& messages)
    : firstPosition_(stream.Position()), stream_(stream), messages_(messages) {}

// Close may write and throw; the destructor must not, so the error only goes to the debugger
// output.
TWaveStream::~TWaveStream() {
    try {
        Close();
    } catch (const std::exception& e) {
        DebugOutput(e.what());
    }
}

void TWaveStream::Open(bool writeMode) {
    if (writeMode)
        OpenWrite();
    else
        OpenRead();
}

void TWaveStream::OpenRead() {
    if (opened_) messages_.Report(kAlreadyOpened);
    opened_ = true;
    readMode_ = true;
    stream_.SetPosition(firstPosition_);
    const int64_t end = stream_.Size();
    if (end - firstPosition_ <= 0) return;

    uint8_t riff[12];
    stream_.ReadBuffer(riff, sizeof riff);
    // A bad RIFF or WAVE id is only reported; the chunk walk still runs.
    if (!IdIs(riff, "RIFF") || !IdIs(riff + 8, "WAVE")) messages_.Report(kWaveInvalid);
    Walk(end);

    dataSize_ = std::max<int64_t>(0, dataSize_);
    const uint16_t block = ReadWaveFormat(GetFormat(), Format.size()).BlockAlign;
    if (block > 0) dataSize_ -= dataSize_ % block;  // whole frames, or looping would shift every frame
}

void TWaveStream::Walk(int64_t end) {
    for (;;) {
        uint8_t header[8] = {};
        stream_.Read(header, sizeof header);  // a short read leaves zeros
        // A zero id ends the walk, and a read at the end also gives one, since the header starts
        // zeroed.
        if (Get32(header) == 0) return;
        const uint32_t size = Get32(header + 4);
        const int64_t here = stream_.Position();
        const int64_t present = std::max<int64_t>(0, end - here);
        if (IdIs(header, "fmt ")) {
            if (size > present) throw StreamReadError();  // before allocating anything
            SetFormatSize(size);
            stream_.ReadBuffer(Format.data(), size);
        } else {
            if (IdIs(header, "data")) {
                dataOffset_ = here;
                // A data chunk claiming more than the stream holds is cut to what is present; if
                // there are several data chunks, the last one wins.
                dataSize_ = std::min<int64_t>(size, present);
            }
            if (size > present) return;  // the chunk runs past the end: nothing follows it
            stream_.Seek(size, TSeekOrigin::Current);
        }
        // An odd-sized chunk is followed by a pad byte; a nonzero byte there is taken as the next
        // chunk's start and stepped back over.
        if (size & 1) {
            uint8_t pad = 1;
            if (stream_.Read(&pad, 1) == 1 && pad != 0) stream_.Seek(-1, TSeekOrigin::Current);
        }
    }
}

void TWaveStream::OpenWrite() {
    if (opened_) messages_.Report(kAlreadyOpened);
    if (GetFormatSize() == 0) messages_.Report(kFormatInvalid);
    opened_ = true;
    stream_.SetPosition(firstPosition_);
    const uint8_t placeholder[12] = {};
    stream_.WriteBuffer(placeholder, sizeof placeholder);
    WriteChunkHeader(stream_, "fmt ", SizeField(GetFormatSize()));
    stream_.WriteBuffer(Format.data(), GetFormatSize());
    dataHeaderPosition_ = stream_.Position();
    // The data size is written as 0 for Close to patch; dataHeaderPosition_ remembers where.
    WriteChunkHeader(stream_, "data", 0);
    dataOffset_ = stream_.Position();
}

void TWaveStream::Close() {
    // Only a written stream is finished, and only once, so the destructor's Close after an
    // explicit one does nothing.
    if (!opened_ || readMode_ || closed_) return;
    closed_ = true;
    const int64_t length = GetDataSize();
    // An odd data length gets one zero pad byte, which is counted in the RIFF size but not in the
    // data size.
    if (length & 1) {
        stream_.Seek(0, TSeekOrigin::End);
        const uint8_t pad = 0;
        stream_.WriteBuffer(&pad, 1);
    }
    const int64_t total = stream_.Size();
    stream_.SetPosition(firstPosition_);
    uint8_t riff[12];
    std::memcpy(riff, "RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: a 12-byte header, a 24-byte fmt chunk
    // and an 8 + 1000 data chunk give 1044 bytes, so 1036.
    Put32(riff + 4, SizeField(total - firstPosition_ - 8));
    std::memcpy(riff + 8, "WAVE", 4);
    stream_.WriteBuffer(riff, sizeof riff);
    stream_.SetPosition(dataHeaderPosition_);
    WriteChunkHeader(stream_, "data", SizeField(length));
}

int64_t TWaveStream::GetDataSize() {
    if (!opened_) return 0;
    if (readMode_) return dataSize_;
    // While writing, the data size is everything after the data header, so it grows with each
    // write.
    return std::max<int64_t>(0, stream_.Size() - dataOffset_);
}

int64_t TWaveStream::ReadData(void* buffer, int64_t count) {
    if (!opened_) messages_.Report(kNotOpened);
    stream_.SetPosition(Pos + dataOffset_);
    return stream_.Read(buffer, count);
}

int64_t TWaveStream::WriteData(const void* buffer, int64_t count) {
    if (!opened_) messages_.Report(kNotOpened);
    // A file opened for reading is only overwritten inside its data chunk.
    if (readMode_ && Pos + count > dataSize_) count = dataSize_ - Pos;
    if (count <= 0) return 0;
    stream_.SetPosition(Pos + dataOffset_);
    return stream_.Write(buffer, count);
}

// ---- TWaveFileStream

TWaveFileStream::TWaveFileStream(const std::string& name, TFileMode mode, SoundMessages& messages)
    : detail::OwnedFile{std::make_unique<TFileStream>(name, mode)}, TWaveStream(*File, messages) {}

// The TWaveStream base's destructor closes the wave, writing the sizes of a file opened for
// writing.
TWaveFileStream::~TWaveFileStream() = default;

}  // namespace quarn
