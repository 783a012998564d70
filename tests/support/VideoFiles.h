#pragma once
// Video files read back with the ffmpeg command line, as a player would decode them: what their
// streams are and the pictures they hold. (Their sound: FfmpegSamples of media/PlayerFixtures.h.)
#include <string>
#include <vector>

#include "support/Files.h"

namespace quarn::test {

struct StreamInfo {
    std::string Codec;       // "h264", "vp9", "ffv1", "aac", "opus", "flac"
    int Width = 0, Height = 0;
    long Frames = 0;         // pictures or sound packets decoded and counted
    std::string ColourSpace;  // as the stream is tagged ("bt709", "gbr", "unknown")
};

// The first video and the first audio stream. Throws when ffprobe cannot read the file.
struct Streams {
    StreamInfo Video, Audio;
};
Streams ProbeStreams(const std::string& path);

// Every picture of the first video stream as 24-bit BGR rows of width x height (the coded size:
// what the stream says), top row first, converted with the colours the stream is tagged with,
// accurate rounding and full chroma interpolation (swscale's defaults round down by a level or
// two). Throws when ffmpeg cannot decode the file to its end.
std::vector<Bytes> DecodedPictures(const std::string& path, int width, int height);

// The mean absolute difference of two pictures' channel values (both the same size).
double MeanDifference(const Bytes& a, const Bytes& b);

}  // namespace quarn::test
