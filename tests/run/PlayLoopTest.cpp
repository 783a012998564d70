// When the loop builds frames: paced ones on a steady schedule, the loop resting in the window's
// event wait between them; recorded runs and --max-fps 0 never rest.
#include "run/PlayLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/Window.h"
#include "run/FrameRate.h"
#include "run/RunControl.h"

namespace quarn {
namespace {

TEST(FramePacer, FramesAreDueOnASteadyScheduleThatRestartsWhenFarBehind) {
    FramePacer pacer;
    pacer.SetRate(50);  // every 20 ms
    EXPECT_EQ(pacer.MsUntilDue(1000), 0) << "the first frame is due at once";
    pacer.FrameStarted(1000);
    struct Step {
        uint64_t NowUs;
        int WaitMs;
    } const waits[] = {{1000, 20}, {20000, 1}, {20999, 1}, {21000, 0}};
    for (const Step& s : waits) EXPECT_EQ(pacer.MsUntilDue(s.NowUs), s.WaitMs) << s.NowUs;
    // A frame that starts late does not push the schedule back...
    pacer.FrameStarted(25000);
    EXPECT_EQ(pacer.MsUntilDue(25000), 16);
    // ...but one more than a frame behind starts it afresh rather than catching up in a burst.
    pacer.FrameStarted(90000);
    EXPECT_EQ(pacer.MsUntilDue(90000), 20);

    pacer.SetRate(0);
    EXPECT_FALSE(pacer.Capped());
    pacer.FrameStarted(90000);
    EXPECT_EQ(pacer.MsUntilDue(90000), 0);
}

TEST(FrameRate, EachSecondCountsTheFramesThatEndedInIt) {
    FrameRate rate;
    EXPECT_FALSE(rate.Count(5000, true)) << "the first frame starts the clock";
    // 60 frames in the next second, every third one presented: 60 and 20, not 61 with the first.
    for (int i = 1; i < 60; ++i) EXPECT_FALSE(rate.Count(5000 + uint32_t(i * 1000 / 60), i % 3 == 0));
    ASSERT_TRUE(rate.Count(6000, true));
    EXPECT_EQ(rate.Built(), 60u);
    EXPECT_EQ(rate.Presented(), 20u);
    // A span that a slow frame stretches is scaled to a second: 10 frames in 1.25 s.
    for (int i = 1; i < 10; ++i) EXPECT_FALSE(rate.Count(6000 + uint32_t(i * 100), false));
    ASSERT_TRUE(rate.Count(7250, false));
    EXPECT_EQ(rate.Built(), 8u);
    EXPECT_EQ(rate.Presented(), 0u);
}

// A window without a display that sleeps through every wait it is asked for, and remembers it.
class WaitingWindow final : public Window {
public:
    explicit WaitingWindow(int refreshRate) : refresh_(refreshRate) {}
    bool PollEvent(Event&) override { return false; }
    bool WaitEvent(Event&, int timeoutMs) override {
        Waits.push_back(timeoutMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return false;
    }
    void PushEvent(const Event&) override {}
    void Present(const SurfaceView&) override {}
    void SetVsync(bool) override {}
    void SetCursorVisible(bool) override {}
    void SetCaption(const std::string&) override {}
    std::unique_ptr<RenderDevice> OpenRenderDevice(std::string&) override { return nullptr; }
    int RefreshRate() const override { return refresh_; }
    int Width() const override { return 64; }
    int Height() const override { return 48; }
    bool Fullscreen() const override { return false; }
    bool Headless() const override { return true; }

    std::vector<int> Waits;

private:
    int refresh_;
};

class CountingTurn final : public LoopTurn {
public:
    explicit CountingTurn(RunControl& run, bool fixedStep) : run_(run), fixed_(fixedStep) {}
    bool Over() const override { return false; }
    void Chores() override { ++Passes; }
    void Handle(const Event&) override {}
    bool Playing() const override { return true; }
    bool FixedStep() const override { return fixed_; }
    int Frame() override {
        run_.CountFrame();
        return 0;
    }
    int Passes = 0;

private:
    RunControl& run_;
    bool fixed_;
};

TEST(RunPlayLoop, PacedFramesRestInTheEventWaitAndUnpacedOnesNever) {
    constexpr uint32_t kFrames = 8;
    struct Case {
        const char* Name;
        int RefreshRate;
        std::optional<uint32_t> MaxFps;
        bool FixedStep;
        int LongestWaitMs;  // 0: the loop never waits
    } const cases[] = {
        {"the display's refresh", 50, {}, false, 20},
        {"an unknown refresh counts as 60 a second", 0, {}, false, 17},
        {"--max-fps over the refresh", 50, 100, false, 10},
        {"--max-fps 0", 50, 0, false, 0},
        {"a recorded run", 50, {}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        EngineRunOptions options;
        options.FrameLimit = kFrames;
        options.MaxFps = c.MaxFps;
        RunControl run(options, RecordingStep::Engine2D());
        WaitingWindow window(c.RefreshRate);
        CountingTurn turn(run, c.FixedStep);
        RunPlayLoop(turn, window, run);
        EXPECT_EQ(run.ProcessFrames(), kFrames);
        if (c.LongestWaitMs == 0) {
            EXPECT_TRUE(window.Waits.empty());
            EXPECT_EQ(turn.Passes, int(kFrames)) << "one pass per frame";
            continue;
        }
        // Each frame after the first is waited for, in a wait or two, never spun for.
        ASSERT_GE(window.Waits.size(), size_t(kFrames - 1));
        EXPECT_LE(window.Waits.size(), size_t(2 * kFrames));
        EXPECT_EQ(turn.Passes, int(kFrames + window.Waits.size()));
        EXPECT_LE(*std::max_element(window.Waits.begin(), window.Waits.end()), c.LongestWaitMs);
        EXPECT_GE(*std::max_element(window.Waits.begin(), window.Waits.end()), c.LongestWaitMs / 2);
    }
}

}  // namespace
}  // namespace quarn
