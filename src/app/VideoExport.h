#pragma once
// --export: the frames and the sound of a headless play in recording time go into a video file,
// with a progress line on a terminal. Outlives the engine and the sound system that feed it.
#include <memory>
#include <string>

#include "run/ExportProgress.h"
#include "platform/RecordingSinks.h"
#include "platform/VideoEncoder.h"

namespace quarn {

class VideoExport final : public FrameSink, public SampleSink {
public:
    // The file (its name already resolved) is created here; null with error set when its name,
    // its folder or this FFmpeg's encoders do not allow it.
    static std::unique_ptr<VideoExport> Create(const std::string& path, bool lossless, std::string& error);

    void TakeFrame(const RecordedFrame& frame) override;
    void Say(const std::string& line) override { progress_.Say(line); }
    void TakeSamples(const int16_t* samples, uint32_t frames) override;

    // After play, which ended with exitCode: finishes the file and says on standard error what
    // did not go as asked. Returns the process's exit code: exitCode, 1 when the file could not be
    // finished or no frame was played (the empty file is removed then), 130 after a stop signal
    // (the file holds the frames played and plays).
    int Finish(int exitCode);

private:
    explicit VideoExport(std::unique_ptr<VideoEncoder> encoder)
        : encoder_(std::move(encoder)), progress_(ExportProgress::ForStandardError()) {}

    std::unique_ptr<VideoEncoder> encoder_;
    ExportProgress progress_;
};

}  // namespace quarn
