#pragma once
// Recorded frames and the mixed sound encoded into a video file in the process, on libavcodec and
// libavformat.
//
// The kind of file follows its name: ".mp4" is H.264 with AAC, ".webm" VP9 with Opus, ".mkv" H.264
// with FLAC; lossless is Matroska (".mkv" only) with FFV1 and FLAC, whose frames and samples decode
// to exactly what was given.
//
// Colours: pictures come as 8-bit BGR. For H.264 and VP9 swscale converts them to 4:2:0 YUV with
// the BT.709 matrix in limited range (tagged so in the stream), accurate rounding, bit-exact
// arithmetic and the chroma taken from every input pixel (full chroma input, bicubic filter); an
// odd width or height is padded to even by repeating the last column or row. FFV1 keeps the BGR
// bytes as they are (bgr0).
//
// Threads: from the first frame on, each picture is copied on the calling thread and handed over
// with the sound, in order, to an encoding thread of the encoder's own, at most a few frames ahead
// of it, which converts and encodes them, so that play goes on while the encoders work; the video
// encoders run their own threads (x264's frame threads, VP9's tile columns and rows, FFV1's
// slices), a fixed number of them.
//
// Determinism: every encoder has fixed settings and a fixed number of threads, whatever the
// machine's cores, and the muxer writes no time stamp or random identifier, so the same frames and
// samples give the same file byte for byte. x264 and libvpx choose their routines by the
// processor's instruction sets, not all of them bit-exact with each other, so a processor with
// other ones may make other bytes; FFV1 and FLAC decode to what was given on any.
//
// The file is written through a descriptor of our own: a name is a file name, never a protocol.
// Failures throw std::runtime_error naming the file; one on the encoding thread is thrown by the
// next call that hands something over, or by Finish.
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/PixelFormat.h"

namespace quarn {

class VideoEncoder {
public:
    // Checks the name's extension and that this FFmpeg has the encoders it needs, then creates (or
    // empties) the file. Null with error set when any of that fails.
    static std::unique_ptr<VideoEncoder> Create(const std::string& path, bool lossless, std::string& error);
    // A file not finished is finished here, errors ignored, so that what was written plays.
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // One frame of PixelFormat::Bgr24 or Xrgb8888 pixels, lasting duration 44.1 kHz sample frames.
    // The first frame sets the video's size and frame rate (44100 / duration per second); a later
    // frame of another size is refused.
    void AddFrame(const SurfaceView& picture, uint32_t duration);
    // Interleaved stereo 16-bit frames at 44100 Hz, in the order played. Sound that runs short of
    // the frames is completed with silence at the end.
    void AddSamples(const int16_t* samples, uint32_t frames);
    // Drains the encoders and writes the end of the file. False when no frame came: nothing could
    // be encoded and the file is left empty.
    bool Finish();

    uint32_t Frames() const;
    const std::string& Path() const;

private:
    struct Impl;
    explicit VideoEncoder(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace quarn
