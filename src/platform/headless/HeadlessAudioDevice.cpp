// The headless sound device: pulled on the main thread, by real time or by a fixed number of
// frames, optionally writing everything it pulled into a WAV file.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/AudioDevice.h"
#include "platform/LittleEndian.h"
#include "platform/RecordingSinks.h"

namespace quarn {
namespace {

using le::Put16;
using le::Put32;

// The header's three parts: the 12-byte RIFF chunk head, a 24-byte fmt chunk and the 8-byte data
// chunk head, as the constructor writes them.
constexpr uint32_t kHeaderSize = 44;
constexpr uint32_t kFrameBytes = kAudioChannels * 2;
// Bounds each Render call and both buffers; Append must never get more frames than this, since
// scratch_ holds exactly one chunk.
constexpr uint32_t kChunkFrames = 1024;
// The RIFF size field counts at most 4 GiB - 1; longer output keeps growing with sizes held there.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kHeaderSize - 8);

// A WAV file being written: the header first, then samples appended, the two sizes rewritten.
class WavWriter {
public:
    // On failure, error is set and fd_ is left at -1, so the caller has to test ok() before using
    // the writer.
    WavWriter(const std::string& path, std::string& error) : path_(path) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            error = "Cannot create the sound output file " + path + ": " + std::strerror(errno);
            return;
        }
        // The sizes start as for an empty data chunk (RIFF 44 - 8 = 36, data 0) until Complete
        // rewrites them.
        std::array<uint8_t, kHeaderSize> h{};
        std::memcpy(&h[0], "RIFF", 4);
        Put32(&h[4], kHeaderSize - 8);
        std::memcpy(&h[8], "WAVEfmt ", 8);
        Put32(&h[16], 16);
        Put16(&h[20], 1);  // PCM
        Put16(&h[22], kAudioChannels);
        Put32(&h[24], kAudioRate);
        Put32(&h[28], kAudioRate * kFrameBytes);
        Put16(&h[32], kFrameBytes);
        Put16(&h[34], 16);
        std::memcpy(&h[36], "data", 4);
        Put32(&h[40], 0);
        if (!WriteAt(h.data(), h.size(), 0)) {
            error = "Cannot write the sound output file " + path + ": " + std::strerror(errno);
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~WavWriter() {
        if (fd_ >= 0) ::close(fd_);
    }
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    bool ok() const { return fd_ >= 0; }

    // Samples go out little-endian whatever the host order, just past what is already written; a
    // failed write throws, so dataBytes_ only grows by bytes actually written.
    void Append(const int16_t* samples, uint32_t frames) {
        const size_t bytes = size_t(frames) * kFrameBytes;
        uint8_t* out = scratch_.data();
        for (size_t i = 0; i < size_t(frames) * kAudioChannels; ++i) Put16(out + 2 * i, uint16_t(samples[i]));
        if (!WriteAt(out, bytes, kHeaderSize + dataBytes_)) Fail();
        dataBytes_ += bytes;
    }

    // Rewrites the RIFF and data sizes for what has been appended so far.
    void Complete() {
        // Past the cap both fields stay at their largest: data 0xFFFFFFFF - 36 and RIFF size
        // 0xFFFFFFFF, which still fits 32 bits.
        const uint32_t data = uint32_t(dataBytes_ < kMaxDataBytes ? dataBytes_ : kMaxDataBytes);
        uint8_t size[4];
        Put32(size, data + (kHeaderSize - 8));
        // Offsets 4 and 40 are the RIFF size and data size fields of the header.
        if (!WriteAt(size, 4, 4)) Fail();
        Put32(size, data);
        if (!WriteAt(size, 4, 40)) Fail();
    }

private:
    // Every write is positional, so the descriptor's own offset never matters. Partial writes are
    // continued and EINTR is retried. A zero-byte write is reported as ENOSPC, so Fail's message
    // has a reason.
    bool WriteAt(const void* data, size_t n, uint64_t offset) {
        const auto* p = static_cast<const uint8_t*>(data);
        while (n > 0) {
            const ssize_t w = ::pwrite(fd_, p, n, off_t(offset));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                if (w == 0) errno = ENOSPC;
                return false;
            }
            p += w, n -= size_t(w), offset += uint64_t(w);
        }
        return true;
    }
    [[noreturn]] void Fail() {
        throw std::runtime_error("Cannot write the sound output file " + path_ + ": " + std::strerror(errno));
    }

    std::string path_;
    int fd_ = -1;
    uint64_t dataBytes_ = 0;
    std::array<uint8_t, kChunkFrames * kFrameBytes> scratch_{};
};

class HeadlessAudioDevice final : public AudioDevice {
public:
    HeadlessAudioDevice(AudioSource& source, std::unique_ptr<WavWriter> writer, SampleSink* sink)
        : source_(source), writer_(std::move(writer)), sink_(sink) {}

    // The first call only records the clock and pulls nothing. With a rate of 44100, 16 ms gives
    // 705600: 705 frames with 600 carried. The next 16 ms gives 706200: 706 frames with 200
    // carried. A gap above kMaxPumpMs is cut to it and the carry dropped.
    void Pump(uint32_t nowMs) override {
        if (!started_) {
            started_ = true;
            lastMs_ = nowMs;
            return;
        }
        uint32_t elapsed = nowMs - lastMs_;  // wraps like the clock
        lastMs_ = nowMs;
        if (elapsed > kMaxPumpMs) {
            elapsed = kMaxPumpMs;
            remainder_ = 0;
        }
        // frames = (elapsed * 44100 + carried remainder) / 1000, the remainder carried to the next
        // call, so that the sum over any run of calls is exact.
        const uint64_t scaled = uint64_t(elapsed) * kAudioRate + remainder_;
        remainder_ = uint32_t(scaled % 1000);
        Pull(uint32_t(scaled / 1000));
    }

    // A fixed count, independent of the clock: lastMs_ and remainder_ stay as they are.
    void Advance(uint32_t frames) override { Pull(frames); }

    bool Real() const override { return false; }
    uint64_t FramesPulled() const override { return pulled_; }

private:
    // Renders in chunks of at most kChunkFrames through the one buffer. Each chunk goes to the
    // file and then to the sink before the next one overwrites it.
    void Pull(uint32_t frames) {
        if (frames == 0) return;
        pulled_ += frames;
        while (frames > 0) {
            const uint32_t n = frames < kChunkFrames ? frames : kChunkFrames;
            source_.Render(chunk_.data(), n);
            if (writer_) writer_->Append(chunk_.data(), n);
            if (sink_) sink_->TakeSamples(chunk_.data(), n);
            frames -= n;
        }
        // The sizes are rewritten after every pull, so between pulls the header matches the data
        // written.
        if (writer_) writer_->Complete();
    }

    AudioSource& source_;
    std::unique_ptr<WavWriter> writer_;
    SampleSink* sink_;
    std::array<int16_t, kChunkFrames * kAudioChannels> chunk_{};
    bool started_ = false;
    uint32_t lastMs_ = 0;
    uint32_t remainder_ = 0;
    uint64_t pulled_ = 0;
};

}  // namespace

// An empty path means no file; a writer that fails to open yields null, with error already set by
// it.
std::unique_ptr<AudioDevice> AudioDevice::OpenHeadless(AudioSource& source, const std::string& wavPath,
                                                       std::string& error, SampleSink* sink) {
    std::unique_ptr<WavWriter> writer;
    if (!wavPath.empty()) {
        writer = std::make_unique<WavWriter>(wavPath, error);
        if (!writer->ok()) return nullptr;
    }
    return std::make_unique<HeadlessAudioDevice>(source, std::move(writer), sink);
}

}  // namespace quarn
