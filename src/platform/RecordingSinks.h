#pragma once
// Where a recorded run's output goes besides the BMP files and the WAV file: each finished frame
// and each stretch of mixed sound, in the order they were made. A video export takes both.
//
// Contract:
//  1. Both are called on the main thread only, from the engine's loop.
//  2. The sound of frame n reaches SampleSink before frame n reaches FrameSink (a recorded frame
//     mixes its share right after the clock's step, and is handed over when it is finished).
//  3. A sink that cannot take what it is given throws std::runtime_error naming what failed; the
//     engine then ends play as it does when a recorded file cannot be written.
#include <cstdint>
#include <string>

#include "graphics/PixelFormat.h"

namespace quarn {

struct RecordedFrame {
    // The finished picture: 24-bit BGR (PixelFormat::Bgr24) or 32-bit (PixelFormat::Xrgb8888) rows,
    // top row first, each channel already widened to 8 bits.
    SurfaceView Picture;
    // The --frames count of this frame (from 1).
    uint32_t Number = 0;
    // How long the frame lasts, in 44.1 kHz sample frames: the recording step's share of sound
    // (1470 for 30 frames per second, 1764 for 25), so frames and sound stay in step exactly.
    uint32_t Duration = 0;
    // The frame after which play is known to end (--frames, or the end of the --input replay),
    // 0 when only the presentation knows.
    uint32_t PlannedFrames = 0;
};

class FrameSink {
public:
    virtual ~FrameSink() = default;
    virtual void TakeFrame(const RecordedFrame& frame) = 0;
    // A line for standard error from the loop that feeds the sink (why play ended), put beside what
    // the sink itself shows there.
    virtual void Say(const std::string& line) = 0;
};

class SampleSink {
public:
    virtual ~SampleSink() = default;
    // frames interleaved stereo frames of 16-bit samples at 44100 Hz, as the sound device played them.
    virtual void TakeSamples(const int16_t* samples, uint32_t frames) = 0;
};

}  // namespace quarn
