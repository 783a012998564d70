// Where a run ends: --frames, the end of the replay with its tail, else the time cap; and what a
// frame sink is told about each frame and about the cap.
#include "run/RunControl.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quarn {
namespace {

// A replay whose last event is at frame last (none when last is 0).
InputScript Replay(uint32_t last) {
    std::istringstream text(last == 0 ? "# nothing\n" : "1 move 5 5\n" + std::to_string(last) + " down left\n");
    std::string error;
    auto input = InputScript::Parse(text, "replay.txt", error);
    if (!input) throw std::runtime_error(error);
    return *input;
}

class Frames final : public FrameSink {
public:
    void TakeFrame(const RecordedFrame& frame) override { Taken.push_back(frame); }
    void Say(const std::string& line) override { Said.push_back(line); }
    std::vector<RecordedFrame> Taken;
    std::vector<std::string> Said;
};

TEST(RunControl, PlayEndsAtTheFrameLimitOrTheReplaysTailWhicheverComesFirstOrElseAtTheTimeCap) {
    struct Case {
        const char* Name;
        uint32_t FrameLimit;
        std::optional<uint32_t> LastEvent;  // a replay, with a tail
        uint32_t TailMs;
        uint32_t CapMs;
        RecordingStep Step;
        uint32_t LastFrame;  // 0: play goes on until the presentation ends it
        uint32_t Planned;    // what a sink is told: known before play, the cap aside
    } const cases[] = {
        {"nothing", 0, {}, 0, 0, RecordingStep::Engine2D(), 0, 0},
        {"--frames", 50, {}, 0, 0, RecordingStep::Engine2D(), 50, 50},
        {"cap at 30 a second", 0, {}, 0, 600000, RecordingStep::Engine2D(), 18000, 0},
        {"cap at 25 a second", 0, {}, 0, 600000, RecordingStep::Accelerated(), 15000, 0},
        {"--frames lifts the cap", 20000, {}, 0, 600000, RecordingStep::Engine2D(), 20000, 20000},
        {"tail of 3 s", 0, 100u, 3000, 600000, RecordingStep::Engine2D(), 190, 190},
        {"tail of 3 s at 25", 0, 100u, 3000, 600000, RecordingStep::Accelerated(), 175, 175},
        {"a tail rounds up to whole frames", 0, 100u, 10, 0, RecordingStep::Engine2D(), 101, 101},
        {"no tail", 0, 100u, 0, 0, RecordingStep::Engine2D(), 100, 100},
        {"an empty replay", 0, 0u, 1000, 0, RecordingStep::Engine2D(), 30, 30},
        {"--frames before the tail", 120, 100u, 3000, 0, RecordingStep::Engine2D(), 120, 120},
        {"the tail before --frames", 500, 100u, 3000, 0, RecordingStep::Engine2D(), 190, 190},
        {"a replay past the cap lifts it", 0, 17990u, 3000, 600000, RecordingStep::Engine2D(), 18080, 18080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Frames sink;
        EngineRunOptions options;
        options.FrameLimit = c.FrameLimit;
        options.PlayTimeCapMs = c.CapMs;
        options.ExportFrames = &sink;
        if (c.LastEvent) {
            options.Input = Replay(*c.LastEvent);
            options.InputTailMs = c.TailMs;
        }
        RunControl run(std::move(options), c.Step);
        EXPECT_EQ(run.LastFrame(), c.LastFrame);
        EXPECT_TRUE(run.Exporting() && run.FixedStep());

        run.CountFrame();
        uint8_t pixel[3] = {};
        run.RecordFrame({1, 1, 3, pixel, PixelFormat::Bgr24()});
        ASSERT_EQ(sink.Taken.size(), 1u);
        EXPECT_EQ(sink.Taken[0].Number, 1u);
        EXPECT_EQ(sink.Taken[0].Duration, c.Step.SampleFrames);
        EXPECT_EQ(sink.Taken[0].PlannedFrames, c.Planned);
        EXPECT_EQ(sink.Taken[0].Picture.Pixels, pixel);

        if (c.LastFrame == 0) continue;
        while (run.ProcessFrames() + 1 < c.LastFrame) run.CountFrame();
        EXPECT_FALSE(run.LimitReached());
        run.CountFrame();
        EXPECT_TRUE(run.LimitReached());
        // Only the cap says why play ended, once, through the sink (beside its progress line).
        run.ReportTimeCap();
        run.ReportTimeCap();
        ASSERT_EQ(sink.Said.size(), c.Planned == 0 ? 1u : 0u);
        if (c.Planned == 0) {
            EXPECT_NE(sink.Said[0].find("play stopped after 10 minutes of presentation time"), std::string::npos);
        }
    }
}

TEST(RunControl, AReplayEndsNothingWithoutATail) {
    EngineRunOptions options;
    options.Input = Replay(100);
    RunControl run(std::move(options), RecordingStep::Engine2D());
    EXPECT_EQ(run.LastFrame(), 0u);
    EXPECT_FALSE(run.Exporting() || run.FixedStep());
    run.RecordFrame({});  // no sink: nothing to hand over
}

}  // namespace
}  // namespace quarn
