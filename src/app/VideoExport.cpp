/*
 * Turns a headless play into a video file, with a progress line on standard error. Create makes
 * the encoder first and gives back no object when that fails. TakeFrame and TakeSamples hand each
 * frame and each block of samples to the encoder as they come. Finish is called once after play:
 * it closes the progress line, finishes the file and turns the outcome into the process's exit
 * code.
 */
#include "app/VideoExport.h"

#include <cstdio>
#include <stdexcept>

#include "platform/AudioDevice.h"
#include "platform/StopSignal.h"

namespace quarn {

std::unique_ptr<VideoExport> VideoExport::Create(const std::string& path, bool lossless, std::string& error) {
    auto encoder = VideoEncoder::Create(path, lossless, error);
    if (!encoder) return nullptr;
    return std::unique_ptr<VideoExport>(new VideoExport(std::move(encoder)));
}

void VideoExport::TakeFrame(const RecordedFrame& frame) {
    encoder_->AddFrame(frame.Picture, frame.Duration);
    // The time reported is the frames encoded so far times this frame's duration in audio-rate
    // units, divided by kAudioRate to give seconds.
    progress_.Update(frame.Number, frame.PlannedFrames, double(encoder_->Frames()) * frame.Duration / kAudioRate);
}

void VideoExport::TakeSamples(const int16_t* samples, uint32_t frames) { encoder_->AddSamples(samples, frames); }

int VideoExport::Finish(int exitCode) {
    progress_.Done();
    const std::string& path = encoder_->Path();
    bool written = false;
    try {
        written = encoder_->Finish();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quarn: %s\n", e.what());
        // An exit code that play already chose is kept; a play that ended with 0 becomes 1.
        return exitCode != 0 ? exitCode : 1;
    }
    if (!written) {
        // The file holds nothing playable, so it is removed before the message is printed.
        std::remove(path.c_str());
        std::fprintf(stderr, "quarn: --export: no frame was played, so \"%s\" was not written\n", path.c_str());
        return exitCode != 0 ? exitCode : 1;
    }
    if (StopSignalled()) {
        std::fprintf(stderr, "quarn: --export: stopped; \"%s\" holds the %u frames played\n", path.c_str(),
                     encoder_->Frames());
        // 128 plus the interrupt signal's number, the shell's code for a run ended by Ctrl-C.
        return 130;
    }
    return exitCode;
}

}  // namespace quarn
