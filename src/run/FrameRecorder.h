#pragma once
// The recorded copy of each finished frame, the same for both engines: the next numbered BMP file
// while frames are recorded (the script's wish or --capture), and the run's sinks (the export).
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/PixelFormat.h"

namespace quarn {

class RunControl;

class FrameRecorder {
public:
    // engineName begins the failure texts ("[VT Engine]").
    explicit FrameRecorder(std::string engineName) : engineName_(std::move(engineName)) {}

    // Hands frame (any display format, or Xrgb8888) to run's sinks and, with toFile, counts
    // screenshotCount up and writes the frame to the file of that number for caption, its 5- and
    // 6-bit channels widened with zero low bits. A file that cannot be written throws
    // std::runtime_error; the engine's loop turns that into the failure report.
    void Record(RunControl& run, const SurfaceView& frame, const std::string& caption, bool toFile,
                int32_t& screenshotCount);

private:
    std::string engineName_;
    std::vector<uint8_t> rows_;  // the frame in 24-bit BGR, kept to spare allocations
};

}  // namespace quarn
