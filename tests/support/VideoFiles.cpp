/*
 * Reads video files back by running the ffprobe and ffmpeg command lines as child processes.
 * ProbeStreams parses ffprobe's key=value listing into the first video and first audio stream.
 * DecodedPictures splits ffmpeg's raw BGR output into pictures of equal size, and MeanDifference
 * compares two such pictures channel by channel. Failures of the tools are thrown as
 * runtime_error.
 */
#include "support/VideoFiles.h"

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "support/Process.h"

namespace quarn::test {

Streams ProbeStreams(const std::string& path) {
    // -count_frames makes ffprobe decode every stream, so nb_read_frames is a counted number
    // rather than what the header claims.
    const RunResult r = RunProcess({"ffprobe", "-v", "error", "-count_frames", "-show_entries",
                                    "stream=codec_type,codec_name,width,height,nb_read_frames,color_space", "-of",
                                    "default=noprint_wrappers=1", path});
    if (r.ExitCode != 0) throw std::runtime_error("ffprobe cannot read " + path + ": " + r.Err);
    Streams streams;
    StreamInfo current;
    std::string type;
    // Each stream's entries begin with its codec's name; a stream is kept when the next begins.
    auto keep = [&] {
        // Only the first stream of each type is kept, because a later one finds Codec already set.
        if (type == "video" && streams.Video.Codec.empty()) streams.Video = current;
        if (type == "audio" && streams.Audio.Codec.empty()) streams.Audio = current;
    };
    std::istringstream lines(r.Out);
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "codec_name") {
            keep();
            current = StreamInfo{};
            current.Codec = value;
        } else if (key == "codec_type") type = value;
        else if (key == "width") current.Width = std::atoi(value.c_str());
        else if (key == "height") current.Height = std::atoi(value.c_str());
        else if (key == "nb_read_frames") current.Frames = std::atol(value.c_str());
        else if (key == "color_space") current.ColourSpace = value;
    }
    // The last stream's entries end with no codec_name after them, so it is kept here.
    keep();
    return streams;
}

std::vector<Bytes> DecodedPictures(const std::string& path, int width, int height) {
    // -xerror: a damaged packet fails the decoding instead of being skipped.
    const RunResult r =
        RunProcess({"ffmpeg", "-nostdin", "-v", "error", "-xerror", "-i", path, "-map", "0:v:0", "-vf",
                    "scale=flags=accurate_rnd+full_chroma_int", "-f", "rawvideo", "-pix_fmt", "bgr24", "-"});
    // Any text on standard error fails the call as well as a nonzero exit code.
    if (r.ExitCode != 0 || !r.Err.empty()) throw std::runtime_error("ffmpeg cannot decode " + path + ": " + r.Err);
    const size_t size = size_t(width) * size_t(height) * 3;
    // Example: 4 x 2 gives 24 bytes a picture, so 72 bytes of output make three pictures and 70
    // bytes throw. A zero size is refused before the modulo.
    if (size == 0 || r.Out.size() % size != 0) throw std::runtime_error(path + " does not decode to whole pictures");
    std::vector<Bytes> pictures;
    for (size_t at = 0; at < r.Out.size(); at += size)
        pictures.emplace_back(r.Out.begin() + std::ptrdiff_t(at),
                              r.Out.begin() + std::ptrdiff_t(at + size));
    return pictures;
}

double MeanDifference(const Bytes& a, const Bytes& b) {
    // Empty pictures are refused, which also keeps the division below from being by zero.
    if (a.size() != b.size() || a.empty()) throw std::invalid_argument("pictures of different sizes");
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / double(a.size());
}

}  // namespace quarn::test
