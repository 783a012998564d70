#pragma once
// Music and video decoding (the replacement for DirectShow's plumbing), on FFmpeg.
//
// A media file is opened by a name that has already been through ResolvePath, as a plain file of
// our own read through our own read and seek callbacks: no protocol name is ever looked at, and a
// container can never make the decoder open another file (a playlist, a "concat:" name, an HLS or
// DASH manifest, an image-sequence pattern). Only the container formats a presentation plays are
// accepted.
//
// Times are in 100-ns units throughout. Each decoder is used by one thread at a time.
//
// FFmpeg's own log never reaches standard error: it goes to the debugger output (--debug).
#include <cstdint>
#include <memory>
#include <string>

namespace quarn {

// The text of an FFmpeg error code, as av_strerror gives it.
std::string MediaErrorText(int code);

// FFmpeg's error codes that the players name.
int MediaErrorStreamNotFound();   // AVERROR_STREAM_NOT_FOUND

inline constexpr int64_t kMediaTimeUnits = 10'000'000;  // 100-ns units per second

// One opened container.
class MediaInput {
public:
    // Opens path (already resolved) and reads its stream information. Null with the FFmpeg error
    // code in code when the file cannot be opened, is not a regular file, is of a format that is not
    // accepted, or cannot be probed.
    static std::unique_ptr<MediaInput> Open(const std::string& path, int& code);
    ~MediaInput();
    MediaInput(const MediaInput&) = delete;
    MediaInput& operator=(const MediaInput&) = delete;

    // The best audio stream with a decoder, or a negative error code (stream or decoder not found).
    int BestAudioStream() const;
    // The best video stream with a decoder that is not a still picture (cover art); a negative error
    // code otherwise.
    int BestVideoStream() const;
    // The frame size a video stream declares (0 when it declares none).
    void VideoSize(int stream, int& width, int& height) const;

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    explicit MediaInput(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Decodes one audio stream into interleaved stereo, signed 16-bit, 44100 frames per second (a mono
// stream is copied into both channels at full level). The output starts at an origin: samples
// earlier than it are dropped and a later start is filled with silence, so that output frame n
// stands for origin + n / 44100 s.
class AudioDecoder {
public:
    // Takes the input and decodes its stream. Null with the FFmpeg error code when no decoder opens.
    static std::unique_ptr<AudioDecoder> Open(std::unique_ptr<MediaInput> input, int stream, int& code);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    // The origin as a time of the container (100 ns). Without one, the stream's first decoded sample.
    void SetOrigin(int64_t time);
    // Writes up to frames frames; fewer only at the end of the stream (or at an error that ends it).
    uint32_t Read(int16_t* out, uint32_t frames);
    // True once Read has delivered the last frame.
    bool Ended() const;
    // The code of the error that ended decoding (0 when the stream simply ended).
    int Error() const;
    // The next Read starts at origin + position (100 ns, at least 0).
    void Seek(int64_t position);
    // The length from the origin that the container states (100 ns); -1 when it states none.
    int64_t StatedDuration() const;

    struct Impl;

private:
    explicit AudioDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Decodes one video stream into frames with times from its first frame:
//  - a frame's time is its best-effort timestamp minus the first frame's; a frame without one, or
//    with one not after the previous frame's, takes the previous time plus the nominal duration
//    (1 / the stream's frame rate, else the packet duration, else 40 ms), so a stream without
//    timestamps counts frames (a raw elementary stream, such as a .mpg or .m1v of MPEG video
//    alone, counts as one);
//  - a frame's duration is its packet's, else the nominal one; the end of the video is the last
//    frame's time plus its duration (the container's stated length is not used: raw streams state
//    a wrong one).
class VideoDecoder {
public:
    // Takes the input and decodes its stream, refusing frames of more than maxPixels pixels. Null
    // with the FFmpeg error code when no decoder opens.
    static std::unique_ptr<VideoDecoder> Open(std::unique_ptr<MediaInput> input, int stream, int64_t maxPixels,
                                              int& code);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Decodes the next frame into the look-ahead slot. False at the end of the stream (or at an
    // error that ends it); Error() then tells which.
    bool DecodeNext();
    // The look-ahead frame's time and duration (100 ns, from the first frame).
    int64_t NextTime() const;
    int64_t NextDuration() const;
    // The look-ahead frame becomes the current frame.
    void TakeNext();
    // The first frame's time in the container (100 ns): the origin of the video's sound track.
    // Known after the first DecodeNext; 0 for a stream without timestamps.
    int64_t Origin() const;
    // The end of the video (100 ns, from the first frame), once DecodeNext has returned false.
    int64_t End() const;
    int Error() const;
    // Back to the first frame; times count from 0 again.
    void Rewind();

    struct Impl;
    Impl& impl() const { return *impl_; }

private:
    explicit VideoDecoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// Converts a decoder's current frame into 24-bit blue-green-red rows of a fixed size (frames of
// another size are scaled to it).
class BgrConverter {
public:
    // Null when no conversion from the current frame's format can be made.
    static std::unique_ptr<BgrConverter> Create(const VideoDecoder& decoder, int width, int height);
    ~BgrConverter();
    BgrConverter(const BgrConverter&) = delete;
    BgrConverter& operator=(const BgrConverter&) = delete;

    // Writes the current frame into rows pitch bytes apart; false when there is no current frame or
    // it cannot be converted (the rows are then left as they were).
    bool Convert(const VideoDecoder& decoder, uint8_t* rows, int pitch);

    struct Impl;

private:
    explicit BgrConverter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace quarn
