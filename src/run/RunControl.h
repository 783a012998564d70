#pragma once
// What any engine's loop needs from the command line, whichever engine runs: the --frames limit
// counted over the whole process, the --input replay delivered before the frame it names, the
// fixed clock step while frames are recorded, the names of recorded frames, and the --export sinks
// that take each finished frame and the played sound. Each engine keeps one for the life of the
// process (one engine exists per process).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/AudioDevice.h"
#include "platform/Events.h"
#include "platform/RecordingSinks.h"
#include "run/InputScript.h"

namespace quarn {

class Window;

// What the command line asks of the loop.
struct EngineRunOptions {
    // --frames N: play ends after frame N, frames counted over the whole process from 1 (0: no limit).
    uint32_t FrameLimit = 0;
    // --capture: every frame is recorded, whatever the script asks.
    bool ForceRecording = false;
    // --input FILE: the events of frame N are pushed to the window before frame N is built.
    std::optional<InputScript> Input;
    // --bits 15: the display refuses 16 bits, so the 5-5-5 fallback is taken.
    bool Force555 = false;
    // --mute: the sound runs without a sound card even in a window.
    bool Mute = false;
    // --audio-out FILE: what the sound device played goes into this WAV file.
    std::string AudioOut;
    // --export: every finished frame goes to ExportFrames and the played sound to ExportSound, with
    // the clock on the recording step whether or not frames are saved as files. Not owned: both
    // outlive the engine and the sound system.
    FrameSink* ExportFrames = nullptr;
    SampleSink* ExportSound = nullptr;
    // --export with --input: play ends this long after the frame of the replay's last event.
    std::optional<uint32_t> InputTailMs;
    // Play ends after this much presentation time (0: no cap) when nothing else is planned to end
    // it: --frames, or --input with its tail, lifts the cap.
    uint32_t PlayTimeCapMs = 0;
    // --scale N: a window starts N times the picture's size.
    int WindowScale = 1;
    // --headless: nobody watches, so the clock runs on the recording step.
    bool Headless = false;
    // --max-fps N: the cap on frames a second in a window (0: none); unset, the display's refresh.
    std::optional<uint32_t> MaxFps;
};

// The engine clock's step while frames are recorded, whatever the real time.
struct RecordingStep {
    double Ms;               // added to the exact clock each frame
    int32_t WholeMs;         // the elapsed time the frame callbacks are told
    uint32_t SampleFrames;   // 44.1 kHz sample frames the sound advances by per frame

    // 100/3 ms: recorded frames of the 2D engine form an exact 30 frames per second.
    static constexpr RecordingStep Engine2D() { return {100.0 / 3.0, 33, SampleFramesPerStep(100, 3)}; }
    // 40 ms: 25 frames per second under the accelerated engine.
    static constexpr RecordingStep Accelerated() { return {40.0, 40, SampleFramesPerStep(40)}; }
};

class RunControl {
public:
    RunControl(EngineRunOptions options, RecordingStep step);

    // Called before each look at the window's events: the replayed events of the frame to be built
    // next are pushed into the window, once per frame.
    void DeliverInput(Window& wnd);
    // The events of one turn of an engine's loop: the replayed events due, then one window event,
    // given to handle; while paused (not active) it waits up to 100 ms for one rather than spin.
    // True when the turn is for a frame: no event was waiting and the loop is active.
    bool EventsBeforeFrame(Window& wnd, bool active, const std::function<void(const Event&)>& handle);
    // A frame is being built.
    void CountFrame() { ++processFrames_; }
    // The --frames limit, the end of the replay with its tail or the time cap has been reached, or
    // a stop signal came: the loop ends as if the window had been closed.
    bool LimitReached() const;
    // The frame after which play ends, from --frames, the replay's tail, or else the cap (0: none).
    uint32_t LastFrame() const { return lastFrame_; }
    // Frames built since the process started (the --frames count).
    uint32_t ProcessFrames() const { return processFrames_; }

    bool ForceRecording() const { return options_.ForceRecording; }
    // Frames go to an export sink.
    bool Exporting() const { return options_.ExportFrames != nullptr; }
    // The clock runs on the recording step whatever the script asks (--capture, --export or
    // --headless).
    bool FixedStep() const { return ForceRecording() || Exporting() || options_.Headless; }
    // Frames a second a played window is paced to, given its display's refresh rate (0: unknown);
    // 0 means no cap.
    double PacedFrameRate(int refreshRate) const;
    // A played frame whose picture equals the one on screen is not presented again, unless
    // --max-fps 0 asked for every frame.
    bool SkipsUnchangedFrames() const { return !options_.MaxFps || *options_.MaxFps != 0; }
    // Play has just ended by the time cap (nothing else ended it): says so on standard error, once.
    void ReportTimeCap();
    // Hands a finished frame (Bgr24 or Xrgb8888 rows) of the frame just counted to the export sink,
    // if any. What the sink throws passes through.
    void RecordFrame(const SurfaceView& picture) const;
    bool Force555() const { return options_.Force555; }
    int WindowScale() const { return options_.WindowScale; }
    const RecordingStep& Step() const { return step_; }

    // The name of recorded frame n: the caption (script data, Windows-1250) in UTF-8 with the
    // characters that cannot stand in a file name replaced by '_', n in six digits, ".bmp".
    static std::string FrameFileName(const std::string& caption, int32_t n);

private:
    EngineRunOptions options_;
    RecordingStep step_;
    uint32_t processFrames_ = 0;
    uint32_t inputDeliveredFor_ = 0;
    uint32_t lastFrame_ = 0;     // the frame after which play ends (0: none)
    uint32_t plannedFrames_ = 0;  // the same, known before play: --frames or the replay's tail
    bool timeCapReported_ = false;
};

}  // namespace quarn
