/*
 * Keeps one run's frame limits and its reporting. The constructor derives the planned end from the
 * frame limit and from the input file's last event plus its tail. When nothing is planned, it
 * takes a later end from the play-time cap. All checks compare processFrames_ against these ends,
 * with 0 standing for no end.
 */
#include "run/RunControl.h"

#include <algorithm>
#include <cstdio>

#include "platform/AudioDevice.h"
#include "platform/StopSignal.h"
#include "platform/Cp1250.h"
#include "platform/Window.h"

namespace quarn {
namespace {

// Whole frames of the step that cover ms milliseconds (rounded up), at most 2^32 - 1.
uint32_t FramesFor(uint64_t ms, const RecordingStep& step) {
    // One frame lasts SampleFrames audio samples, so ms covers ms*kAudioRate/(SampleFrames*1000)
    // frames, rounded up and clamped to 32 bits.
    const uint64_t perFrame = uint64_t(step.SampleFrames) * 1000;
    return uint32_t(std::min<uint64_t>((ms * kAudioRate + perFrame - 1) / perFrame, 0xFFFFFFFFu));
}

// The earlier of two ends, 0 standing for none.
uint32_t Earlier(uint32_t a, uint32_t b) { return a == 0 ? b : b == 0 ? a : std::min(a, b); }

}  // namespace

RunControl::RunControl(EngineRunOptions options, RecordingStep step) : options_(std::move(options)), step_(step) {
    plannedFrames_ = options_.FrameLimit;
    if (options_.Input && options_.InputTailMs) {
        uint32_t lastEvent = 0;
        for (const InputEvent& e : options_.Input->Events()) lastEvent = std::max(lastEvent, e.Frame);
        const uint64_t end = uint64_t(lastEvent) + FramesFor(*options_.InputTailMs, step_);
        // Clamped to at least 1 because 0 would mean no end; Earlier keeps the sooner of this and
        // the frame limit.
        plannedFrames_ = Earlier(plannedFrames_, uint32_t(std::min<uint64_t>(std::max<uint64_t>(end, 1), 0xFFFFFFFFu)));
    }
    // lastFrame_ is where play actually stops. It differs from plannedFrames_ only when the time
    // cap supplied the end.
    lastFrame_ = plannedFrames_;
    // The cap is for presentations that nothing else ends: a planned end, however far, is kept.
    if (plannedFrames_ == 0 && options_.PlayTimeCapMs != 0)
        lastFrame_ = Earlier(lastFrame_, std::max<uint32_t>(FramesFor(options_.PlayTimeCapMs, step_), 1));
}

bool RunControl::LimitReached() const {
    // A stop signal ends the run whatever the frame limits are.
    return (lastFrame_ != 0 && processFrames_ >= lastFrame_) || StopSignalled();
}

double RunControl::PacedFrameRate(int refreshRate) const {
    constexpr int kUnknownRefresh = 60;
    // A MaxFps of 0 is returned as 0, which the pacer takes as no cap.
    if (options_.MaxFps) return *options_.MaxFps;
    return refreshRate > 0 ? refreshRate : kUnknownRefresh;
}

void RunControl::ReportTimeCap() {
    // Reported once, and only when the time cap rather than a planned end stopped play.
    if (timeCapReported_ || lastFrame_ == 0 || lastFrame_ == plannedFrames_ || processFrames_ < lastFrame_) return;
    timeCapReported_ = true;
    const std::string line = "quarn: play stopped after " + std::to_string(options_.PlayTimeCapMs / 60000) +
                             " minutes of presentation time; QUIT, --frames or --input end a run sooner";
    if (options_.ExportFrames)
        options_.ExportFrames->Say(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

void RunControl::RecordFrame(const SurfaceView& picture) const {
    if (!options_.ExportFrames) return;
    RecordedFrame frame;
    frame.Picture = picture;
    frame.Number = processFrames_;
    frame.Duration = step_.SampleFrames;
    frame.PlannedFrames = plannedFrames_;
    options_.ExportFrames->TakeFrame(frame);
}

void RunControl::DeliverInput(Window& wnd) {
    if (!options_.Input) return;
    const uint32_t next = processFrames_ + 1;
    // The loop may pass several times before the frame is built; this keeps each frame's events
    // from being pushed twice.
    if (inputDeliveredFor_ >= next) return;
    inputDeliveredFor_ = next;
    for (const Event& event : options_.Input->TakeEventsFor(next)) wnd.PushEvent(event);
}

// A waiting window event is handled and the pass ends with false. While inactive it waits up to
// 100 ms so a paused loop does not spin. True means the loop may build a frame.
bool RunControl::EventsBeforeFrame(Window& wnd, bool active, const std::function<void(const Event&)>& handle) {
    DeliverInput(wnd);
    Event event;
    if (wnd.PollEvent(event)) {
        handle(event);
        return false;
    }
    if (!active && wnd.WaitEvent(event, 100)) handle(event);
    return active;
}

std::string RunControl::FrameFileName(const std::string& caption, int32_t n) {
    std::string name = Cp1250ToUtf8(caption);
    // "." and ".." become "_" and "__", and '/' and NUL are replaced. The caption "a/b" with n = 7
    // gives "a_b000007.bmp".
    if (name == "." || name == "..") name.assign(name.size(), '_');
    for (char& c : name)
        if (c == '/' || c == '\0') c = '_';
    char number[16];
    std::snprintf(number, sizeof number, "%06d", n);
    return name + number + ".bmp";
}

}  // namespace quarn
